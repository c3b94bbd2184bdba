// The full-window screens of a long script through the window's runtime, painting in software: the
// every-episode overview of 3 episodes of 300 scenes and of 20 of 60, the report at 900 and 1,600
// scenes, and the comparison with half of 900 scenes rewritten. A frame is a wheel turn over the
// screen (down, then back up), handled by the runtime (the overview's scroll report through
// App::update) and the window drawn. Each reports its frame and the process's resident memory.
#include <benchmark/benchmark.h>

#include <vorlan_store/image.hpp>

#include "compare/compare.hpp"
#include "serial/serial.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"

namespace {

using vorlan_bench::AppWindow;

void wheel_frames(benchmark::State& state, AppWindow& window) {
  const toolkit::Point over{800, 500};
  window.runtime().inject(toolkit::event::PointerMoved{over});
  window.settle();
  float turn = -3;
  for (auto _ : state) {
    window.runtime().inject(
        toolkit::event::WheelScrolled{toolkit::event::WheelScrolled::Unit::Lines, {0, turn}, over});
    window.settle();
    turn = -turn;
  }
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
  state.counters["frames"] = double(window.frames());
}

// The overview of `episodes` episodes of `scenes` scenes each, the open one the first.
void BM_OverviewFrame(benchmark::State& state) {
  const auto episodes = std::size_t(state.range(0)), scenes = std::size_t(state.range(1));
  AppWindow window([&](vorlan::App& app) {
    app.set_document(vorlan_bench::short_scenes(scenes), std::nullopt, std::nullopt);
    vorlan::serial::Episodes list;
    for (std::size_t e = 1; e < episodes; ++e) {
      auto bytes = vorlan_store::episode_bytes(vorlan_bench::short_scenes(scenes));
      if (!bytes) std::abort();
      list.after.push_back(
          vorlan_store::StoredEpisode::make(std::int64_t(e + 1), std::move(*bytes)));
    }
    app.serial = std::move(list);
    (void)app.update(vorlan::Message::toggle_board());
    (void)app.update(vorlan::Message::set_board_scope(true));
  });
  wheel_frames(state, window);
}
BENCHMARK(BM_OverviewFrame)->Args({3, 300})->Args({20, 60})->Unit(benchmark::kMillisecond);

void BM_ReportFrame(benchmark::State& state) {
  AppWindow window([&](vorlan::App& app) {
    app.set_document(vorlan_bench::short_scenes(std::size_t(state.range(0))), std::nullopt,
                     std::nullopt);
    (void)app.update(vorlan::Message::toggle_report());
  });
  wheel_frames(state, window);
}
BENCHMARK(BM_ReportFrame)->Arg(900)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_CompareFrame(benchmark::State& state) {
  AppWindow window([&](vorlan::App& app) {
    auto script = vorlan_bench::short_scenes(std::size_t(state.range(0)));
    auto old = script;
    // Half the script rewritten: every other action and speech worded otherwise.
    for (std::size_t i = 0; i < old.blocks.size(); ++i)
      if (i % 4 == 1 || (i % 8 == 3)) old.blocks[i].text += " Or so it was, once.";
    app.set_document(std::move(script), std::nullopt, std::nullopt);
    app.compare =
        vorlan::compare::Compare::make(1, "Draft", 0, std::move(old), app.editor.script.blocks);
  });
  wheel_frames(state, window);
}
BENCHMARK(BM_CompareFrame)->Arg(900)->Unit(benchmark::kMillisecond);

}  // namespace
