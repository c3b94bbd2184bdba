// The memory the window holds after the writer zooms in four times over and pages through a
// feature, then zooms back and pages back to the top: on the OpenGL path (the page pictures as
// textures of the GL driver, Mesa's software one under a virtual display) and on the software
// path, in the same shown window on the same display. Each case reports the resident memory
// before it, once the window is shown, at four times (after paging down), after paging back at
// zoom 1, and once the C library's heap has given its free pages back (what of the figure before
// is only memory freed and kept), and the peak.
// The GL case runs after the software one, so that its figures include what loading the driver
// costs. Needs a display (the Makefile's bench target runs this program under xvfb-run); without
// one every case is skipped with a note.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <malloc.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <toolkit/run.hpp>

#include "app/app.hpp"
#include "support/app_boot.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"
#include "support/resident.hpp"
#include "support/writer_folder.hpp"

namespace {

using vorlan::App;
using vorlan::Message;

bool on_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// The window over a feature, shown, on one painting path.
class ShownWindow {
 public:
  explicit ShownWindow(bool gpu) {
    const auto folder = vorlan_bench::scratch_folder("vorlan-zoom-memory");
    toolkit::Settings settings;
    settings.size = {1360, 880};
    settings.fit_screen = false;
    settings.renderer = gpu ? toolkit::Renderer::Automatic : toolkit::Renderer::Raster;
    const auto before = QApplication::topLevelWidgets();
    program_ = std::make_unique<toolkit::Program<App, Message>>(std::move(settings), [&] {
      App app = vorlan_bench::booted_app();
      vorlan_bench::write_in(app, folder);
      app.set_document(vorlan_bench::feature_script(), std::nullopt, folder / "feature.fountain");
      app.close_overlays();
      app.new_script_open = false;
      return std::pair{std::move(app), vorlan::Task::none()};
    });
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.contains(w)) host_ = w;
    if (host_) host_->show();
    settle(40);
  }
  App& app() { return program_->app(); }

  // The event loop run for `turns` turns of about 5 ms, every frame drawn.
  void settle(int turns = 4) {
    for (int i = 0; i < turns; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (host_) host_->repaint();
    }
    program_->runtime().pump();
  }
  void press(toolkit::NamedKey key, int times) {
    for (int i = 0; i < times; ++i) {
      program_->runtime().inject(vorlan_bench::named(key));
      settle();
    }
  }
  void send(Message m) {
    program_->runtime().post(std::move(m));
    settle();
  }

 private:
  std::unique_ptr<toolkit::Program<App, Message>> program_;
  QWidget* host_ = nullptr;
};

// Argument 1: the OpenGL path; 0: software.
void BM_ZoomInAndPageBack(benchmark::State& state) {
  if (!on_display()) return state.SkipWithError("no display: run under xvfb-run");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  vorlan_bench::qt_app();
  const bool gpu = state.range(0) == 1;
  double before = 0, shown = 0, zoomed = 0, back = 0, trimmed = 0;
  for (auto _ : state) {
    before = vorlan_bench::status_mb("VmRSS");
    // Never destroyed: a window torn down at exit crashes in Qt's teardown.
    auto* window = new ShownWindow(gpu);
    shown = vorlan_bench::status_mb("VmRSS");
    window->send(Message::zoom_by(4.0f));
    window->press(toolkit::NamedKey::PageDown, 40);
    zoomed = vorlan_bench::status_mb("VmRSS");
    window->send(Message::zoom_reset());
    window->press(toolkit::NamedKey::PageUp, 60);
    window->settle(40);
    back = vorlan_bench::status_mb("VmRSS");
    malloc_trim(0);
    trimmed = vorlan_bench::status_mb("VmRSS");
  }
  state.counters["rss_before_MB"] = before;
  state.counters["rss_zoomed_MB"] = zoomed;
  state.counters["rss_shown_MB"] = shown;
  state.counters["rss_trimmed_MB"] = trimmed;
  state.counters["rss_back_MB"] = back;
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  state.counters["goal_MB"] = 400;
}
BENCHMARK(BM_ZoomInAndPageBack)
    ->ArgName("gl")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
