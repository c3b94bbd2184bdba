// Opening and saving a Fountain file runs on the interface thread: a feature
// script (about 150 KB of Fountain) must read and write in a few milliseconds.
#include <vorlan_formats/fountain.hpp>

#include "support/feature_script.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A feature with marks on some lines, so that the emphasis paths run too.
const vorlan_core::script::Script& feature() {
  static const vorlan_core::script::Script script = [] {
    vorlan_core::script::Script s = vorlan_bench::feature_script(2100);
    s.title_page.fields.push_back(vorlan_core::script::TitleField::make("Title", "The Long Rain"));
    s.title_page.fields.push_back(vorlan_core::script::TitleField::make("Author", "M. Writer"));
    for (std::size_t i = 0; i < s.blocks.size(); i += 7) {
      auto& block = s.blocks[i];
      if (block.text.size() > 4) {
        block.marks.push_back({{0, 4}, vorlan_core::emphasis::kItalic});
        block.marks.push_back({{2, block.text.size()}, vorlan_core::emphasis::kBold});
      }
    }
    return s;
  }();
  return script;
}

void BM_FountainRead(benchmark::State& state) {
  const std::string text = vorlan_formats::fountain::write(feature());
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorlan_formats::fountain::parse(text));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
  state.counters["blocks"] = static_cast<double>(feature().blocks.size());
}
BENCHMARK(BM_FountainRead)->Unit(benchmark::kMillisecond);

void BM_FountainWrite(benchmark::State& state) {
  const auto& script = feature();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = vorlan_formats::fountain::write(script);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.counters["file_kb"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_FountainWrite)->Unit(benchmark::kMillisecond);

}  // namespace
