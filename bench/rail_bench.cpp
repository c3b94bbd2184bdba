// The rail of a 300-scene script: building and laying out its element tree as every frame does,
// and one frame of a scene drag (the drag message handled, then the rail built and laid out);
// a frame of the window with the scene strip unfolded over the pages at 300, 900 and 3,000
// scenes, which should grow no faster than the scenes; and what the rail derives from the script
// after a typed letter, over a feature and ten of them: derived whole, and followed from the data
// before over the one block changed.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include <toolkit/ui.hpp>

#include "app/app.hpp"
#include "rail/rail_data.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"

namespace {

vorlan::App booted() {
  vorlan::App app = vorlan_bench::booted_app();
  app.set_document(vorlan_bench::short_scenes(300), std::nullopt, std::nullopt);
  app.new_script_open = false;
  app.rail_tab = 0;
  return app;
}

void BM_RailBuild300Scenes(benchmark::State& state) {
  vorlan::App app = booted();
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({288, 800});
  for (auto _ : state) {
    ui.rebuild(app.rail());
    benchmark::DoNotOptimize(ui.layout());
  }
}
BENCHMARK(BM_RailBuild300Scenes)->Unit(benchmark::kMicrosecond);

void BM_RailDragFrame(benchmark::State& state) {
  vorlan::App app = booted();
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({288, 800});
  app.update(vorlan::Message::rail_press(3));
  app.update(vorlan::Message::rail_drag({20, 100}));
  float y = 110;
  for (auto _ : state) {
    y = y > 700 ? 110 : y + 7;
    app.update(vorlan::Message::rail_drag({20, y}));
    ui.rebuild(app.rail());
    benchmark::DoNotOptimize(ui.layout());
  }
}
BENCHMARK(BM_RailDragFrame)->Unit(benchmark::kMicrosecond);

// The rail hidden and the pointer over the strip: the window built and laid out, the list
// scrolled a little further each frame.
void BM_StripFrame(benchmark::State& state) {
  const auto n = std::size_t(state.range(0));
  vorlan::App app = vorlan_bench::booted_app();
  app.set_document(vorlan_bench::short_scenes(n), std::nullopt, std::nullopt);
  app.new_script_open = false;
  app.rail_shown = false;
  app.window_size = toolkit::Size{1360, 880};
  (void)app.update(vorlan::Message::contents_hover(true));
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  toolkit::Viewport viewport;
  viewport.bounds = {0, 0, 252, 700};
  viewport.content = {252, float(n) * 34};
  for (auto _ : state) {
    viewport.offset.y = viewport.offset.y > 2000 ? 0 : viewport.offset.y + 34;
    (void)app.update(vorlan::Message::contents_scrolled(viewport));
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
  }
  state.SetComplexityN(std::int64_t(n));
}
BENCHMARK(BM_StripFrame)
    ->Arg(300)
    ->Arg(900)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

vorlan::App typed_into(std::size_t copies) {
  vorlan::App app = vorlan_bench::booted_app();
  app.set_document(
      copies == 1 ? vorlan_bench::feature_script(2250) : vorlan_bench::season_script(copies, 2250),
      std::nullopt, std::nullopt);
  app.new_script_open = false;
  const std::size_t block = app.editor.script.blocks.size() / 2;
  app.editor.set_focus(block, 0, false);
  (void)vorlan::kept_rail_data(app);
  return app;
}

void BM_RailDataDerivedWhole(benchmark::State& state) {
  vorlan::App app = typed_into(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::derive_rail_data(app));
  state.counters["scenes"] = double(vorlan::kept_rail_data(app)->scenes.size());
}
BENCHMARK(BM_RailDataDerivedWhole)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);

void BM_RailDataFollowed(benchmark::State& state) {
  vorlan::App app = typed_into(std::size_t(state.range(0)));
  const auto old = vorlan::kept_rail_data(app);
  const std::size_t block = app.editor.selection.focus.block;
  const std::size_t n = app.editor.script.blocks.size();
  const vorlan_layout::typeset::Touched touched{block, n - block - 1};
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::follow_rail_data(*old, app, touched));
  state.counters["scenes"] = double(old->scenes.size());
}
BENCHMARK(BM_RailDataFollowed)->ArgName("copies")->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
