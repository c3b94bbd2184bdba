// The heading test runs on every paragraph while typing, pasting and counting;
// the built-in path must stay allocation-free and well under a microsecond.
#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The set is built on the first call and then shared by the three benchmarks, so their timed loops
// only read strings that already exist.
const std::vector<std::string>& paragraphs() {
  static const std::vector<std::string> texts = {
      "INT. HOUSE - KITCHEN - DAY",
      "He crosses to the window and looks out at the rain for a long moment.",
      "اندرونی۔ گھر - رات",
      "AHMED",
      "وہ اندر آتا ہے اور دروازہ بند کر دیتا ہے۔",
      "EXT. STREET \u2013 NIGHT",
      "(quietly)",
      "INTERIOR HOUSE",
  };
  return texts;
}

void BM_IsSceneHeading(benchmark::State& state) {
  const auto& texts = paragraphs();
  for (auto _ : state) {
    // Nothing else reads the result, so DoNotOptimize keeps the compiler from dropping the call.
    for (const auto& t : texts) benchmark::DoNotOptimize(vorlan_core::heading::is_scene_heading(t));
  }
  // Items are paragraphs, not passes: with eight texts, 1,000 iterations count as 8,000 items. The
  // time per iteration still covers all eight.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_IsSceneHeading);

void BM_IsSceneHeadingOwnWords(benchmark::State& state) {
  vorlan_core::lang::Vocabulary words;
  // Filled before the loop, so setting the words is not timed. "INTERIOR" opens the last paragraph
  // of the set; the Urdu word below occurs in none of them.
  words.set(false, vorlan_core::lang::Keyword::Interior, "INTERIOR");
  words.set(true, vorlan_core::lang::Keyword::Exterior, "باہر");
  const auto& texts = paragraphs();
  for (auto _ : state) {
    for (const auto& t : texts) {
      benchmark::DoNotOptimize(vorlan_core::heading::is_scene_heading_in(t, words));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_IsSceneHeadingOwnWords);

void BM_Parts(benchmark::State& state) {
  const auto& texts = paragraphs();
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(vorlan_core::heading::parts(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_Parts);

}  // namespace
