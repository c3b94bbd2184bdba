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

// The find bar's matches brought up to date after a key typed in the middle of one 3 MB
// paragraph: searched again around the key (arg 1) or over the whole script (arg 0).
void BM_MatchesAfterAKeyInALongParagraph(benchmark::State& state) {
  std::string paragraph;
  while (paragraph.size() < (std::size_t(3) << 20)) paragraph += "the rain on the roof again ";
  Script s;
  s.blocks.push_back(vorlan_core::script::Block::make(vorlan_core::element::ElementKind::Action,
                                                      std::move(paragraph)));
  std::string& text = s.blocks[0].text;
  const std::size_t at = text.size() / 2;
  auto matches = find::find_all(s, "the", {});
  bool typed = false;
  for (auto _ : state) {
    // A letter typed, then taken back: the script alternates between the two texts.
    if (typed) {
      text.erase(at, 1);
    } else {
      text.insert(text.begin() + std::ptrdiff_t(at), 't');
    }
    const find::BlockEdit edit{0, at, typed ? 1u : 0u, typed ? 0u : 1u};
    typed = !typed;
    matches = state.range(0) != 0 ? find::find_after(s, "the", {}, matches, edit)
                                  : find::find_all(s, "the", {});
  }
  state.counters["matches"] = static_cast<double>(matches.size());
}
BENCHMARK(BM_MatchesAfterAKeyInALongParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
