// Frames painted only where they changed match, pixel for pixel, the same frames painted whole.
#include "repaint.hpp"

#include <toolkit/element.hpp>
#include <toolkit/operation.hpp>
#include <toolkit/ui.hpp>
#include <toolkit/widget.hpp>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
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
  std::shared_ptr<Pixels> pixels = [] {
    auto px = std::make_shared<Pixels>();
    px->width = 64;
    px->height = 64;
    px->rgba.assign(64 * 64 * 4, 255);
    return px;
  }();
  void paint_rows(std::uint32_t start, std::uint32_t end, std::uint8_t red) {
    for (std::uint32_t y = start; y < end; ++y)
      for (std::uint32_t x = 0; x < 64; ++x) {
        std::uint8_t* p = &pixels->rgba[(std::size_t(y) * 64 + x) * 4];
        p[0] = red, p[1] = 0, p[2] = 0, p[3] = 255;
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

TEST(Repaint, PartialFramesMatchWholeFrames) {
  testing::app();
  const Theme theme = Theme::light();
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  Band band;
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

}  // namespace
}  // namespace toolkit
