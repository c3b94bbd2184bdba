// The character profile popover of the busiest speaker, built as a frame builds it, over
// scripts of growing length: its cost grows with the script, not with its square.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/app.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"

namespace {

void BM_ProfilePopover(benchmark::State& state) {
  auto app = vorlan_bench::booted_app();
  app.set_document(vorlan_bench::feature_script(std::size_t(state.range(0))), std::nullopt,
                   std::nullopt);
  const auto characters = app.editor.characters();
  const auto busiest = std::ranges::max_element(
      *characters, [](const auto& a, const auto& b) { return a.speeches < b.speeches; });
  app.profile = busiest->name;
  for (auto _ : state) benchmark::DoNotOptimize(app.profile_view());
  state.counters["speeches"] = double(busiest->speeches);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProfilePopover)
    ->RangeMultiplier(2)
    ->Range(1050, 8400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
