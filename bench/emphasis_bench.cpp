// One paragraph holding many emphasis marks, written by the Fountain and
// Final Draft writers and cut into runs: time per mark should stay level
// from 8,000 to 32,000 marks.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;

// `marks` words of "word " with a mark over every word, the styles cycling,
// so that neighbouring runs differ.
vorlan_core::script::Script marked_paragraph(std::size_t marks) {
  std::string text;
  Marks list;
  for (std::size_t i = 0; i < marks; ++i) {
    const std::size_t start = text.size();
    text += "word ";
    const Emphasis style{i % 3 == 0, i % 3 == 1, i % 2 == 0};
    list.push_back(Mark{{start, start + 4}, style});
  }
  vorlan_core::script::Script script;
  auto block = vorlan_core::script::Block::make(vorlan_core::element::ElementKind::Action, text);
  block.marks = std::move(list);
  script.blocks.push_back(std::move(block));
  return script;
}

void BM_EmphasisRuns(benchmark::State& state) {
  const auto script = marked_paragraph(static_cast<std::size_t>(state.range(0)));
  const auto& block = script.blocks[0];
  for (auto _ : state) {
    auto runs = vorlan_core::emphasis::runs(block.text.size(), block.marks);
    benchmark::DoNotOptimize(runs.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmphasisRuns)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

void write_with(benchmark::State& state, std::string (*write)(const vorlan_core::script::Script&)) {
  const auto script = marked_paragraph(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::string text = write(script);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EmphasisFountainWrite(benchmark::State& state) {
  write_with(state, vorlan_formats::fountain::write);
}
BENCHMARK(BM_EmphasisFountainWrite)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_EmphasisFdxWrite(benchmark::State& state) {
  write_with(state, vorlan_formats::fdx::write);
}
BENCHMARK(BM_EmphasisFdxWrite)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
