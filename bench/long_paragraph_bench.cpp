// Typesetting one very long paragraph, each at two sizes, so that the time
// per byte shows whether it grows with the length: a speech of many short
// lines after its cue, a long Urdu speech, and one long word.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;
using vorlan_layout::typeset::Typesetter;

// Built on the first call and then shared by every benchmark here. `typeset` calls it before its
// timed loop, so loading the fonts is not counted.
Typesetter& typesetter() {
  static Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
      vorlan_layout::fonts::FontSet{});
  return instance;
}

void typeset(benchmark::State& state, const Script& script) {
  Typesetter& t = typesetter();
  std::size_t pages = 0;
  for (auto _ : state) {
    // The same script is set on each pass by the shared typesetter, so whatever the cache kept
    // from the last pass would make this one cheaper.
    t.cache.clear();
    auto doc = t.typeset(script);
    pages = doc.pages.size();
    // `doc` dies at the end of each pass, so freeing it is timed along with the layout.
    benchmark::DoNotOptimize(doc);
  }
  // Counts the text of all blocks, cue included: 16 KiB of short lines gives 16384 + 4 for "MARA".
  std::size_t bytes = 0;
  for (const auto& block : script.blocks) bytes += block.text.size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["pages"] = static_cast<double>(pages);
}

Script speech(std::string text) {
  Script script;
  script.blocks.push_back(Block::make(ElementKind::Character, "MARA"));
  script.blocks.push_back(Block::make(ElementKind::Dialogue, std::move(text)));
  return script;
}

// Repeats `piece` up to `bytes`.
std::string repeated(std::string_view piece, std::size_t bytes) {
  // Only whole pieces are added, so no UTF-8 character is cut and the result may fall short of
  // `bytes`. `piece` must not be empty, or the loop never ends.
  std::string out;
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

void BM_SpeechOfShortLines(benchmark::State& state) {
  const Script script = speech(repeated("a\n", static_cast<std::size_t>(state.range(0))));
  typeset(state, script);
}
// Four times the text: linear work takes about four times as long, quadratic about sixteen.
BENCHMARK(BM_SpeechOfShortLines)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

void BM_LongUrduSpeech(benchmark::State& state) {
  // The argument counts UTF-8 bytes, not letters, and an Urdu letter takes two.
  Script script = speech(repeated("کیا حال ہے؟ میں تو کب سے تمہارا انتظار کر رہا تھا۔ ",
                                  static_cast<std::size_t>(state.range(0))));
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  typeset(state, script);
}
BENCHMARK(BM_LongUrduSpeech)->Arg(32 << 10)->Arg(128 << 10)->Unit(benchmark::kMillisecond);

void BM_OneLongWord(benchmark::State& state) {
  Script script;
  // With no space anywhere, the text offers no break between words.
  script.blocks.push_back(
      Block::make(ElementKind::Action, std::string(static_cast<std::size_t>(state.range(0)), 'x')));
  typeset(state, script);
}
BENCHMARK(BM_OneLongWord)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
