// The page view's frame with a feature script of some 120 pages at zoom 1: after an edit that
// dirtied one band of the page in view (render the band, build the view, lay it out and paint it
// on the raster path), and a whole redraw at a new zoom (every visible page rendered again).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include <toolkit/ui.hpp>

#include "app/app.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"

namespace {

vorlan::App booted() {
  vorlan::App app = vorlan_bench::booted_app();
  app.set_document(vorlan_bench::feature_script(2100), std::nullopt, std::nullopt);
  app.window_size = toolkit::Size{1360, 880};
  app.viewport_width = 1071;
  app.viewport_height = 836;
  app.scroll_y = 20 * app.page_pitch();
  app.set_zoom(1.0f);
  app.invalidate_pages();
  return app;
}

void frame(vorlan::App& app, toolkit::UserInterface& ui, const toolkit::Theme& theme) {
  ui.rebuild(app.view());
  benchmark::DoNotOptimize(ui.render(theme));
}

void BM_OneBandFrame(benchmark::State& state) {
  auto app = booted();
  const toolkit::Theme theme = app.theme();
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  frame(app, ui, theme);
  const std::size_t page = app.current_page();
  const auto before = app.render_counter;
  for (auto _ : state) {
    app.page_slots[page].dirty[3] = true;
    app.render_visible();
    frame(app, ui, theme);
  }
  state.counters["pages"] = double(app.document.pages.size());
  state.counters["bands"] =
      benchmark::Counter(double(app.render_counter - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneBandFrame)->Unit(benchmark::kMillisecond);

void BM_FullRedrawAtNewZoom(benchmark::State& state) {
  auto app = booted();
  const toolkit::Theme theme = app.theme();
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  frame(app, ui, theme);
  bool in = false;
  const auto before = app.render_counter;
  for (auto _ : state) {
    in = !in;
    benchmark::DoNotOptimize(app.set_zoom(in ? 1.1f : 1.0f));
    frame(app, ui, theme);
  }
  state.counters["pages_rendered"] =
      benchmark::Counter(double(app.render_counter - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRedrawAtNewZoom)->Unit(benchmark::kMillisecond);

}  // namespace
