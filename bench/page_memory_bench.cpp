// The memory the page view holds while the writer scrolls a whole script: from the first page to
// the last and back, at zoom 1 and 2, through the scroll reports the window sends. Reports the
// resident memory at the end and the peak (the peak is the process's, so it counts the runs
// before it too) and how many rasters are kept.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"
#include "support/resident.hpp"

namespace {

void scroll_to(vorlan::App& app, float y) {
  toolkit::Viewport vp;
  vp.bounds = {0, 0, app.viewport_width, app.viewport_height};
  vp.content = {app.viewport_width, 32 + app.page_pitch() * float(app.page_slots.size())};
  vp.offset = {0, y};
  benchmark::DoNotOptimize(app.update(vorlan::Message::pages_scrolled(vp)));
}

// `stride` viewports a step: 1 reads every page on the way.
void BM_ScrollThereAndBack(benchmark::State& state, vorlan_core::script::Script (*make)(),
                           float zoom, float stride) {
  auto app = vorlan_bench::booted_app();
  app.set_document(make(), std::nullopt, std::nullopt);
  app.window_size = toolkit::Size{1900, 880};
  app.viewport_width = 1800;  // wide enough for zoom 2 to be shown
  app.viewport_height = 836;
  (void)app.set_zoom(zoom);
  app.invalidate_pages();
  for (auto _ : state) {
    const float end = app.page_pitch() * float(app.page_slots.size());
    const float step = app.viewport_height * stride;
    for (float y = 0; y < end; y += step) scroll_to(app, y);
    for (float y = end; y > 0; y -= step) scroll_to(app, y);
    scroll_to(app, 0);
  }
  std::size_t kept = 0;
  for (const auto& slot : app.page_slots) kept += slot.raster ? 1 : 0;
  state.counters["pages"] = double(app.page_slots.size());
  state.counters["rasters_kept"] = double(kept);
  state.counters["rss_end_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}

vorlan_core::script::Script feature() {
  return vorlan_bench::feature_script(2100);  // some 120 pages
}
vorlan_core::script::Script ten_times() {
  return vorlan_bench::season_script(10, 2100);
}

BENCHMARK_CAPTURE(BM_ScrollThereAndBack, feature_zoom1, feature, 1.0f, 1.0f)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ScrollThereAndBack, feature_zoom2, feature, 2.0f, 1.0f)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
// The long script in longer strides, as a drag of the scroll bar goes (at zoom 2 every page drawn
// would take minutes): four viewports a step at zoom 1, twelve at zoom 2.
BENCHMARK_CAPTURE(BM_ScrollThereAndBack, ten_times_zoom1, ten_times, 1.0f, 4.0f)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ScrollThereAndBack, ten_times_zoom2, ten_times, 2.0f, 12.0f)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
