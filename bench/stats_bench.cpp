// Script statistics over a feature-length script (3,000 paragraphs): the
// lists the editor recomputes after every change and the rail shows.
#include "support/feature_script.hpp"

#include <vorlan_core/stats.hpp>
#include <vorlan_editor/editor.hpp>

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

// A letter typed into a speech in the middle of the script, then the word
// count and both lists asked for, as the first view after an edit does:
// from the editor's per-block counts (`kept`), or counted over the whole
// script again.
void counts_after_typing(benchmark::State& state, bool kept) {
  using vorlan_core::element::ElementKind;
  vorlan_editor::Editor editor(vorlan_bench::feature_script(std::size_t(state.range(0))));
  std::size_t line = editor.script.blocks.size() / 2;
  while (editor.script.blocks[line].kind != ElementKind::Dialogue) ++line;
  editor.set_focus(line, editor.script.blocks[line].text.size(), false);
  (void)editor.word_count(), (void)editor.characters(), (void)editor.locations();
  std::size_t typed = 0;
  for (auto _ : state) {
    editor.insert_text(++typed % 6 ? "a" : " ");
    if (kept) {
      benchmark::DoNotOptimize(editor.word_count());
      benchmark::DoNotOptimize(editor.characters());
      benchmark::DoNotOptimize(editor.locations());
    } else {
      benchmark::DoNotOptimize(editor.script.word_count());
      benchmark::DoNotOptimize(vorlan_core::stats::characters(editor.script));
      benchmark::DoNotOptimize(vorlan_core::stats::locations(editor.script));
    }
  }
}

void BM_CountsAfterTyping(benchmark::State& state) {
  counts_after_typing(state, true);
}
BENCHMARK(BM_CountsAfterTyping)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_CountsAfterTypingWholeScript(benchmark::State& state) {
  counts_after_typing(state, false);
}
BENCHMARK(BM_CountsAfterTypingWholeScript)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
