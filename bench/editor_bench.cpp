// One keystroke in the middle of a feature-length script (3,000 paragraphs),
// through the editor's replace operation with its undo record. The cost must
// not grow with the script: the 30,000-paragraph run shows it stays flat.
#include "support/feature_script.hpp"
#include "support/resident.hpp"

#include <vorlan_editor/editor.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using vorlan_editor::Editor;

// An editor over the feature script with its caret inside the middle block.
// The clock steps 2 s a keystroke, so that every keystroke is a history entry
// of its own (the dearer case: merged typing drops its record).
struct Typing {
  Editor editor;
  std::size_t middle;
  vorlan_core::script::Block original;
  std::shared_ptr<vorlan_editor::history::Instant> now =
      std::make_shared<vorlan_editor::history::Instant>();

  explicit Typing(std::size_t blocks, bool merge)
      : editor(vorlan_bench::feature_script(blocks)), middle(editor.script.blocks.size() / 2) {
    while (editor.script.blocks[middle].text.size() < 64) ++middle;
    original = editor.script.blocks[middle];
    editor.clock = [now = now, merge] {
      if (!merge) *now += std::chrono::seconds(2);
      return *now;
    };
    reset();
  }
  // Puts the typed-into block back, so that its text stays paragraph-sized.
  void reset() {
    editor.script.blocks[middle] = original;
    editor.set_focus(middle, original.text.size() / 2, false);
  }
};

void type_in_the_middle(benchmark::State& state, bool merge) {
  Typing t(static_cast<std::size_t>(state.range(0)), merge);
  std::size_t typed = 0;
  for (auto _ : state) {
    t.editor.insert_text("a");
    if (++typed % 256 == 0) {
      state.PauseTiming();
      t.reset();
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(t.editor.revision);
  state.counters["undo_entries"] = static_cast<double>(t.editor.history.undo.size());
}

void BM_TypeOneCharacter(benchmark::State& state) {
  type_in_the_middle(state, false);
}
BENCHMARK(BM_TypeOneCharacter)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_TypeOneCharacterMerged(benchmark::State& state) {
  type_in_the_middle(state, true);
}
BENCHMARK(BM_TypeOneCharacterMerged)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Backspace walks grapheme clusters through ICU before its replace.
void BM_BackspaceOneCharacter(benchmark::State& state) {
  Typing t(3000, false);
  std::size_t erased = 0;
  for (auto _ : state) {
    t.editor.backspace();
    if (++erased % 16 == 0) {
      state.PauseTiming();
      t.reset();
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(t.editor.revision);
}
BENCHMARK(BM_BackspaceOneCharacter)->Unit(benchmark::kMicrosecond);

// Keys typed 2 s apart into the middle of one 3 MB paragraph, each a history entry of its own, as
// many as the history keeps: the time of a key and what the history makes the process hold.
void BM_SpacedKeysInLongParagraph(benchmark::State& state) {
  std::string paragraph;
  while (paragraph.size() < (std::size_t(3) << 20)) paragraph += "the quick brown fox jumps ";
  vorlan_core::script::Script script;
  script.blocks.push_back(vorlan_core::script::Block::make(
      vorlan_core::element::ElementKind::Action, std::move(paragraph)));
  Editor editor(std::move(script));
  auto now = std::make_shared<vorlan_editor::history::Instant>();
  editor.clock = [now] { return *now += std::chrono::seconds(2); };
  editor.set_focus(0, editor.script.blocks[0].text.size() / 2, false);
  const double before = vorlan_bench::status_mb("VmRSS");
  for (auto _ : state) editor.insert_text("a");
  benchmark::DoNotOptimize(editor.revision);
  state.counters["undo_entries"] = static_cast<double>(editor.history.undo.size());
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["history_rss_MB"] = vorlan_bench::status_mb("VmRSS") - before;
}
BENCHMARK(BM_SpacedKeysInLongParagraph)
    ->Iterations(vorlan_editor::history::kMaxUndo)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
