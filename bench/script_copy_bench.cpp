// The script an automatic copy is written from, taken on the interface thread every two seconds
// while the writer types: made whole, or brought up to date from the last one. At 1, 10 and 135
// features (the last about a 20 MB script).
#include "support/feature_script.hpp"

#include <vorlan_core/script_copy.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

vorlan_core::script::Script season(std::size_t features) {
  return vorlan_bench::season_script(features);
}

void BM_CopyWhole(benchmark::State& state) {
  const auto source = season(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto copy = std::make_unique<vorlan_core::script::Script>(source);
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyWhole)->Arg(1)->Arg(10)->Arg(135)->Unit(benchmark::kMillisecond);

// A few letters typed in the middle since the last copy.
void BM_CopyIntoAfterALetter(benchmark::State& state) {
  auto source = season(static_cast<std::size_t>(state.range(0)));
  auto copy = source;
  auto& typed = source.blocks[source.blocks.size() / 2].text;
  for (auto _ : state) {
    typed += "x";
    vorlan_core::script::copy_into(copy, source);
    benchmark::DoNotOptimize(copy.blocks.data());
  }
}
BENCHMARK(BM_CopyIntoAfterALetter)->Arg(1)->Arg(10)->Arg(135)->Unit(benchmark::kMillisecond);

// A paragraph added near the start: the blocks after it move up one.
void BM_CopyIntoAfterANewParagraph(benchmark::State& state) {
  auto source = season(static_cast<std::size_t>(state.range(0)));
  auto copy = source;
  for (auto _ : state) {
    state.PauseTiming();
    source.blocks.insert(
        source.blocks.begin() + 10,
        vorlan_core::script::Block::make(vorlan_core::element::ElementKind::Action, "A new line."));
    state.ResumeTiming();
    vorlan_core::script::copy_into(copy, source);
    benchmark::DoNotOptimize(copy.blocks.data());
  }
}
BENCHMARK(BM_CopyIntoAfterANewParagraph)->Arg(1)->Arg(10)->Arg(135)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
