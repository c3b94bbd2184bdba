// Script statistics over a feature-length script (3,000 paragraphs): the
// lists the editor recomputes after every change and the rail shows.
#include "support/feature_script.hpp"

#include <vorlan_core/stats.hpp>

#include <benchmark/benchmark.h>

namespace {

const vorlan_core::script::Script& feature() {
  static const vorlan_core::script::Script script = vorlan_bench::feature_script(3000);
  return script;
}

void BM_Characters(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_core::stats::characters(feature()));
}
BENCHMARK(BM_Characters)->Unit(benchmark::kMicrosecond);

// Cues named in a profile's other names take the slower path of `Script::who`.
void BM_CharactersWithProfiles(benchmark::State& state) {
  vorlan_core::script::Script script = feature();
  script.profiles.push_back({"MAYA", "", {"MAYA J.", "MAYA JONES"}, std::nullopt});
  script.profiles.push_back({"DR. KHAN", "", {"DOCTOR KHAN"}, std::nullopt});
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_core::stats::characters(script));
}
BENCHMARK(BM_CharactersWithProfiles)->Unit(benchmark::kMicrosecond);

void BM_Locations(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_core::stats::locations(feature()));
}
BENCHMARK(BM_Locations)->Unit(benchmark::kMicrosecond);

void BM_Outline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_core::stats::outline(feature()));
}
BENCHMARK(BM_Outline)->Unit(benchmark::kMicrosecond);

void BM_SpeechBlocks(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlan_core::stats::speech_blocks(feature(), "Maya"));
}
BENCHMARK(BM_SpeechBlocks)->Unit(benchmark::kMicrosecond);

void BM_Speeches(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vorlan_core::stats::speeches(feature(), "MAYA"));
}
BENCHMARK(BM_Speeches)->Unit(benchmark::kMicrosecond);

}  // namespace
