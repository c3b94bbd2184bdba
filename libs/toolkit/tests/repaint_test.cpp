// Frames painted only where they changed match, pixel for pixel, the same frames painted whole.
#include "repaint.hpp"

#include <toolkit/element.hpp>
#include <toolkit/operation.hpp>
#include <toolkit/ui.hpp>
#include <toolkit/widget.hpp>

#include <gtest/gtest.h>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "support.hpp"

namespace toolkit {
namespace {

constexpr QSize kWindow{320, 240};

ContainerStyleFn filled(Color c) {
  return [c](const Theme&) { return ContainerStyle{{}, Background{c}, {}, {}}; };
}

Element box(Color c, float w, float h) {
  return container(space(Fixed(w), Fixed(h)), {.style = filled(c)});
}

Element at(Element e, float x, float y) {
  return container(std::move(e), {.padding = Padding(y, 0, 0, x)});
}

// A canvas that shapes a paragraph of its own each time it draws, at an x of its own.
class Label final : public CanvasProgram {
 public:
  explicit Label(float x) : x_(x) {}
  void draw(const std::any&, Painter& painter, const Theme&, Rect, const Cursor&) const override {
    const auto p = Paragraph::shape({{Span{"drawn anew"}}, Font{}, 14, 1.3f, Wrapping::None}, "");
    painter.draw_text(*p, {x_, 4, p->size().width, p->size().height}, TextAlign::Left,
                      Color{0, 0, 0, 1});
  }

 private:
  float x_;
};

// A picture whose rows are rewritten in place between frames.
struct Band {
  std::uint32_t side = 64;
  std::shared_ptr<Pixels> pixels = [this] {
    auto px = std::make_shared<Pixels>();
    px->width = side;
    px->height = side;
    px->rgba.assign(std::size_t(side) * side * 4, 255);
    return px;
  }();
  void paint_rows(std::uint32_t start, std::uint32_t end, std::uint8_t red,
                  std::uint8_t alpha = 255) {
    for (std::uint32_t y = start; y < end; ++y)
      for (std::uint32_t x = 0; x < side; ++x) {
        std::uint8_t* p = &pixels->rgba[(std::size_t(y) * side + x) * 4];
        p[0] = red, p[1] = 0, p[2] = 0, p[3] = alpha;
      }
    ++pixels->version;
    pixels->history.push_back({pixels->version, start, end});
  }
  Picture picture() const { return {7, pixels}; }
};

// The window painted whole, from nothing.
QImage whole(UserInterface& ui, const Theme& theme) {
  Repainter fresh;
  QImage img(kWindow, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::magenta);
  QPainter p(&img);
  fresh.paint(p, ui, theme, 1, 1, kWindow, QRegion(QRect(QPoint(0, 0), kWindow)), nullptr);
  return img;
}

struct Case {
  const char* name;
  int frames;
  // The tree of frame i; `ui` is given to operate on it first.
  std::function<void(UserInterface& ui, int i)> build;
  // The most of the window one step may repaint (in pixels); zero for no bound.
  int most = 0;
};

// A white card with a shadow on a filled ground, the picture on it drawn pixel for pixel (as a
// page is), a caret box over the picture at `caret_x`, and a translucent box over the card's
// edge.
Element page_card(const Picture& picture, float x, float y, float caret_x) {
  const auto card = [](const Theme&) {
    ContainerStyle s;
    s.background = Color{1, 1, 1, 1};
    s.shadow = {{0, 0, 0, 0.35f}, {0, 4}, 12};
    return s;
  };
  const float side = float(picture.pixels->width);
  return container(
      stack({at(container(image(picture, {.width = Fixed(side), .height = Fixed(side)}),
                          {.style = card}),
                x, y),
             at(box(Color{0, 0, 0, 1}, 1.5f, 14), x + caret_x, y + 20),
             at(box(Color{0, 0, 1, 0.3f}, 30, 20), x - 10, y + side - 10)}),
      {.width = Fill, .height = Fill, .style = filled(Color{0.9f, 0.9f, 0.92f, 1})});
}

// A picture under a translucent scrim over the window, and over both an opaque rounded sheet
// with a border and a shadow whose rows (a mark, a title, a label at the far edge) are all worded
// anew in each frame, as a list filtered by a letter is.
Element rows_on_sheet(const Picture& picture, int frame) {
  const auto sheet = [](const Theme&) {
    ContainerStyle s;
    s.background = Color{1, 1, 1, 1};
    s.border = {{0.5f, 0.5f, 0.5f, 1}, 1, 12};
    s.shadow = {{0, 0, 0, 0.4f}, {0, 8}, 24};
    return s;
  };
  std::vector<Element> rows;
  for (int r = 0; r < 14; ++r) {
    const int n = (r * 7 + frame * 3) % 9;
    rows.push_back(row(elements(box(Color{0, 0, float(n) / 9, 1}, 8, 8),
                                text(std::string(std::size_t(3 + n), char('a' + r)), {.size = 9}),
                                space(Fixed(float(120 - 5 * n)), Fixed(1)),
                                text(std::to_string(n * 13), {.size = 9})),
                       {.spacing = 6, .align_y = Align::Center}));
  }
  const float side = float(picture.pixels->width);
  return stack(
      elements(space(Fill, Fill),
               at(image(picture, {.width = Fixed(side), .height = Fixed(side)}), 60.5f, 30),
               container(space(Fill, Fill),
                         {.width = Fill, .height = Fill, .style = filled({0, 0, 0, 0.3f})}),
               at(opaque(container(column(std::move(rows), {.spacing = 1}),
                                   {.padding = Padding(16), .width = Fixed(240), .style = sheet})),
                  40, 12)));
}

TEST(Repaint, PartialFramesMatchWholeFrames) {
  testing::app();
  const Theme theme = Theme::light();
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  Band band, page{.side = 100};
  std::vector<Element> rows;
  for (int r = 0; r < 12; ++r)
    rows.push_back(
        container(text("kept row " + std::to_string(r)),
                  {.style = filled(r % 2 ? Color{0.8f, 0.9f, 1, 1} : Color{1, 1, 1, 1})}));
  const auto kept = std::make_shared<const Element>(
      column(elements(button(text("press"), {.on_press = std::string("pressed")}),
                      scrollable(column(std::move(rows)), {.id = "kept list", .height = Fixed(90)}),
                      image(band.picture(), {.width = Fixed(32), .height = Fixed(32)}))));
  const std::vector<Case> cases = {
      {"text change", 4,
       [](UserInterface& ui, int i) {
         std::vector<Element> lines;
         for (int l = 0; l < 8; ++l)
           lines.push_back(text(l == 3 ? "line changes " + std::to_string(i * 37) : "still"));
         ui.rebuild(column(std::move(lines)));
       },
       kWindow.width() * 60},
      {"moved element", 4,
       [&](UserInterface& ui, int i) {
         ui.rebuild(stack({at(box(red, 40, 30), 10 + 13.5f * i, 20), at(text("over it"), 30, 30)}));
       },
       10000},
      {"removed element", 3,
       [&](UserInterface& ui, int i) {
         std::vector<Element> row;
         for (int b = 0; b < 4; ++b)
           if (b != i) row.push_back(box(b % 2 ? red : blue, 30, 30));
         ui.rebuild(column(std::move(row)));
       },
       0},
      {"picture band update", 4,
       [&](UserInterface& ui, int i) {
         if (i > 0) band.paint_rows(std::uint32_t(8 * i), std::uint32_t(8 * i + 4), 40 * i);
         ui.rebuild(at(image(band.picture(), {.width = Fixed(128), .height = Fixed(128)}), 20, 10));
       },
       128 * 24 + 2000},
      {"shadowed card, two bands apart", 4,
       [&](UserInterface& ui, int i) {
         if (i > 0) {
           band.paint_rows(std::uint32_t(2 * i), std::uint32_t(2 * i + 3), 30 * i);
           band.paint_rows(std::uint32_t(50 + i), std::uint32_t(52 + i), 60 * i);
         }
         const auto card = [](const Theme&) {
           ContainerStyle s;
           s.background = Color{1, 1, 1, 1};
           s.shadow = {{0, 0, 0, 0.35f}, {0, 6}, 24};
           return s;
         };
         // A box over the shadow's edge changes too: the damage is more than one rectangle.
         ui.rebuild(
             stack({at(container(image(band.picture(), {.width = Fixed(128), .height = Fixed(128)}),
                                 {.style = card}),
                       40.5f, 30.25f),
                    at(box(Color{0, 0, 1, 0.1f * float(i)}, 20, 10), 22, 120)}));
       },
       0},
      // What an opaque picture covers is painted by the picture alone: the ground, the card and
      // its shadow under it are left out, never what is drawn over it, nor where the picture
      // is not opaque (frame 3's band is half transparent, frame 4's clear again).
      {"opaque picture drawn pixel for pixel on a card", 6,
       [&](UserInterface& ui, int i) {
         if (i > 0 && i != 3) page.paint_rows(std::uint32_t(9 * i), std::uint32_t(9 * i + 5), 40);
         if (i == 3) page.paint_rows(30, 36, 0, 128);
         if (i == 4) page.paint_rows(30, 36, 200);
         ui.rebuild(page_card(page.picture(), 30.5f, 20.25f, 10.0f + 7.0f * float(i)));
       },
       0},
      {"opaque picture at the window's edge, half out of it", 3,
       [&](UserInterface& ui, int i) {
         if (i > 0) page.paint_rows(std::uint32_t(10 * i), std::uint32_t(10 * i + 20), 90);
         ui.rebuild(page_card(page.picture(), 260, 180, 5));
       },
       0},
      {"fade", 4,
       [&](UserInterface& ui, int i) {
         ui.rebuild(stack({at(text("beneath the fade"), 10, 10),
                           at(box(Color{0, 0, 1, 0.2f * float(i)}, 120, 40), 0, 0)}));
       },
       0},
      {"overlapping popover", 4,
       [&](UserInterface& ui, int i) {
         std::vector<Element> layers{column({text("one"), text("two"), text("three")})};
         if (i % 2 == 1)
           layers.push_back(
               at(container(text("popover"), {.padding = Padding(8),
                                              .style =
                                                  [](const Theme&) {
                                                    ContainerStyle s;
                                                    s.background = Color{1, 1, 1, 1};
                                                    s.border = {{0, 0, 0, 1}, 1, 6};
                                                    s.shadow = {{0, 0, 0, 0.4f}, {0, 3}, 8};
                                                    return s;
                                                  }}),
                  20, 12));
         ui.rebuild(stack(std::move(layers)));
       },
       0},
      {"layers swap", 3,
       [&](UserInterface& ui, int i) {
         Element a = at(box(red, 60, 60), 10, 10), b = at(box(blue, 60, 60), 40, 40);
         ui.rebuild(i % 2 ? stack({std::move(b), std::move(a)})
                          : stack({std::move(a), std::move(b)}));
       },
       0},
      // Calls matched while walking both frames' calls, and by a map once many calls changed
      // (a few at a time, for a damage of its own rectangles): one of two alike calls dropped
      // and put back, and two kept calls drawn the other way round.
      {"many calls, two alike, two swapped", 6,
       [&](UserInterface& ui, int i) {
         const bool many_change = i >= 2 && i <= 4;
         std::vector<Element> layers;
         for (int b = 0; b < 60; ++b) {
           const float shade = many_change && b % 5 == 0 ? float((b * 7 + i * 5) % 17) / 17 : 0.5f;
           layers.push_back(at(box(Color{shade, 0.4f, 1 - shade, 1}, 16, 16),
                               float(b % 12) * 20 + 4, float(b / 12) * 20 + 4));
         }
         if (i == 5) layers[5] = at(box(red, 16, 16), 104, 4);
         const Color see_through{0, 0.6f, 0, 0.4f};
         layers.push_back(at(box(see_through, 40, 40), 20, 150));
         if (i == 0 || i == 2 || i == 5) layers.push_back(at(box(see_through, 40, 40), 20, 150));
         Element a = at(box(Color{1, 0, 0, 0.6f}, 50, 50), 200, 140);
         Element b = at(box(Color{0, 0, 1, 0.6f}, 50, 50), 230, 170);
         if (i == 4) std::swap(a, b);
         layers.push_back(std::move(a));
         layers.push_back(std::move(b));
         ui.rebuild(stack(std::move(layers), {.width = Fill, .height = Fill}));
       },
       0},
      {"scroll", 4,
       [&](UserInterface& ui, int i) {
         std::vector<Element> rows;
         for (int r = 0; r < 40; ++r) rows.push_back(text("row " + std::to_string(r)));
         ui.rebuild(scrollable(column(std::move(rows)),
                               {.id = "list", .width = Fill, .height = Fixed(200)}));
         if (i > 0) ui.operate(op::ScrollTo{"list", std::nullopt, 25.0f * i});
       },
       0},
      // Painting the damage skips what does not reach it: a shadow cast into it from a card
      // beside it, and a tip shown over it from a control elsewhere, are still drawn there.
      {"a shadow and a tip over a changing label", 4,
       [&](UserInterface& ui, int i) {
         const auto card = [](const Theme&) {
           ContainerStyle s;
           s.background = Color{1, 1, 1, 1};
           s.shadow = {{0, 0, 0, 0.5f}, {0, 8}, 20};
           return s;
         };
         ui.rebuild(stack({space(Fill, Fill),
                           at(text("changes " + std::to_string(i * 1111), {.size = 20}), 20, 80),
                           at(container(space(Fixed(120), Fixed(50)), {.style = card}), 30, 20),
                           at(tooltip(box(blue, 20, 20), text("a tip over the label", {.size = 18}),
                                      {.position = TooltipPosition::Bottom, .gap = 40}),
                              200, 20)}));
         ui.dispatch(event::PointerMoved{{210, 30}});
       },
       0},
      {"text a canvas shapes each frame", 3,
       [&](UserInterface& ui, int i) {
         ui.rebuild(canvas(std::make_shared<Label>(10 + 30.0f * i)));
       },
       0},
      // A subtree the view keeps and gives again as it is, its drawing taken again while it is
      // the same: beside a change, moved, under the pointer, pressed, scrolled by the wheel with
      // the pointer still, and with its picture rewritten.
      {"kept subtree", 9,
       [&](UserInterface& ui, int i) {
         const Point on_button{30, 20}, on_list{60, 80};
         if (i == 3) ui.dispatch(event::PointerMoved{on_button});
         if (i == 4) ui.dispatch(event::PointerPressed{MouseButton::Left, on_button, 1});
         if (i == 5) ui.dispatch(event::PointerReleased{MouseButton::Left, on_button});
         if (i == 6) ui.dispatch(event::PointerMoved{on_list});
         if (i == 7)
           ui.dispatch(event::WheelScrolled{event::WheelScrolled::Unit::Pixels, {0, -30}, on_list});
         if (i == 8) band.paint_rows(4, 12, 200);
         ui.rebuild(stack(elements(at(shared(kept), i == 2 ? 14.0f : 10.0f, 10),
                                   at(text("beside " + std::to_string(i * 7)), 200, 10))));
       },
       0},
      // Kept, but seen otherwise with nothing of it changed: cut by a view that shrinks, moved
      // down a scrolled column by a line above it, and no longer under the pointer once a layer
      // comes over the pointer.
      // The damage of many rows merged into fewer rectangles, and what the sheet covers drawn
      // only in its rounded corners.
      {"rows worded anew on an opaque sheet", 4,
       [&](UserInterface& ui, int i) { ui.rebuild(rows_on_sheet(page.picture(), i)); }, 0},
      {"kept subtree in a view that shrinks", 3,
       [&](UserInterface& ui, int i) {
         ui.rebuild(at(scrollable(shared(kept),
                                  {.width = Fixed(150), .height = Fixed(120 - 30.0f * float(i))}),
                       5, 5));
       },
       0},
      {"kept subtree moved by a line above it", 3,
       [&](UserInterface& ui, int i) {
         std::vector<Element> lines;
         for (int l = 0; l <= i; ++l) lines.push_back(text("line " + std::to_string(l)));
         ui.rebuild(scrollable(column(elements(column(std::move(lines)), shared(kept))),
                               {.width = Fill, .height = Fill}));
       },
       0},
      {"kept subtree under a layer over the pointer", 3,
       [&](UserInterface& ui, int i) {
         if (i == 0) ui.dispatch(event::PointerMoved{{30, 20}});
         std::vector<Element> layers = elements(at(shared(kept), 10, 10));
         if (i == 1) layers.push_back(at(opaque(box(Color{0, 0, 0, 1}, 4, 4)), 29, 19));
         ui.rebuild(stack(std::move(layers)));
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserInterface ui;
    ui.resize({float(kWindow.width()), float(kWindow.height())});
    Repainter repainter;
    QImage shown(kWindow, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::magenta);  // what no frame painted shows
    for (int i = 0; i < c.frames; ++i) {
      SCOPED_TRACE(i);
      c.build(ui, i);
      const QRegion damage = repainter.prepare(ui, theme, 1, 1, kWindow);
      {
        QPainter p(&shown);
        EXPECT_TRUE(repainter.paint(p, ui, theme, 1, 1, kWindow, damage, nullptr).isEmpty());
      }
      if (i > 0 && c.most > 0) {
        int area = 0;
        for (const QRect& r : damage) area += r.width() * r.height();
        EXPECT_LE(area, c.most);
        EXPECT_GT(area, 0);
      }
      EXPECT_TRUE(shown == whole(ui, theme)) << "frame " << i << " differs from a whole one";
    }
  }
}

// A paint device that keeps, in order, where each fill and each image was drawn (device pixels,
// before clipping) and the clip then, and draws nothing.
class Recorder final : public QPaintDevice {
 public:
  struct Call {
    bool image = false;
    QRectF at;
    QRegion clip;
  };
  std::vector<Call> calls;

  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return kWindow.width();
      case PdmHeight:
        return kWindow.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      default:
        return 32;
    }
  }

 private:
  class Engine final : public QPaintEngine {
   public:
    explicit Engine(Recorder& r) : QPaintEngine(AllFeatures), r_(r) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& s) override {
      if (s.state() & DirtyTransform) transform_ = s.transform();
      if (s.state() & DirtyClipEnabled && !s.isClipEnabled()) clip_ = {};
      if (s.state() & DirtyClipRegion) clip_ = clip(s, s.clipRegion());
      if (s.state() & DirtyClipPath) clip_ = clip(s, QRegion(s.clipPath().boundingRect().toRect()));
    }
    void drawRects(const QRectF* rects, int n) override {
      for (int i = 0; i < n; ++i) add(false, rects[i]);
    }
    void drawRects(const QRect* rects, int n) override {
      for (int i = 0; i < n; ++i) add(false, rects[i]);
    }
    void drawPath(const QPainterPath& path) override { add(false, path.boundingRect()); }
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode) override {
      add(false, QPolygonF(QList<QPointF>(points, points + n)).boundingRect());
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add(true, r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override {
      add(true, r);
    }
    void drawTextItem(const QPointF& p, const QTextItem&) override {
      add(false, {p, QSizeF(1, 1)});
    }

   private:
    QRegion clip(const QPaintEngineState& s, const QRegion& region) {
      const QRegion mapped = s.transform().map(region);
      if (s.clipOperation() == Qt::IntersectClip && !clip_.isEmpty())
        return clip_.intersected(mapped);
      return mapped;
    }
    void add(bool image, const QRectF& r) {
      r_.calls.push_back({image, transform_.mapRect(r), clip_});
    }
    Recorder& r_;
    QTransform transform_;
    QRegion clip_;
  };
  mutable Engine engine_{*this};
};

// A window of a page's picture painted frame after frame: its interface, the repainter and the
// image it paints into. The application must exist.
struct PageWindow {
  const Theme theme = Theme::light();
  Band page{.side = 100};
  UserInterface ui;
  Repainter repainter;
  QImage shown{kWindow, QImage::Format_ARGB32_Premultiplied};
  PageWindow() { ui.resize({float(kWindow.width()), float(kWindow.height())}); }
};

// A frame where an opaque picture drawn pixel for pixel changed issues no fill that the picture
// covers: the window's background, the ground and the card under it, the shadow are all left to
// it. What is drawn over the picture (the caret) is still drawn.
TEST(Repaint, OpaquePictureLeavesNoFillUnderIt) {
  testing::app();
  PageWindow w;
  auto& [theme, page, ui, repainter, shown] = w;
  const QRect picture(30, 20, 101, 101);  // the card at (30.5, 20.25), its edge repeated
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) page.paint_rows(std::uint32_t(20 * i), std::uint32_t(20 * i + 6), 90);
    ui.rebuild(page_card(page.picture(), 30.5f, 20.25f, 10.0f + 20.0f * float(i)));
    const QRegion damage = repainter.prepare(ui, theme, 1, 1, kWindow);
    if (i == 0) {
      QPainter p(&shown);
      repainter.paint(p, ui, theme, 1, 1, kWindow, damage, nullptr);
      continue;
    }
    ASSERT_FALSE(damage.isEmpty());
    Recorder recorder;
    {
      QPainter p(&recorder);
      EXPECT_TRUE(repainter.paint(p, ui, theme, 1, 1, kWindow, damage, nullptr).isEmpty());
    }
    const auto image = std::ranges::find_if(recorder.calls, [](const auto& c) { return c.image; });
    ASSERT_NE(image, recorder.calls.end()) << "the picture is drawn";
    int under = 0, over = 0;
    for (auto c = recorder.calls.begin(); c != recorder.calls.end(); ++c) {
      if (c->image) continue;
      const QRegion reached =
          QRegion(c->at.toAlignedRect()).intersected(c->clip).intersected(damage);
      if (reached.isEmpty()) continue;
      if (c < image && reached.intersects(picture)) ++under;
      if (c > image && reached.intersects(picture)) ++over;
    }
    EXPECT_EQ(under, 0) << "fills under the picture";
    EXPECT_GE(over, 1) << "the caret over it";
  }
}

// Rows worded anew on an opaque sheet repaint the rows' marks, titles and labels, not the gap
// between the titles and the labels; under the sheet, the picture and the scrim are drawn only in
// the sheet's rounded corners, if at all.
TEST(Repaint, RowsOnAnOpaqueSheetPaintNeitherTheirGapsNorWhatIsUnderIt) {
  testing::app();
  PageWindow w;
  auto& [theme, page, ui, repainter, shown] = w;
  const QRect sheet(40, 12, 240, 228);  // to the window's foot
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ui.rebuild(rows_on_sheet(page.picture(), i));
    const QRegion damage = repainter.prepare(ui, theme, 1, 1, kWindow);
    if (i == 0) {
      QPainter p(&shown);
      repainter.paint(p, ui, theme, 1, 1, kWindow, damage, nullptr);
      continue;
    }
    const auto area = [](const QRegion& r) {
      int a = 0;
      for (const QRect& b : r) a += b.width() * b.height();
      return a;
    };
    ASSERT_GT(area(damage), 0);
    EXPECT_TRUE(sheet.contains(damage.boundingRect())) << "only the sheet's rows changed";
    EXPECT_LT(area(damage), area(QRegion(damage.boundingRect())) * 3 / 4)
        << "the gap between the titles and the labels is left out";
    Recorder recorder;
    {
      QPainter p(&recorder);
      repainter.paint(p, ui, theme, 1, 1, kWindow, damage, nullptr);
    }
    const QRectF whole_window(QPointF(0, 0), QSizeF(kWindow));
    int under = 0;
    for (const auto& c : recorder.calls)
      if (c.image || c.at.contains(whole_window))
        under += area(QRegion(c.at.toAlignedRect()).intersected(c.clip).intersected(damage));
    EXPECT_LT(under, area(damage) / 20) << "the picture and the scrim drawn under the sheet";
  }
}

// A screen over the whole of a stack, an opaque layer filled with an opaque colour, hides the
// layers under it: they are not drawn (their picture is not even issued), and the window shows
// what the screen alone shows. A screen with rounded corners or of a translucent colour lets them
// be drawn.
TEST(Repaint, AScreenOverTheWholeStackHidesTheLayersUnderIt) {
  testing::app();
  PageWindow w;
  auto& [theme, page, ui, repainter, shown] = w;
  const auto screen = [](ContainerStyleFn style) {
    return opaque(container(
        text("the report", {.size = 12}),
        {.padding = Padding(20), .width = Fill, .height = Fill, .style = std::move(style)}));
  };
  const auto rounded = [](const Theme&) {
    ContainerStyle s;
    s.background = Color{0.2f, 0.3f, 0.4f, 1};
    s.border.radius = 6;
    return s;
  };
  struct Cover {
    const char* name;
    ContainerStyleFn style;
    bool hides;
  };
  const Cover covers[] = {
      {"opaque", filled(Color{0.2f, 0.3f, 0.4f, 1}), true},
      {"translucent", filled(Color{0.2f, 0.3f, 0.4f, 0.5f}), false},
      {"rounded", rounded, false},
  };
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.name);
    ui.rebuild(stack(elements(page_card(page.picture(), 30.5f, 20.25f, 10), screen(c.style))));
    Recorder recorder;
    {
      QPainter p(&recorder);
      repainter.invalidate();
      repainter.paint(p, ui, theme, 1, 1, kWindow, QRegion(QRect(QPoint(0, 0), kWindow)), nullptr);
    }
    EXPECT_EQ(std::ranges::any_of(recorder.calls, [](const auto& call) { return call.image; }),
              !c.hides)
        << "the picture under the screen";
    if (!c.hides) continue;
    const QImage both = whole(ui, theme);
    ui.rebuild(screen(c.style));
    EXPECT_EQ(whole(ui, theme), both) << "the window shows the screen alone";
  }
}

TEST(Repaint, UnchangedFrameRepaintsNothingAndInvalidateRepaintsAll) {
  testing::app();
  const Theme theme = Theme::light();
  UserInterface ui;
  ui.resize({float(kWindow.width()), float(kWindow.height())});
  ui.rebuild(column({text("same"), box({1, 0, 0, 1}, 20, 20)}));
  Repainter repainter;
  QImage img(kWindow, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  const QRegion all(QRect(QPoint(0, 0), kWindow));
  EXPECT_EQ(repainter.prepare(ui, theme, 1, 1, kWindow), all);
  repainter.paint(p, ui, theme, 1, 1, kWindow, all, nullptr);
  ui.rebuild(column({text("same"), box({1, 0, 0, 1}, 20, 20)}));
  EXPECT_TRUE(repainter.prepare(ui, theme, 1, 1, kWindow).isEmpty());
  // Another scale, theme or size, or a forced frame, repaints all of it.
  EXPECT_EQ(repainter.prepare(ui, theme, 2, 1, kWindow), all);
  EXPECT_EQ(repainter.prepare(ui, Theme::dark(), 1, 1, kWindow), all);
  repainter.invalidate();
  EXPECT_EQ(repainter.prepare(ui, theme, 1, 1, kWindow), all);
}

// A kept subtree given again as it is is neither laid out nor walked to record the frame again,
// until its room, the theme, the pointer or an event reaching it may change what it draws.
TEST(Repaint, AKeptSubtreeIsLaidOutAndRecordedOnlyWhenItMayHaveChanged) {
  testing::app();
  int drawn = 0, laid = 0;  // the box's style asked for, its content built
  const auto kept = std::make_shared<const Element>(column(
      elements(text("kept"), button(text("a button"), {.on_press = std::string("pressed")}),
               container(responsive([&laid](Size) {
                           ++laid;
                           return text("inner");
                         }),
                         {.width = Fixed(80), .height = Fixed(30), .style = [&drawn](const Theme&) {
                            ++drawn;
                            return ContainerStyle{.background = Color{0.2f, 0.6f, 0.2f, 1}};
                          }}))));
  UserInterface ui;
  ui.resize({float(kWindow.width()), float(kWindow.height())});
  Repainter repainter;
  QImage shown(kWindow, QImage::Format_ARGB32_Premultiplied);
  Theme theme = Theme::light();
  // A frame: what `first` does, then the tree rebuilt with the kept subtree and a changing text
  // well below it, recorded and painted; the draws and layouts of the kept box it took.
  int step = 0;
  const auto frame = [&](const std::function<void()>& first = {}) {
    const int drawn_before = drawn, laid_before = laid;
    if (first) first();
    ui.rebuild(column(
        {shared(kept), space(Fixed(10), Fixed(60)), text("frame " + std::to_string(++step))}));
    const QRegion damage = repainter.prepare(ui, theme, 1, 1, kWindow);
    QPainter p(&shown);
    repainter.paint(p, ui, theme, 1, 1, kWindow, damage, nullptr);
    return std::pair{drawn - drawn_before, laid - laid_before};
  };
  EXPECT_EQ(frame(), (std::pair{2, 1}));  // recorded, then painted with the whole window
  EXPECT_EQ(frame(), (std::pair{0, 0}));
  EXPECT_EQ(frame(), (std::pair{0, 0}));
  // Its text wraps in the new room: laid out and recorded again, and painted where the text is.
  EXPECT_EQ(frame([&] {
              ui.resize({float(kWindow.width()) - 10, float(kWindow.height())});
            }).second,
            1)
      << "another room: laid out and recorded again";
  EXPECT_EQ(frame([&] {
              ui.dispatch(event::PointerMoved{{300, 200}});
            }),
            (std::pair{1, 0}))
      << "the pointer moved";
  EXPECT_EQ(frame([&] {
              ui.dispatch(event::PointerPressed{MouseButton::Left, {300, 200}, 1});
            }),
            (std::pair{1, 0}))
      << "a press reached it, the pointer still";
  EXPECT_EQ(frame([&] { ui.dispatch(event::KeyPressed{}); }), (std::pair{0, 0}))
      << "a key that nothing in it hears";
  EXPECT_GE(frame([&] { theme = Theme::dark(); }).first, 1) << "another theme";
  EXPECT_EQ(frame(), (std::pair{0, 0}));
  // A theme on the same ground: only what the theme colours is painted again, the kept button
  // included.
  EXPECT_GE(frame([&] {
              Palette other = theme.palette;
              other.primary = Color{0.9f, 0.3f, 0.1f, 1};
              theme = Theme::custom("other", other);
            }).first,
            1);
  EXPECT_TRUE(shown == whole(ui, theme));
  EXPECT_TRUE(shown == whole(ui, theme));
}

}  // namespace
}  // namespace toolkit

namespace toolkit {
namespace {

// A list that fills a window whose height is no whole number of logical pixels at the interface
// size (240 window pixels at 1.25 are 192 logical ones, 241 at 1.5 are 160.67), scrolled by
// steps that end between window pixels: each partial frame matches the whole one to the last
// device row, and leaves none unpainted, on screens of 1, 1.25, 1.5 and 2 device pixels a window
// pixel (at 1.25, the 302nd device row of 241 window rows is a quarter in the window).
TEST(Repaint, AScrollAtAFractionalSizeRepaintsEveryRowItChanged) {
  testing::app();
  const Theme theme = Theme::light();
  for (const float scale : {1.25f, 1.5f}) {
    for (const float ratio : {1.0f, 1.25f, 1.5f, 2.0f}) {
      for (const QSize window : {QSize{320, 240}, QSize{321, 241}}) {
        SCOPED_TRACE(::testing::Message() << scale << "x at " << ratio << ", " << window.width()
                                          << "x" << window.height());
        // The backing store holds every device pixel the window touches.
        const QSize device(int(std::ceil(float(window.width()) * ratio)),
                           int(std::ceil(float(window.height()) * ratio)));
        UserInterface ui;
        ui.resize({float(window.width()) / scale, float(window.height()) / scale});
        // Pages among the rows, rastered at the screen's pixels as the page view's are.
        const auto side = std::uint32_t(std::ceil(100 * scale * ratio));
        Band page{.side = side};
        page.paint_rows(0, side / 3, 120);
        std::vector<Element> rows;
        for (int r = 0; r < 40; ++r)
          if (r % 7 == 3)
            rows.push_back(
                container(image(page.picture(), {.width = Fixed(100), .height = Fixed(100)}),
                          {.padding = Padding(3.3f, 0, 0, 20)}));
          else
            rows.push_back(container(
                text("row " + std::to_string(r)),
                {.width = Fill,
                 .style = filled(r % 2 ? Color{0.2f, 0.3f, 0.9f, 1} : Color{1, 1, 1, 1})}));
        const auto list = std::make_shared<const Element>(
            scrollable(column(std::move(rows)), {.id = "rows", .width = Fill, .height = Fill}));
        auto paint_whole = [&] {
          Repainter fresh;
          QImage img(device, QImage::Format_ARGB32_Premultiplied);
          img.setDevicePixelRatio(ratio);
          img.fill(Qt::magenta);
          QPainter p(&img);
          fresh.paint(p, ui, theme, scale, ratio, window, QRegion(QRect(QPoint(0, 0), window)),
                      nullptr);
          return img;
        };
        Repainter repainter;
        QImage shown(device, QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(ratio);
        shown.fill(Qt::magenta);
        for (int i = 0; i < 5; ++i) {
          SCOPED_TRACE(i);
          if (i > 0) ui.operate(op::ScrollBy{"rows", {0, 7.3f}});
          ui.rebuild(shared(list));
          const QRegion damage = repainter.prepare(ui, theme, scale, ratio, window);
          {
            QPainter p(&shown);
            EXPECT_TRUE(
                repainter.paint(p, ui, theme, scale, ratio, window, damage, nullptr).isEmpty());
          }
          const QImage expected = paint_whole();
          int rows_off = 0, last = -1;
          for (int y = 0; y < device.height(); ++y)
            if (std::memcmp(shown.constScanLine(y), expected.constScanLine(y),
                            std::size_t(shown.bytesPerLine())) != 0)
              ++rows_off, last = y;
          EXPECT_EQ(rows_off, 0) << "device rows left as they were, the last " << last;
          // Nothing of the window is left unpainted, its last row and column included.
          int unpainted = 0;
          for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
              unpainted += shown.pixel(x, y) == QColor(Qt::magenta).rgba();
          EXPECT_EQ(unpainted, 0);
        }
      }
    }
  }
}

// Damage grows to every window pixel that shares a device pixel with it, and no further.
TEST(Repaint, DamageCoversWholeDevicePixels) {
  struct Case {
    float ratio;
    QRect damage, expected;
  };
  const Case cases[] = {
      {1, QRect(3, 5, 10, 1), QRect(3, 5, 10, 1)},
      {2, QRect(3, 5, 10, 1), QRect(3, 5, 10, 1)},
      {1.25f, QRect(0, 0, 321, 241), QRect(0, 0, 322, 242)},  // 401.25 x 301.25 device pixels
      {1.25f, QRect(0, 4, 8, 4), QRect(0, 4, 8, 4)},          // device 5 to 10: whole already
      {1.5f, QRect(0, 1, 3, 1), QRect(0, 0, 4, 2)},           // device 1.5 to 3: rows 1 and 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ratio << " " << c.damage.y());
    EXPECT_EQ(detail::whole_device_pixels(QRegion(c.damage), c.ratio), QRegion(c.expected));
  }
}

}  // namespace
}  // namespace toolkit
