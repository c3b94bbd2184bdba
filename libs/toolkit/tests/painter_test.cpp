// Drawing through the headless interface into images: boxes, gradients,
// cached shadows, tinted icons and pictures.
#include <toolkit/element.hpp>
#include <toolkit/ui.hpp>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "support.hpp"

namespace toolkit {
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

}  // namespace
}  // namespace toolkit
