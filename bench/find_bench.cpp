// Find runs on every keystroke in the find bar, over every episode of a
// serial; completion and the scene moves run after edits. All over a
// feature-length script (3,000 paragraphs, a few of them Urdu).
#include "support/feature_script.hpp"

#include <vorlan_editor/complete.hpp>
#include <vorlan_editor/editor.hpp>
#include <vorlan_editor/find.hpp>

#include <benchmark/benchmark.h>

namespace {

namespace find = vorlan_editor::find;
using vorlan_core::script::Script;

const Script& script() {
  static const Script s = vorlan_bench::feature_script(3000);
  return s;
}

void BM_FindAscii(benchmark::State& state) {
  const find::FindOptions options{state.range(0) != 0, false, find::FindScope::All};
  std::size_t found = 0;
  for (auto _ : state) found = find::find_all(script(), "the", options).size();
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAscii)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The general path: every block folded character by character.
void BM_FindUrdu(benchmark::State& state) {
  const find::FindOptions options{true, false, find::FindScope::All};
  std::size_t found = 0;
  for (auto _ : state) found = find::find_all(script(), "نہیں", options).size();
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindUrdu)->Unit(benchmark::kMicrosecond);

void BM_FindNonAsciiQueryInEnglish(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(find::find_all(script(), "Café", {}));
}
BENCHMARK(BM_FindNonAsciiQueryInEnglish)->Unit(benchmark::kMicrosecond);

void BM_CompletePlace(benchmark::State& state) {
  Script s = script();
  s.blocks.push_back(
      vorlan_core::script::Block::make(vorlan_core::element::ElementKind::SceneHeading, "INT. HO"));
  const std::size_t last = s.blocks.size() - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vorlan_editor::complete::complete(s, last, s.blocks[last].text.size()));
  }
}
BENCHMARK(BM_CompletePlace)->Unit(benchmark::kMicrosecond);

// A scene from the middle to the end and back: two steps of a few dozen
// blocks each through the replace operation.
void BM_MoveSceneToTheEnd(benchmark::State& state) {
  vorlan_editor::Editor editor(script());
  const std::size_t n = editor.scene_ranges().size();
  for (auto _ : state) {
    editor.move_scene_to(n / 2, n);
    editor.move_scene_to(n - 1, n / 2);
  }
}
BENCHMARK(BM_MoveSceneToTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
