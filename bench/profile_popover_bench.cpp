// The character profile popover of the busiest speaker over scripts of growing length: built,
// laid out and drawn as a frame does it (its cost grows with the script, not with its square);
// and a letter typed into the profile of the busiest speaker of one feature and of twenty
// through the booted window (offscreen, painting in software), from the key to the drawn frame,
// each letter taken back by an untimed Backspace.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include <toolkit/ui.hpp>

#include "app/app.hpp"
#include "support/app_boot.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"

namespace {

using vorlan::App;
using Clock = std::chrono::steady_clock;

std::string busiest(const App& app) {
  const auto characters = app.editor.characters();
  return std::ranges::max_element(
             *characters, [](const auto& a, const auto& b) { return a.speeches < b.speeches; })
      ->name;
}

void BM_ProfilePopover(benchmark::State& state) {
  auto app = vorlan_bench::booted_app();
  app.set_document(vorlan_bench::feature_script(std::size_t(state.range(0))), std::nullopt,
                   std::nullopt);
  app.new_script_open = false;
  (void)app.update(vorlan::Message::open_profile(busiest(app)));
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  const toolkit::Theme theme{};
  ui.rebuild(app.profile_view());  // the rows' heights, measured once
  for (auto _ : state) {
    ui.rebuild(app.profile_view());
    benchmark::DoNotOptimize(ui.render(theme));
  }
  state.counters["speeches"] =
      double(vorlan_core::stats::speeches(app.editor.script, *app.profile).size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProfilePopover)
    ->RangeMultiplier(2)
    ->Range(1050, 8400)
    ->Arg(50400)  // some 1,800 speeches
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Made once and never destroyed: a window torn down at exit, after the statics Qt made while it
// was built, crashes in Qt's teardown.
vorlan_bench::AppWindow& profiling(std::size_t copies) {
  static std::map<std::size_t, vorlan_bench::AppWindow*> made;
  auto& slot = made[copies];
  if (!slot) {
    slot = std::make_unique<vorlan_bench::AppWindow>([&](App& app) {
             app.set_document(copies == 1 ? vorlan_bench::feature_script(2250)
                                          : vorlan_bench::season_script(copies, 2250),
                              std::nullopt, std::nullopt);
             app.close_overlays();
             app.new_script_open = false;
           }).release();
    slot->send(vorlan::Message::open_profile(busiest(slot->app())));
    slot->finish();
  }
  return *slot;
}

void BM_LetterInProfile(benchmark::State& state) {
  auto& w = profiling(std::size_t(state.range(0)));
  const auto a = vorlan_bench::typed("a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  const std::string before = w.app().profile_area.text();
  for (int i = 0; i < 3; ++i) w.key(a), w.key(back);  // first-frame caches
  for (auto _ : state) {
    const auto start = Clock::now();
    w.key(a);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    w.key(back);
  }
  w.key(a);
  if (w.app().profile_area.text() == before)
    state.SkipWithError("the keys did not reach the profile");
  w.key(back);
  state.counters["speeches"] =
      double(vorlan_core::stats::speeches(w.app().editor.script, *w.app().profile).size());
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
// One feature (some 90 speeches for its busiest speaker) and twenty (some 1,860).
BENCHMARK(BM_LetterInProfile)
    ->ArgName("features")
    ->Arg(1)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
