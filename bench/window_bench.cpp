// The whole window's view and its layout with a feature script of some 120 pages open: what
// every handled message costs before painting.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include <toolkit/ui.hpp>

#include "app.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"

namespace {

void BM_ViewAndLayout(benchmark::State& state) {
  vorlan::App app = vorlan_bench::booted_app();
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
