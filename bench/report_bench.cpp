// The report and the comparison of a feature script of some 120 pages: the data and the rows
// worked out, and the whole screen built and laid out, as every frame while a screen is open.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include <toolkit/ui.hpp>

#include "app/app.hpp"
#include "compare/compare_screen.hpp"
#include "report/report.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"

namespace {

// The app is made on the first call and shared by every benchmark here, so one that opens a screen
// has to close it again, or the next would build its view with that screen still open. It is held
// by pointer and never deleted, so no destructor runs at exit.
vorlan::App& booted() {
  static vorlan::App* app = [] {
    auto* a = new vorlan::App(vorlan_bench::booted_app());
    a->set_document(vorlan_bench::feature_script(3300), std::nullopt, std::nullopt);
    // The same size the screen benchmarks give their `ui`, so the app and the layout agree on the
    // window.
    a->window_size = toolkit::Size{1360, 880};
    return a;
  }();
  return *app;
}

void BM_ReportData(benchmark::State& state) {
  auto& app = booted();
  for (auto _ : state) {
    // Worked out anew each turn, so the time covers both the breakdown and the figures drawn from
    // it.
    const auto data = vorlan::report::breakdown(app);
    benchmark::DoNotOptimize(vorlan::report::figures(app, data));
  }
  state.counters["pages"] = double(app.document.pages.size());
}
BENCHMARK(BM_ReportData)->Unit(benchmark::kMicrosecond);

void BM_ReportScreen(benchmark::State& state) {
  auto& app = booted();
  app.report_open = true;
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  for (auto _ : state) {
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
  }
  app.report_open = false;
}
BENCHMARK(BM_ReportScreen)->Unit(benchmark::kMillisecond);

void BM_BreakdownCsv(benchmark::State& state) {
  auto& app = booted();
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::report::breakdown_csv(app));
}
BENCHMARK(BM_BreakdownCsv)->Unit(benchmark::kMicrosecond);

void BM_CompareRows(benchmark::State& state) {
  auto& app = booted();
  // Here the app's script is the old side and the edited blocks the new; the result is dropped and
  // `app.compare` stays as it was.
  const auto old = app.editor.script;
  const auto edited = vorlan_bench::scattered_edits(old.blocks, 40);
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlan::compare::Compare::make(1, "Draft", 0, old, edited));
}
BENCHMARK(BM_CompareRows)->Unit(benchmark::kMillisecond);

void BM_CompareScreen(benchmark::State& state) {
  auto& app = booted();
  // A copy, so the edits make the old side while the shared app's script stays unchanged as the
  // new one.
  auto old = app.editor.script;
  old.blocks = vorlan_bench::scattered_edits(old.blocks, 40);
  app.compare = vorlan::compare::Compare::make(1, "Draft", 0, old, app.editor.script.blocks);
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  for (auto _ : state) {
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
  }
  // Read before the reset below, which leaves no comparison to count.
  state.counters["rows"] = double(app.compare->items.size());
  app.compare.reset();
}
BENCHMARK(BM_CompareScreen)->Unit(benchmark::kMillisecond);

}  // namespace
