// The window on the OpenGL path, on a real X display (a virtual one with Mesa's software GL in
// CI), resized as a writer resizes it: smaller, larger, maximised and back. After each size the
// whole window is painted, the frame is the software path's frame of the same state at the same
// size, and a click on a drawn rail row and on a drawn line of a page lands where it is drawn.
// Without a display or a GL context the test skips and says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <toolkit/layout_check.hpp>
#include <toolkit/run.hpp>

#include "app/start_window.hpp"
#include "interface/ui_support.hpp"
#include "page/page_fixtures.hpp"
#include "page/page_geometry.hpp"
#include "page/page_input_support.hpp"
#include "rail/rail.hpp"
#include "support/app_support.hpp"

namespace vorlan {
namespace {

using toolkit::Picture;
using toolkit::Rect;

constexpr int kScenes = 40;

// The xcb platform when a display is named, else offscreen (which paints in software only).
void start_qt() {
  const char* display = std::getenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
  test::qt_app();
}

// One window of the application over the same long script, on one painting path.
class Window {
 public:
  explicit Window(bool gpu) {
    booted_ = test::boot_app();
    std::filesystem::create_directories(booted_->dir.path / "data" / "recovery");
    toolkit::Settings s = window_settings(std::nullopt, std::nullopt);
    s.renderer = gpu ? toolkit::Renderer::Automatic : toolkit::Renderer::Raster;
    s.show_window = gpu;  // the software window is grabbed without being shown
    s.fit_screen = false;
    const auto before = QApplication::topLevelWidgets();
    program_ = std::make_unique<toolkit::Program<App, Message>>(s, [&] {
      App app = std::move(booted_->app);
      test::install(app, test::feature_script(kScenes));
      return std::pair{std::move(app), Task::none()};
    });
    if (!app().rail_shown) send(Message::toggle_rail());
    send(Message::set_rail_tab(0));
    if (gpu && runtime().uses_gpu())
      for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w)) host_ = w;
    if (host_) host_->show();
    settle();
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  QWidget* host() const { return host_; }
  void send(Message m) {
    runtime().post(std::move(m));
    runtime().pump();
  }
  // Lets the window system's answers and the application's work arrive.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      runtime().pump();
    }
  }
  Picture frame() {
    // The shown window may be told it lost the keyboard (the hidden one never is): the caret is
    // drawn in both.
    if (!app().window_focused) send(Message::window_focus(true));
    runtime().ui().report_draws(true);
    return runtime().grab();
  }
  const toolkit::DrawReport& drawn() const { return program_->runtime().ui().draw_report(); }
  // A left click as the window receives it: from Qt's mouse events on the shown window, through
  // the runtime's own handling in the hidden one.
  void click(toolkit::Point p) {
    if (host_) {
      const QPointF at(p.x, p.y);
      const QPointF global = host_->mapToGlobal(at);
      QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(host_, &move);
      QCoreApplication::sendEvent(host_, &press);
      QCoreApplication::sendEvent(host_, &release);
    } else {
      namespace ev = toolkit::event;
      runtime().inject(ev::PointerMoved{p});
      runtime().inject(ev::PointerPressed{toolkit::MouseButton::Left, p, 1});
      runtime().inject(ev::PointerReleased{toolkit::MouseButton::Left, p});
    }
    settle();
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
  QWidget* host_ = nullptr;
};

const std::uint8_t* at(const Picture& p, int x, int y) {
  return &p.pixels->rgba[(std::size_t(y) * p.pixels->width + std::size_t(x)) * 4];
}

bool differ(const std::uint8_t* a, const std::uint8_t* b, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > tolerance) return true;
  return false;
}

// Pixels of rows [y0, y1) of `a` that differ from all of the nine pixels around them in `b`, two
// frames of one size: the two paint engines antialias text and curves differently, and may set a
// line of text a pixel apart.
int mismatches(const Picture& a, const Picture& b, int y0, int y1) {
  const int w = int(a.pixels->width), h = int(a.pixels->height);
  int bad = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < w; ++x) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
          near = !differ(at(a, x, y), at(b, nx, ny), 40);
        }
      if (!near) ++bad;
    }
  return bad;
}

// Pixels that changed between two frames inside a window rectangle.
int changed(const Picture& before, const Picture& after, Rect r) {
  int n = 0;
  const int w = int(after.pixels->width), h = int(after.pixels->height);
  for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.bottom())); ++y)
    for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.right())); ++x)
      if (differ(at(before, x, y), at(after, x, y), 24)) ++n;
  return n;
}

// The box of the drawn text that holds `needle` not followed by another digit.
std::optional<Rect> text_box(const toolkit::DrawReport& report, const std::string& needle) {
  for (const auto& t : report.texts) {
    if (t.visible.height < t.box.height - 1) continue;  // scrolled out of the rail, or partly
    const auto found = t.text.find(needle);
    if (found == std::string::npos) continue;
    const std::size_t after = found + needle.size();
    if (after < t.text.size() && std::isdigit(static_cast<unsigned char>(t.text[after]))) continue;
    return t.box;
  }
  return std::nullopt;
}

// The tallest piece of a page card in sight: a white card the page's width.
std::optional<Rect> card_in_sight(const toolkit::DrawReport& report, const App& app) {
  const float w = app.document.page_width * app.shown_zoom() * page_geometry::kPxPerPt;
  std::optional<Rect> best;
  for (const auto& c : report.covers)
    if (std::abs(c.bounds.width - w) < 1 && (!best || c.bounds.height > best->height))
      best = c.bounds;
  return best;
}

TEST(WindowSizes, TheOpenGlWindowIsPaintedAndClickedAsTheSoftwareOneAtEverySize) {
  start_qt();
  Window gl(true);
  if (!gl.runtime().uses_gpu() || !gl.host())
    GTEST_SKIP() << "no OpenGL context on platform \""
                 << QGuiApplication::platformName().toStdString()
                 << "\": run under xvfb-run with Mesa installed";
  Window sw(false);
  ASSERT_FALSE(sw.runtime().uses_gpu());
  ASSERT_GE(gl.app().document.pages.size(), 10u);
  QWidget& host = *gl.host();

  enum class Step { Resize, Maximise, Back };
  const QSize available = host.screen()->availableGeometry().size();
  const struct {
    const char* name;
    Step step;
    QSize size;
  } sizes[] = {
      {"smaller", Step::Resize, QSize(1100, 700)},
      {"larger", Step::Resize, QSize(1500, 960)},
      {"maximised", Step::Maximise, available},
      {"back", Step::Back, QSize(1360, 880)},
  };
  int round = 0;
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.name);
    if (s.step == Step::Maximise) {
      gl.runtime().window(toolkit::WindowOp::ToggleMaximize);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      while (host.size() != s.size && std::chrono::steady_clock::now() < until) gl.settle();
      // A virtual X server without a window manager grants no maximised state: the window then
      // takes the screen's free area itself, as the state would give it.
      if (host.size() != s.size) {
        host.move(host.screen()->availableGeometry().topLeft());
        host.resize(s.size);
      }
    } else if (s.step == Step::Back) {
      gl.runtime().resize_window({float(s.size.width()), float(s.size.height())});
    } else {
      host.resize(s.size);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (host.size() != s.size && std::chrono::steady_clock::now() < until) gl.settle();
    gl.settle();
    ASSERT_EQ(host.size(), s.size);
    const toolkit::Size size{float(s.size.width()), float(s.size.height())};
    sw.runtime().inject(toolkit::event::WindowResized{size, 1});
    sw.settle();

    // The whole window, at its new size, as the software path paints it.
    Picture shown = gl.frame();
    Picture wanted = sw.frame();
    ASSERT_EQ(int(shown.pixels->width), s.size.width());
    ASSERT_EQ(int(shown.pixels->height), s.size.height());
    ASSERT_EQ(shown.pixels->width, wanted.pixels->width);
    ASSERT_EQ(shown.pixels->height, wanted.pixels->height);
    test::save_screen(test::to_qimage(shown), std::string("window-sizes-gl-") + s.name);
    test::save_screen(test::to_qimage(wanted), std::string("window-sizes-software-") + s.name);
    const int h = s.size.height(), pixels = s.size.width() * h;
    EXPECT_LT(mismatches(shown, wanted, 0, h), pixels / 500) << "the frames differ";
    // The band a stale framebuffer leaves unpainted at the bottom.
    EXPECT_LT(mismatches(shown, wanted, h - 40, h), s.size.width() * 40 / 100)
        << "the bottom of the window is not painted";

    // A drawn rail row: the one of another scene each round.
    const std::size_t scene = std::size_t(3 + 2 * round);
    const auto row = text_box(gl.drawn(), "POST OFFICE " + std::to_string(scene + 1));
    ASSERT_TRUE(row) << "rail row of scene " << scene + 1 << " not drawn";
    const toolkit::Point row_at = row->center();
    gl.click(row_at);
    sw.click(row_at);
    EXPECT_EQ(gl.app().active_scene(), scene);
    Picture before = shown;
    shown = gl.frame();
    // The row shows itself chosen where it was drawn, and the window is the software one's.
    EXPECT_GT(changed(before, shown, {row->x, row->y - 12, row->width, row->height + 24}), 0)
        << "nothing changed on the clicked row";
    wanted = sw.frame();
    EXPECT_LT(mismatches(shown, wanted, 0, h), pixels / 500) << "the frames differ after the click";

    // A drawn line of a page: the caret goes to the line under the pointer, and is drawn there.
    const auto card = card_in_sight(gl.drawn(), gl.app());
    ASSERT_TRUE(card && card->height > 200) << "no page in the window";
    const float z = gl.app().shown_zoom() * page_geometry::kPxPerPt;
    // Inside every kind of line (action, speech, cue, heading), in the middle of the page's
    // part in sight, a line lower each round.
    const toolkit::Point line_at{card->x + 290 * z,
                                 card->y + card->height / 2 + float(round) * 12 * z};
    before = shown;
    gl.click(line_at);
    sw.click(line_at);
    const auto& focus = gl.app().editor.selection.focus;
    const auto caret = gl.app().document.caret(focus.block, focus.offset);
    ASSERT_TRUE(caret);
    EXPECT_NEAR(card->x + caret->x * z, line_at.x, 12) << "the caret went elsewhere on the line";
    // The caret is drawn at the click, on its line or, between two paragraphs, the nearest one.
    const float line = (caret->bottom - caret->top) * z;
    shown = gl.frame();
    EXPECT_GT(changed(before, shown, {line_at.x - 12, line_at.y - 1.5f * line, 24, 3 * line}), 0)
        << "the caret is not drawn at the clicked line";
    wanted = sw.frame();
    EXPECT_LT(mismatches(shown, wanted, 0, h), pixels / 500) << "the frames differ after the click";
    ++round;
  }
}

}  // namespace
}  // namespace vorlan
