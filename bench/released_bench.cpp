// One shaping on the typesetter's thread right after a long script's paragraphs were let go of on
// a worker, which hands their Pango layouts back to that thread: freed a share a shaping (the
// typesetter as it is), or all of them by that one shaping (argument `all` 1, as the typesetter
// did before, by freeing them first). Argument `paragraphs`: how many were let go of. Timed: the
// shaping alone; under callgrind, `--toggle-collect='*measured_shaping*'` counts its instructions.
#include "support/typesetter.hpp"

#include <vorlan_layout/released.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vorlan_layout::typeset::Alignment;
using vorlan_layout::typeset::Shaped;
using vorlan_layout::typeset::Typesetter;

[[gnu::noinline]] void measured_shaping(Typesetter& typesetter, bool all, std::uint64_t n) {
  if (all) (void)vorlan_layout::typeset::free_released(typesetter, static_cast<std::size_t>(-1));
  benchmark::DoNotOptimize(typesetter.shape_with("She turns the key " + std::to_string(n) + ".", {},
                                                 432, 12, false, Alignment::Start,
                                                 vorlan_layout::typeset::kScriptInk));
}

void BM_ShapingAfterLongScriptLetGo(benchmark::State& state) {
  const bool all = state.range(0) == 1;
  const auto paragraphs = static_cast<std::size_t>(state.range(1));
  auto& typesetter = vorlan_bench::typesetter();
  std::uint64_t n = 0;
  std::size_t waiting = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<const Shaped>> held;
    held.reserve(paragraphs);
    for (std::size_t i = 0; i < paragraphs; ++i)
      held.push_back(std::make_shared<const Shaped>(
          typesetter.shape_with("The lamps go out in hall " + std::to_string(i), {}, 432, 12, false,
                                Alignment::Start, vorlan_layout::typeset::kScriptInk)));
    std::thread([gone = std::move(held)]() mutable { gone.clear(); }).join();
    waiting = vorlan_layout::typeset::released_waiting(typesetter);
    state.ResumeTiming();
    measured_shaping(typesetter, all, n++);
    state.PauseTiming();
    (void)vorlan_layout::typeset::free_released(typesetter, static_cast<std::size_t>(-1));
    state.ResumeTiming();
  }
  state.counters["waiting"] = double(waiting);
}
BENCHMARK(BM_ShapingAfterLongScriptLetGo)
    ->ArgNames({"all", "paragraphs"})
    ->ArgsProduct({{0, 1}, {20000}})
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
