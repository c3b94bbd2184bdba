// The whole window's view and its layout with a feature script of some 120 pages open: what
// every handled message costs before painting.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include <toolkit/ui.hpp>

#include "app.hpp"
#include "support/feature_script.hpp"

namespace {

QApplication& qt() {
  static int argc = 1;
  static char name[] = "window_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

void BM_ViewAndLayout(benchmark::State& state) {
  qt();
  ::unsetenv("VORLAN_QA");
  vorlan::Startup startup;
  startup.fonts_dir = std::filesystem::path(VORLAN_FONTS_DIR);
  auto [app, task] = vorlan::App::boot(std::move(startup));
  app.set_document(vorlan_bench::feature_script(2100), std::nullopt, std::nullopt);
  app.window_size = toolkit::Size{1360, 880};
  app.toast("Saved", std::nullopt, true);
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  for (auto _ : state) {
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
  }
  state.counters["pages"] = static_cast<double>(app.document.pages.size());
}
BENCHMARK(BM_ViewAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
