// The OpenGL host, on a real X display (a virtual one with Mesa's software GL
// in CI): pictures drawn as textures match their pixels, a changed band
// uploads only its rows, a texture the history no longer covers is filled
// again, and undrawn keys lose their textures. Without a display or a GL
// context every test skips and says why.
#include <toolkit/run.hpp>

#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture_app.hpp"

namespace toolkit {
namespace {

using testing::PictureApp;

// The xcb platform when a display is named, else offscreen (which paints in software).
QApplication& app() {
  static int argc = 1;
  static char name[] = "toolkit_gl_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    const char* display = std::getenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", display && *display ? "xcb;offscreen" : "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *instance;
}

class GlHost : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    Settings s;
    s.size = {160, 120};
    program_ = std::make_unique<Program<PictureApp, PictureApp::Msg>>(s, &PictureApp::boot);
    if (!program_->runtime().uses_gpu())
      GTEST_SKIP() << "no OpenGL context on platform \""
                   << QGuiApplication::platformName().toStdString()
                   << "\" (DISPLAY=" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                   << "): run under xvfb-run with Mesa installed";
    // A hidden GL widget has no framebuffer to grab.
    for (QWidget* w : QApplication::topLevelWidgets()) w->show();
    rt().pump();
  }
  Runtime& rt() { return program_->runtime(); }
  // Shows the message's picture and returns the next frame.
  Picture frame(PictureApp::Msg m) {
    rt().post(std::move(m));
    rt().pump();
    return rt().grab();
  }
  std::unique_ptr<Program<PictureApp, PictureApp::Msg>> program_;
};

TEST_F(GlHost, TexturesMatchThePixelsAndOnlyChangedRowsAreSent) {
  const Picture page = testing::banded(1, 96, 64);
  Picture shot = frame({page});
  EXPECT_EQ(testing::mismatches(shot, *page.pixels, 64), 0);
  PictureStats before = rt().picture_stats();
  EXPECT_EQ(before.whole_uploads, 1u);
  EXPECT_EQ(before.rows_uploaded, 64u);
  EXPECT_EQ(before.textures, 1u);

  // An unchanged picture sends nothing, however many frames draw it.
  shot = frame({page});
  EXPECT_EQ(rt().picture_stats().rows_uploaded, before.rows_uploaded);

  // One eighth-band rewritten: exactly its 8 rows go up, and the frame shows them.
  const Picture edited = testing::rewrite_rows(page, 16, 24, 2);
  shot = frame({edited});
  EXPECT_EQ(testing::mismatches(shot, *edited.pixels, 64), 0);
  PictureStats after = rt().picture_stats();
  EXPECT_EQ(after.rows_uploaded - before.rows_uploaded, 8u);
  EXPECT_EQ(after.range_uploads - before.range_uploads, 1u);
  EXPECT_EQ(after.whole_uploads, before.whole_uploads);

  // The history dropped changes newer than the texture (floor above its version):
  // every row goes up again, not just the ranges still logged.
  Picture lost = testing::rewrite_rows(edited, 40, 48, 9);
  std::const_pointer_cast<Pixels>(lost.pixels)->floor = 5;
  before = after;
  shot = frame({lost});
  EXPECT_EQ(testing::mismatches(shot, *lost.pixels, 64), 0);
  after = rt().picture_stats();
  EXPECT_EQ(after.rows_uploaded - before.rows_uploaded, 64u);
  EXPECT_EQ(after.whole_uploads - before.whole_uploads, 1u);

  // A picture not drawn in a frame loses its texture; back in view it is sent whole.
  frame({});
  EXPECT_EQ(rt().picture_stats().textures, 0u);
  before = rt().picture_stats();
  shot = frame({lost});
  EXPECT_EQ(testing::mismatches(shot, *lost.pixels, 64), 0);
  EXPECT_EQ(rt().picture_stats().rows_uploaded - before.rows_uploaded, 64u);
}

// Under a screen that hides it, a picture is not drawn but keeps its texture: closing the screen
// sends nothing again.
TEST_F(GlHost, APictureUnderAScreenKeepsItsTexture) {
  const Picture page = testing::banded(1, 96, 64);
  (void)frame({page});
  const PictureStats before = rt().picture_stats();
  PictureApp::Msg covered{page};
  covered.covered = true;
  (void)frame(covered);
  EXPECT_EQ(rt().picture_stats().drawn, before.drawn);
  EXPECT_EQ(rt().picture_stats().textures, 1u);
  const Picture shot = frame({page});
  EXPECT_EQ(testing::mismatches(shot, *page.pixels, 64), 0);
  EXPECT_EQ(rt().picture_stats().rows_uploaded, before.rows_uploaded);
}

TEST_F(GlHost, ResizedPicturesAreRefilledAndBadOnesRefused) {
  const Picture small = testing::banded(7, 40, 30);
  frame({small});
  const PictureStats before = rt().picture_stats();
  // Same key, another size (a new zoom): a new texture, filled whole.
  const Picture large = testing::banded(7, 96, 64);
  Picture shot = frame({large});
  EXPECT_EQ(testing::mismatches(shot, *large.pixels, 64), 0);
  EXPECT_EQ(rt().picture_stats().rows_uploaded - before.rows_uploaded, 64u);
  EXPECT_EQ(rt().picture_stats().textures, 1u);

  // Bytes short of width x height x 4: refused, logged, nothing drawn or read.
  auto short_px = std::make_shared<Pixels>(*large.pixels);
  short_px->rgba.resize(short_px->rgba.size() - 4);
  short_px->version = 3;
  shot = frame({Picture{7, short_px}});
  EXPECT_EQ(testing::mismatches(shot, *large.pixels, 64), 96 * 64);
  EXPECT_GE(rt().picture_stats().refused, 1u);
}

TEST_F(GlHost, InterfaceScaleKeepsPicturesOnePixelPerPixel) {
  // At scale 2 a 96 x 64 picture fills 48 x 32 logical pixels, 96 x 64 on screen.
  const Picture page = testing::banded(5, 96, 64);
  const Picture shot = frame({page, 0, 2});
  EXPECT_EQ(testing::mismatches(shot, *page.pixels, 64, 0, 2), 0);
}

TEST_F(GlHost, PicturesStayInsideTheirClip) {
  const Picture page = testing::banded(2, 96, 64);
  const Picture shot = frame({page, 40});
  // Inside the scrollable the rows show; below it lies the window's background.
  // (The right-hand columns lie under the scrollbar.)
  EXPECT_EQ(testing::mismatches(shot, *page.pixels, 40, 60), 0);
  const auto& px = *shot.pixels;
  const std::uint8_t* below = &px.rgba[(std::size_t(8 + 50) * px.width + 20) * 4];
  EXPECT_NE(below[2], 200) << "the picture was drawn outside its clip";
}

TEST_F(GlHost, APictureAtAPartOfAPixelLeavesNoEdgeOfWhatLiesUnder) {
  // A dark page on a white card, half a pixel off the grid: every pixel the card touches shows
  // the page, none the card's white.
  std::vector<std::uint8_t> dark(40 * 30 * 4);
  for (std::size_t i = 0; i < dark.size(); i += 4) {
    dark[i] = 42, dark[i + 1] = 41, dark[i + 2] = 39, dark[i + 3] = 255;
  }
  const Picture page = Picture::from_rgba(40, 30, std::move(dark), 3);
  PictureApp::Msg m{page};
  m.shift = 0.5f;
  const Picture shot = frame(m);
  const auto& px = *shot.pixels;
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    return &px.rgba[(y * px.width + x) * 4];
  };
  const std::uint32_t row = 8 + 15;
  for (const std::uint32_t x : {8u, 9u, 47u, 48u}) {
    SCOPED_TRACE(x);
    EXPECT_LT(at(x, row)[0], 90) << "the card's white shows at the page's edge";
  }
}

// A window filled with one colour, a picture at its bottom-right corner.
struct CornerApp {
  using Msg = int;
  Picture picture = testing::banded(11, 40, 30);
  static std::pair<CornerApp, Task<Msg>> boot() { return {CornerApp{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg) { return Task<Msg>::none(); }
  Element view() const {
    return container(image(picture, {.width = Fixed(40), .height = Fixed(30)}),
                     {.width = Fill,
                      .height = Fill,
                      .align_x = Align::End,
                      .align_y = Align::End,
                      .style = [](const Theme&) {
                        return ContainerStyle{.background = Background{Color{0, 0.5f, 0, 1}}};
                      }});
  }
};

// Pixels of the shot that are neither the fill nor, at the bottom-right corner, the picture.
int unpainted(const Picture& shot, const Pixels& corner) {
  const Pixels& px = *shot.pixels;
  int bad = 0;
  for (std::uint32_t y = 0; y < px.height; ++y)
    for (std::uint32_t x = 0; x < px.width; ++x) {
      const std::uint8_t* got = &px.rgba[(std::size_t(y) * px.width + x) * 4];
      std::uint8_t want[3] = {0, 128, 0};
      if (x + corner.width >= px.width && y + corner.height >= px.height) {
        const std::size_t cx = x + corner.width - px.width, cy = y + corner.height - px.height;
        std::copy_n(&corner.rgba[(cy * corner.width + cx) * 4], 3, want);
      }
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(want[c]) - int(got[c])) > 2) {
          ++bad;
          break;
        }
    }
  return bad;
}

TEST(GlHostWindow, EverySizeOfTheWindowIsPaintedWhole) {
  app();
  Settings s;
  s.size = {160, 120};
  s.fit_screen = false;
  Program<CornerApp, int> program(s, &CornerApp::boot);
  Runtime& rt = program.runtime();
  if (!rt.uses_gpu()) GTEST_SKIP() << "no OpenGL context: run under xvfb-run with Mesa installed";
  QWidget* window = QApplication::topLevelWidgets().front();
  window->show();
  rt.pump();
  const Pixels& corner = *program.app().picture.pixels;
  // Smaller, larger, the whole screen, and back: the framebuffer follows the window each time.
  const QSize screen = window->screen()->availableGeometry().size();
  for (const QSize size : {QSize(120, 90), QSize(300, 220), screen, QSize(160, 120)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height());
    window->resize(size);
    for (int i = 0; i < 50 && window->size() != size; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      rt.pump();
    }
    rt.pump();
    ASSERT_EQ(window->size(), size);
    const Picture shot = rt.grab();
    ASSERT_EQ(int(shot.pixels->width), size.width());
    ASSERT_EQ(int(shot.pixels->height), size.height());
    EXPECT_EQ(unpainted(shot, corner), 0);
  }
}

// What the window shows on the display, read back from the window system.
Picture on_screen(QWidget& window) {
  QImage img = window.screen()->grabWindow(window.winId()).toImage();
  img.convertTo(QImage::Format_RGBA8888);
  std::vector<std::uint8_t> rgba(std::size_t(img.width()) * img.height() * 4);
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(rgba.data() + std::size_t(y) * img.width() * 4, img.constScanLine(y),
                std::size_t(img.width()) * 4);
  return Picture::from_rgba(std::uint32_t(img.width()), std::uint32_t(img.height()),
                            std::move(rgba));
}

// What the window shows when the GL surface over it is about to draw its first frame: the first
// frame as it reached the display, and the GL pictures drawn up to then.
class BeforeGlFrame final : public QObject {
 public:
  BeforeGlFrame(const Runtime& rt, QWidget& window) : rt_(rt), window_(window) {}
  std::optional<Picture> shown;
  std::uint64_t drawn_by_gl = 0;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    const bool drawing = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
    if (drawing && !shown && target->isWindowType() && target != window_.windowHandle() &&
        rt_.frames_drawn() >= 1) {
      shown = on_screen(window_);
      drawn_by_gl = rt_.picture_stats().drawn;
    }
    return false;
  }

 private:
  const Runtime& rt_;
  QWidget& window_;
};

// The window's first frame on screen is painted in software, before the GL paint engine has
// drawn anything, and shows the whole window; the frames after it are painted through GL and show
// the same.
TEST(GlHostWindow, TheFirstFrameOnScreenIsWholeAndSoAreTheGlFramesAfterIt) {
  app();
  Settings s;
  s.size = {160, 120};
  s.fit_screen = false;
  const auto before = QApplication::topLevelWidgets();
  Program<CornerApp, int> program(s, &CornerApp::boot);
  Runtime& rt = program.runtime();
  if (!rt.uses_gpu()) GTEST_SKIP() << "no OpenGL context: run under xvfb-run with Mesa installed";
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) window = w;
  ASSERT_NE(window, nullptr);
  BeforeGlFrame watch(rt, *window);
  qApp->installEventFilter(&watch);
  const Pixels& corner = *program.app().picture.pixels;
  window->show();
  // Up to two seconds for the window system to expose the window and the GL start to follow.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (rt.picture_stats().drawn == 0 && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    rt.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  qApp->removeEventFilter(&watch);
  ASSERT_TRUE(watch.shown) << "no frame followed the first";
  EXPECT_EQ(watch.drawn_by_gl, 0u) << "the first frame was painted through GL";
  ASSERT_EQ(int(watch.shown->pixels->width), 160);
  EXPECT_EQ(unpainted(*watch.shown, corner), 0);

  EXPECT_GT(rt.picture_stats().drawn, 0u) << "no frame was painted through GL";
  EXPECT_EQ(unpainted(on_screen(*window), corner), 0);
}

// A picture at (8, 8) on a window filled with one colour.
struct OverApp {
  using Msg = Picture;
  std::optional<Picture> picture;
  static std::pair<OverApp, Task<Msg>> boot() { return {OverApp{}, Task<Msg>::none()}; }
  Task<Msg> update(Msg m) {
    picture = std::move(m);
    return Task<Msg>::none();
  }
  Element view() const {
    Element shown = space(Fill, Fill);
    if (picture)
      shown = image(*picture, {.width = Fixed(float(picture->pixels->width)),
                               .height = Fixed(float(picture->pixels->height))});
    return container(
        std::move(shown),
        {.padding = Padding(8), .width = Fill, .height = Fill, .style = [](const Theme&) {
           return ContainerStyle{.background = Background{Color{0, 0.5f, 0, 1}}};
         }});
  }
};

// A 24 x 16 picture with see-through corners (a straight-alpha red there, which must not show),
// a half-covering magenta band across the middle rows, and opaque blue elsewhere; `expected`
// is what the window's fill (0, 128, 0) becomes under each of its pixels.
struct Translucent {
  static constexpr std::uint32_t kWidth = 24, kHeight = 16;
  Picture straight, premultiplied;
  std::vector<std::array<int, 3>> expected;
};

Translucent translucent() {
  Translucent t;
  std::vector<std::uint8_t> rgba, argb;
  const int fill[3] = {0, 128, 0};
  for (std::uint32_t y = 0; y < Translucent::kHeight; ++y)
    for (std::uint32_t x = 0; x < Translucent::kWidth; ++x) {
      const bool corner = (x < 4 || x >= Translucent::kWidth - 4) && (y < 4 || y >= 12);
      const bool band = y >= 6 && y < 10;
      std::array<int, 4> c = corner ? std::array{255, 0, 0, 0}
                             : band ? std::array{200, 40, 120, 128}
                                    : std::array{30, 60, 220, 255};
      rgba.insert(rgba.end(),
                  {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), std::uint8_t(c[3])});
      const auto times_alpha = [&](int v) { return std::uint8_t((v * c[3] + 127) / 255); };
      const std::uint32_t word = std::uint32_t(c[3]) << 24 |
                                 std::uint32_t(times_alpha(c[0])) << 16 |
                                 std::uint32_t(times_alpha(c[1])) << 8 | times_alpha(c[2]);
      std::uint8_t bytes[4];
      std::memcpy(bytes, &word, 4);
      argb.insert(argb.end(), bytes, bytes + 4);
      std::array<int, 3> seen{};
      for (int k = 0; k < 3; ++k) seen[k] = (c[k] * c[3] + fill[k] * (255 - c[3]) + 127) / 255;
      t.expected.push_back(seen);
    }
  t.straight = Picture::from_rgba(Translucent::kWidth, Translucent::kHeight, std::move(rgba), 21);
  t.premultiplied = Picture::from_bytes(Translucent::kWidth, Translucent::kHeight, std::move(argb),
                                        PixelFormat::Argb32Premultiplied, 22);
  return t;
}

// The window's pixels under the picture, as red, green, blue.
std::vector<std::array<int, 3>> under_picture(const Picture& shot) {
  std::vector<std::array<int, 3>> out;
  const Pixels& px = *shot.pixels;
  for (std::uint32_t y = 0; y < Translucent::kHeight; ++y)
    for (std::uint32_t x = 0; x < Translucent::kWidth; ++x) {
      const std::uint8_t* p = &px.rgba[(std::size_t(y + 8) * px.width + x + 8) * 4];
      out.push_back({p[0], p[1], p[2]});
    }
  return out;
}

int differences(const std::vector<std::array<int, 3>>& a,
                const std::vector<std::array<int, 3>>& b) {
  int bad = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[i][k] - b[i][k]) > 2) {
        ++bad;
        break;
      }
  return bad;
}

TEST(GlHostWindow, SeeThroughPicturesShowWhatLiesUnderThemAsInSoftware) {
  app();
  const Translucent t = translucent();
  std::vector<std::array<int, 3>> shots[2][2];  // [gpu][premultiplied]
  for (const bool gpu : {true, false}) {
    Settings s;
    s.size = {80, 60};
    s.fit_screen = false;
    if (!gpu) s.renderer = Renderer::Raster;
    const auto before = QApplication::topLevelWidgets();
    Program<OverApp, Picture> program(s, &OverApp::boot);
    Runtime& rt = program.runtime();
    if (gpu && !rt.uses_gpu())
      GTEST_SKIP() << "no OpenGL context: run under xvfb-run with Mesa installed";
    ASSERT_EQ(rt.uses_gpu(), gpu);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.contains(w)) w->show();
    for (const bool premultiplied : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (gpu ? "OpenGL, " : "software, ")
                                        << (premultiplied ? "premultiplied" : "straight"));
      rt.post(premultiplied ? t.premultiplied : t.straight);
      rt.pump();
      shots[gpu][premultiplied] = under_picture(rt.grab());
      EXPECT_EQ(differences(shots[gpu][premultiplied], t.expected), 0);
      // The corners show the fill, not black nor the red a straight picture holds there.
      EXPECT_EQ(shots[gpu][premultiplied][0], (std::array{0, 128, 0}));
      EXPECT_EQ(shots[gpu][premultiplied].back(), (std::array{0, 128, 0}));
    }
  }
  for (const bool premultiplied : {false, true})
    EXPECT_EQ(differences(shots[true][premultiplied], shots[false][premultiplied]), 0)
        << "the two paths differ, premultiplied " << premultiplied;
}

}  // namespace
}  // namespace toolkit
