// Drawing through the headless interface into images: boxes, gradients,
// cached shadows, tinted icons and pictures.
#include <toolkit/element.hpp>
#include <toolkit/ui.hpp>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shadow.hpp"
#include "support.hpp"

namespace toolkit {

QColor to_qcolor(Color c);  // painter.cpp

namespace {

Color pixel(const Picture& p, int x, int y) {
  const auto* px = &p.pixels->rgba[(std::size_t(y) * p.pixels->width + std::size_t(x)) * 4];
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

void expect_near(Color a, Color b, float tolerance = 0.03f) {
  EXPECT_NEAR(a.r, b.r, tolerance);
  EXPECT_NEAR(a.g, b.g, tolerance);
  EXPECT_NEAR(a.b, b.b, tolerance);
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

Element styled(ContainerStyle style, float w = 60, float h = 40) {
  return container(space(Fixed(w), Fixed(h)),
                   {.padding = Padding(20), .style = [style](const Theme&) { return style; }});
}

TEST(Painter, BoxesWithBordersAndPerCornerRadii) {
  testing::app();
  UserInterface ui;
  ui.resize({100, 80});
  ui.rebuild(styled({{}, Background{kRed}, Border{kBlue, 4, Radius(0, 30, 0, 0)}, {}}));
  const Picture p = ui.render(Theme::light());
  expect_near(pixel(p, 50, 40), kRed);          // inside
  expect_near(pixel(p, 1, 40), kBlue);          // the left border
  expect_near(pixel(p, 1, 1), kBlue);           // a square corner is drawn
  expect_near(pixel(p, 98, 1), Color::kWhite);  // the rounded one is not
}

TEST(Painter, TwoStopGradientRunsAlongItsAngle) {
  testing::app();
  UserInterface ui;
  ui.resize({100, 80});
  ui.rebuild(styled(
      {{}, Background{Gradient{0, {GradientStop{0, kRed}, GradientStop{1, kBlue}}}}, {}, {}}));
  const Picture p = ui.render(Theme::light());
  expect_near(pixel(p, 1, 40), kRed, 0.05f);
  expect_near(pixel(p, 98, 40), kBlue, 0.05f);
}

TEST(Painter, BlurredShadowsAreCachedAndFallOutsideTheBox) {
  testing::app();
  UserInterface ui;
  ui.resize({240, 100});
  const ContainerStyle s{{},
                         Background{Color::kWhite},
                         Border{Color::kTransparent, 0, 8},
                         Shadow{Color::kBlack, {0, 6}, 10}};
  ui.rebuild(row({styled(s), styled(s)}));
  const Picture p = ui.render(Theme::custom(
      "grey", {Color{0.5f, 0.5f, 0.5f, 1}, Color::kBlack, kBlue, kBlue, kBlue, kBlue}));
  EXPECT_EQ(ui.caches().shadow_count(), 1u);     // one blurred image for two boxes of one shape
  EXPECT_LT(pixel(p, 50, 86).r, 0.5f - 0.05f);   // darker than the grey just below the box
  EXPECT_NEAR(pixel(p, 50, 99).r, 0.5f, 0.02f);  // and gone further down
  expect_near(pixel(p, 50, 40), Color::kWhite);
}

// A page-sized shadow is made from a small blurred box: byte for byte the whole blur, for boxes of
// several sizes, corners and blurs.
TEST(Painter, ALargeShadowIsTheWholeBlurByteForByte) {
  testing::app();
  const struct {
    int w, h;
    Radius radius;
    int blur;
  } cases[] = {
      {816, 1056, Radius(0), 16}, {440, 340, Radius(8, 3, 12, 0), 10},
      {300, 90, Radius(16), 22},  {200, 200, Radius(4), 1},
      {150, 120, Radius(0), 0},   {1360, 56, Radius(0), 12},
      {48, 900, Radius(6), 14},   {520, 44, Radius(10), 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " blur " << c.blur);
    const QColor colour(20, 10, 0, 150);
    const QImage whole = detail::blurred_box(c.w, c.h, c.radius, c.blur, colour);
    const QImage made = detail::shadow_image(c.w, c.h, c.radius, c.blur, colour);
    ASSERT_EQ(made.size(), whole.size());
    EXPECT_TRUE(made == whole);
  }
}

// A shadow is drawn from its parts, never as its whole image: what lands is pixel for pixel the
// whole image blended where it falls, with an opaque box over it or a see-through one, under a
// clip of one rectangle or of several.
TEST(Painter, AShadowDrawnFromItsPartsIsTheWholeImageBlended) {
  testing::app();
  const struct {
    Rect box;
    float radius, blur;
    Vector offset;
  } cases[] = {
      {{40, 30, 816, 1056}, 0, 24, {0, 4}},  // a page: long on both sides
      {{12, 50, 388, 44}, 10, 22, {0, 6}},   // long on one side only
      {{30, 20, 48, 900}, 6, 14, {2, 0}},    // and on the other
      {{20, 20, 30, 24}, 4, 3, {0, 1}},      // on neither
  };
  const QColor ground(200, 210, 220);
  for (const auto& c : cases) {
    for (const float fill_alpha : {1.0f, 0.4f}) {
      for (const bool clipped : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.box.width << "x" << c.box.height << " fill alpha "
                                          << fill_alpha << (clipped ? " clipped" : ""));
        const Border border{Color::kTransparent, 0, c.radius};
        const Shadow shadow{Color{0.1f, 0.05f, 0, 0.45f}, c.offset, c.blur};
        const Background fill{Color{1, 1, 1, fill_alpha}};
        const QSize size(int(c.box.x + c.box.width) + 80, int(c.box.y + c.box.height) + 80);
        const QRegion clip = QRegion(0, 0, size.width() / 3, size.height()) +
                             QRegion(size.width() / 2, size.height() / 4, size.width(), 40);
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied), wanted = drawn;
        drawn.fill(ground);
        wanted.fill(ground);
        {
          QPainter qp(&drawn);
          if (clipped) qp.setClipRegion(clip);
          DrawCaches caches;
          Painter(qp, caches, 1).fill_quad(c.box, fill, border, shadow);
        }
        {
          QPainter qp(&wanted);
          if (clipped) qp.setClipRegion(clip);
          const int margin = int(c.blur) + 1;
          qp.drawImage(
              QPoint(int(c.box.x + c.offset.x) - margin, int(c.box.y + c.offset.y) - margin),
              detail::shadow_image(int(c.box.width), int(c.box.height), Radius(c.radius),
                                   int(c.blur), to_qcolor(shadow.color)));
          DrawCaches caches;
          Painter(qp, caches, 1).fill_quad(c.box, fill, border);
        }
        EXPECT_TRUE(drawn == wanted);
      }
    }
  }
}

TEST(Painter, IconsAreTintedAndCachedBySourceSizeAndColour) {
  testing::app();
  UserInterface ui;
  ui.resize({100, 50});
  const SvgSource square = SvgSource::from_memory(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="black"/></svg>)");
  auto tinted = [](Color c) { return [c](const Theme&) { return SvgStyle{c}; }; };
  ui.rebuild(row({svg(square, {.width = Fixed(20), .height = Fixed(20), .style = tinted(kRed)}),
                  svg(square, {.width = Fixed(20), .height = Fixed(20), .style = tinted(kRed)}),
                  svg(square, {.width = Fixed(20), .height = Fixed(20), .style = tinted(kBlue)}),
                  svg(square)}));
  const Picture p = ui.render(Theme::light());
  expect_near(pixel(p, 10, 10), kRed);
  expect_near(pixel(p, 50, 10), kBlue);
  expect_near(pixel(p, 65, 5), Color::kBlack);  // untinted, at its own 10 x 10 size
  EXPECT_EQ(ui.caches().icon_count(), 3u);
}

TEST(Painter, PicturesFromRgbaRowsAreScaledToTheirBounds) {
  testing::app();
  UserInterface ui;
  ui.resize({40, 40});
  // Two rows: red over blue.
  std::vector<std::uint8_t> rgba{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  ui.rebuild(image(Picture::from_rgba(2, 2, rgba, 7), {.width = Fixed(40), .height = Fixed(40)}));
  const Picture p = ui.render(Theme::light());
  expect_near(pixel(p, 20, 3), kRed);
  expect_near(pixel(p, 20, 36), kBlue);
  // A picture whose bytes do not match its size draws nothing rather than reading past them.
  rgba.resize(8);
  ui.rebuild(image(Picture::from_rgba(2, 2, rgba), {.width = Fixed(40), .height = Fixed(40)}));
  expect_near(pixel(ui.render(Theme::light()), 20, 36), Color::kWhite);
}

// A host's own picture path gets the picture and its place in device pixels.
class Recording final : public PictureRenderer {
 public:
  bool take = true;
  std::vector<std::tuple<std::uint64_t, Rect, Rect>> seen;
  bool draw(const Picture& p, Rect device, Rect clip) override {
    seen.emplace_back(p.key, device, clip);
    return take;
  }
};

TEST(Painter, HostsMayDrawPicturesThemselvesOrLeaveThemToTheRasterPath) {
  testing::app();
  UserInterface ui;
  ui.resize({40, 40});
  std::vector<std::uint8_t> red{255, 0, 0, 255};
  ui.rebuild(
      container(image(Picture::from_rgba(1, 1, red, 42), {.width = Fixed(10), .height = Fixed(10)}),
                {.padding = Padding(5)}));
  for (bool take : {true, false}) {
    QImage img(80, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    Recording host;
    host.take = take;
    {
      QPainter qp(&img);
      qp.scale(2, 2);
      Painter painter(qp, ui.caches(), 2);
      painter.set_picture_renderer(&host);
      ui.draw(painter, Theme::light());
    }
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(std::get<0>(host.seen[0]), 42u);
    EXPECT_EQ(std::get<1>(host.seen[0]), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(std::get<2>(host.seen[0]), (Rect{0, 0, 80, 80}));  // no clip: the whole target
    EXPECT_EQ(img.pixelColor(20, 20) == QColor(Qt::red), !take);
  }
}

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
Theme grey() {
  return Theme::custom("grey", {kGrey, Color::kBlack, kBlue, kBlue, kBlue, kBlue});
}

// A dark page whose every pixel is told apart: red follows the row, green the column.
Picture dark_page(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
      p[0] = std::uint8_t(20 + y % 37), p[1] = std::uint8_t(20 + x % 41), p[2] = 39, p[3] = 255;
    }
  return Picture::from_rgba(width, height, std::move(rgba), 9);
}

TEST(Painter, APageRasterLandsPixelForPixelOnTheDeviceGrid) {
  testing::app();
  // The page is rastered at its box's size in device pixels, rounded up, as the pages are; its
  // box stands at a part of a pixel on a white card, under a window ratio and an interface scale.
  const struct Case {
    float ratio;
    float inset;          // logical pixels from the window's top-left
    float width, height;  // of the box, logical pixels
  } cases[] = {
      {1, 8.5f, 60, 40},          {1, 8.3f, 59.6f, 39.2f},    {1.25f, 7.7f, 47.7f, 31.3f},
      {1.5f, 5.1f, 40.1f, 26.9f}, {2, 6.25f, 30.25f, 19.75f}, {2, 6, 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ratio " << c.ratio << ", inset " << c.inset << ", box "
                                      << c.width << " x " << c.height);
    const auto side = [&](float v) { return std::uint32_t(std::ceil(v * c.ratio)); };
    const Picture page = dark_page(side(c.width), side(c.height));
    UserInterface ui;
    ui.resize({100, 70});
    ui.rebuild(
        container(container(image(page, {.width = Fixed(c.width), .height = Fixed(c.height)}),
                            {.style =
                                 [](const Theme&) {
                                   return ContainerStyle{{}, Background{Color::kWhite}, {}, {}};
                                 }}),
                  {.padding = {c.inset, 0, 0, c.inset}}));
    const Picture shot = ui.render(grey(), c.ratio);
    const Pixels& px = *page.pixels;
    const auto origin = int(std::floor(c.inset * c.ratio + 1e-3f));
    // Every pixel the box touches: the raster's own, its last column and row repeated past it.
    const int right = int(std::ceil((c.inset + c.width) * c.ratio - 1e-3f));
    const int bottom = int(std::ceil((c.inset + c.height) * c.ratio - 1e-3f));
    int wrong = 0, light = 0;
    for (int y = origin; y < std::max(bottom, origin + int(px.height)); ++y)
      for (int x = origin; x < std::max(right, origin + int(px.width)); ++x) {
        const auto sx = std::min<std::size_t>(std::size_t(x - origin), px.width - 1);
        const auto sy = std::min<std::size_t>(std::size_t(y - origin), px.height - 1);
        const std::uint8_t* want = &px.rgba[(sy * px.width + sx) * 4];
        const std::uint8_t* got =
            &shot.pixels->rgba[(std::size_t(y) * shot.pixels->width + std::size_t(x)) * 4];
        if (!std::equal(want, want + 3, got)) ++wrong;
        if (got[0] > 70 || got[1] > 70 || got[2] > 70) ++light;
      }
    EXPECT_EQ(wrong, 0) << "pixels not the raster's";
    EXPECT_EQ(light, 0) << "pixels of the white card at the dark page's edges";
  }
}

TEST(Painter, APictureOfAnotherSizeCoversEveryPixelItsBoxTouches) {
  testing::app();
  // A page rastered for the zoom before, drawn until its new raster comes: scaled, and still no
  // pixel of the white card shows at its edges.
  const Picture page = dark_page(40, 30);
  UserInterface ui;
  ui.resize({100, 70});
  ui.rebuild(
      container(container(image(page, {.width = Fixed(50.4f), .height = Fixed(33.3f)}),
                          {.style =
                               [](const Theme&) {
                                 return ContainerStyle{{}, Background{Color::kWhite}, {}, {}};
                               }}),
                {.padding = {6.5f, 0, 0, 6.5f}}));
  const Picture shot = ui.render(grey());
  for (int y = 6; y < 40; ++y)
    for (int x = 6; x < 57; ++x) {
      SCOPED_TRACE(::testing::Message() << x << ", " << y);
      ASSERT_LT(pixel(shot, x, y).r, 70 / 255.0f);
    }
  expect_near(pixel(shot, 5, 20), kGrey);  // the window beyond is untouched
  expect_near(pixel(shot, 57, 20), kGrey);
}

TEST(Painter, InterfaceScaleDrawsLarger) {
  testing::app();
  UserInterface ui;
  ui.resize({50, 50});
  ui.rebuild(row({space(Fixed(20), Fixed(10)),
                  container(space(Fixed(10), Fixed(10)), {.style = [](const Theme&) {
                              return ContainerStyle{{}, Background{kRed}, {}, {}};
                            }})}));
  const Picture p = ui.render(Theme::light(), 2);
  EXPECT_EQ(p.pixels->width, 100u);
  expect_near(pixel(p, 45, 5), kRed);  // 20..30 logical is 40..60 device
  expect_near(pixel(p, 35, 5), Color::kWhite);
  expect_near(pixel(p, 45, 25), Color::kWhite);
}

// Spans that change in colour alone keep the text's shaping: the new colours are inked where
// their letters stand, and nothing is laid out again.
TEST(Painter, ARecolouredTextInksEachSpanInItsColourUnshaped) {
  testing::app();
  UserInterface ui;
  ui.resize({200, 60});
  const auto inked = [](const Picture& p, int from, int to, Color c) {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = from; x < to; ++x) {
        const Color got = pixel(p, x, y);
        n += std::abs(got.r - c.r) + std::abs(got.g - c.g) + std::abs(got.b - c.b) < 0.2f;
      }
    return n;
  };
  const auto shown = [&](Color left, Color right) {
    ui.rebuild(
        rich_text({{.text = "MM", .color = left}, {.text = "MM", .color = right}}, {.size = 40}));
    return ui.render(Theme::light(), 1);
  };
  const Picture first = shown(kRed, kBlue);
  const std::uint64_t shaped = ui.shaped_paragraphs();
  // "MM" at 40 pixels is well over 40 wide: the halves' ink lies either side of x = 40.
  EXPECT_GT(inked(first, 0, 30, kRed), 50);
  EXPECT_EQ(inked(first, 0, 30, kBlue), 0);
  EXPECT_GT(inked(first, 90, 200, kBlue), 50);
  EXPECT_EQ(inked(first, 90, 200, kRed), 0);
  const Picture swapped = shown(kBlue, kRed);
  EXPECT_EQ(ui.shaped_paragraphs(), shaped);
  EXPECT_GT(inked(swapped, 0, 30, kBlue), 50);
  EXPECT_EQ(inked(swapped, 0, 30, kRed), 0);
  EXPECT_GT(inked(swapped, 90, 200, kRed), 50);
  EXPECT_EQ(inked(swapped, 90, 200, kBlue), 0);
}

}  // namespace
}  // namespace toolkit
