// Typesetting a whole script: a feature-length English screenplay and an
// Urdu drama script from an empty shape cache, and the retypeset after a
// one-word edit in the middle of the feature (what every keystroke costs).
#include "support/feature_script.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// The generator's paragraphs run long: 2,100 of them fill some 120 pages.
constexpr std::size_t kFeatureBlocks = 2100;

using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;
using vorlan_layout::typeset::Typesetter;

Typesetter& typesetter() {
  static Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
      vorlan_layout::fonts::FontSet{});
  return instance;
}

// The feature's structure in Urdu, set in the drama form: Urdu headings,
// cues, speeches and action.
Script urdu_drama() {
  constexpr std::array<std::string_view, 4> kHeadings = {
      "اندرونی۔ گھر - رات", "بیرونی۔ بازار - دن", "اندرونی۔ دفتر - صبح", "بیرونی۔ سڑک - شام"};
  constexpr std::array<std::string_view, 5> kCast = {"احمد", "سارہ", "بلال", "نادیہ", "دادی"};
  constexpr std::array<std::string_view, 6> kLines = {
      "کیا حال ہے؟ میں تو کب سے تمہارا انتظار کر رہا تھا۔",
      "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے باہر بارش ہو رہی ہے۔",
      "مجھے نہیں معلوم، شاید وہ کل واپس آئے گا۔",
      "بس، اب اور نہیں۔ ہمیں یہاں سے فوراً نکلنا ہوگا۔",
      "چلو، دیر ہو رہی ہے۔ سب لوگ انتظار کر رہے ہیں اور ابھی بہت کام باقی ہے۔",
      "گاڑی کا انجن خاموش ہے۔ سڑک پر کوئی نہیں۔ صرف ہوا کی آواز۔"};
  Script script = vorlan_bench::feature_script(kFeatureBlocks, 11);
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  script.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  std::size_t k = 0;
  for (auto& block : script.blocks) {
    ++k;
    block.marks.clear();
    switch (block.kind) {
      case ElementKind::SceneHeading:
        block.text = kHeadings[k % kHeadings.size()];
        break;
      case ElementKind::Character:
        block.text = kCast[(k * 3) % kCast.size()];
        break;
      case ElementKind::Transition:
        block.text = "کٹ";
        break;
      case ElementKind::Parenthetical:
        block.text = "(آہستہ سے)";
        break;
      default:
        block.text = std::string(kLines[k % kLines.size()]) + " " +
                     std::string(kLines[(k * 5) % kLines.size()]);
        break;
    }
  }
  return script;
}

void cold(benchmark::State& state, const Script& script) {
  Typesetter& t = typesetter();
  std::size_t pages = t.typeset(script).pages.size();  // fonts met once, as after start-up
  for (auto _ : state) {
    t.cache.clear();
    auto doc = t.typeset(script);
    pages = doc.pages.size();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["blocks"] = static_cast<double>(script.blocks.size());
}

void BM_TypesetFeatureEnglishCold(benchmark::State& state) {
  static const Script script = vorlan_bench::feature_script(kFeatureBlocks);
  cold(state, script);
}
BENCHMARK(BM_TypesetFeatureEnglishCold)->Unit(benchmark::kMillisecond);

void BM_TypesetUrduDramaCold(benchmark::State& state) {
  static const Script script = urdu_drama();
  cold(state, script);
}
BENCHMARK(BM_TypesetUrduDramaCold)->Unit(benchmark::kMillisecond);

// Each pass follows a one-word edit in a dialogue block in the middle of the
// script, alternating between two versions so that the block is shaped again
// every time, as while typing.
void BM_TypesetFeatureAfterOneWordEdit(benchmark::State& state) {
  Script script = vorlan_bench::feature_script(kFeatureBlocks);
  std::size_t middle = script.blocks.size() / 2;
  while (script.blocks[middle].kind != ElementKind::Dialogue) ++middle;
  const std::string before = script.blocks[middle].text;
  const std::string after = "Really " + before;
  Typesetter& t = typesetter();
  t.cache.clear();
  t.typeset(script);
  const std::uint64_t shaped = t.shaped_count;
  bool edited = false;
  for (auto _ : state) {
    edited = !edited;
    script.blocks[middle].text = edited ? after : before;
    auto doc = t.typeset(script);
    benchmark::DoNotOptimize(doc);
  }
  state.counters["shaped_per_pass"] =
      static_cast<double>(t.shaped_count - shaped) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TypesetFeatureAfterOneWordEdit)->Unit(benchmark::kMillisecond);

}  // namespace
