// Typesetting a whole script: a feature-length English screenplay, ten
// different features one after the other (a season typeset together) and an
// Urdu drama script of varied text, each from an empty shape cache (on the
// typesetter's helper threads, and the feature and the drama on one thread); the
// retypeset after a one-character edit in the middle, through the kept
// layout (what every keystroke costs) and through a pass without it.
#include "support/feature_script.hpp"
#include "support/resident.hpp"
#include "support/typesetter.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_layout/typeset.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace {

// The generator's paragraphs run long: 2,100 of them fill some 120 pages.
constexpr std::size_t kFeatureBlocks = 2100;

using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;
using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Typesetter;

// `copies` features of kFeatureBlocks paragraphs each, made once.
const Script& feature(std::int64_t copies) {
  static std::array<Script, 11> made;
  Script& out = made.at(static_cast<std::size_t>(copies));
  if (out.blocks.empty()) out = vorlan_bench::season_script(copies, kFeatureBlocks);
  return out;
}

constexpr std::array<std::string_view, 64> kUrduWords = {
    "میں",   "تم",   "وہ",    "ہم",  "یہ",   "کیا",   "کب",     "کہاں", "کیوں", "گھر",  "دروازہ",
    "کھڑکی", "بارش", "رات",   "دن",  "صبح",  "شام",   "بازار",  "دفتر", "سڑک",  "گاڑی", "چائے",
    "پانی",  "کتاب", "خط",    "فون", "آواز", "خاموش", "آہستہ",  "جلدی", "ابھی", "کل",   "آج",
    "پھر",   "کبھی", "نہیں",  "ہاں", "بہت",  "تھوڑا", "سب",     "لوگ",  "دوست", "ماں",  "باپ",
    "بھائی", "بہن",  "دل",    "بات", "سچ",   "جھوٹ",  "انتظار", "واپس", "آیا",  "گیا",  "دیکھو",
    "سنو",   "چلو",  "بیٹھو", "ہے",  "تھا",  "ہوگا",  "کر",     "رہا",  "رہی"};
constexpr std::array<std::string_view, 6> kUrduPlaces = {"گھر", "بازار",  "دفتر",
                                                         "سڑک", "ہسپتال", "چھت"};
constexpr std::array<std::string_view, 4> kUrduTimes = {"رات", "دن", "صبح", "شام"};
constexpr std::array<std::string_view, 5> kCast = {"احمد", "سارہ", "بلال", "نادیہ", "دادی"};

// Sentences of random words, each ended by a full stop or a question mark.
std::string urdu_text(std::mt19937& random, std::size_t words) {
  std::string out;
  for (std::size_t k = 0; k < words; ++k) {
    if (k) out += (random() % 9 == 0) ? "، " : " ";
    out += kUrduWords[random() % kUrduWords.size()];
    if (k + 1 == words || random() % 8 == 0) out += random() % 4 == 0 ? "؟" : "۔";
  }
  return out;
}

// The feature's structure in Urdu, set in the drama form: Urdu headings,
// cues, speeches and action, every paragraph of its own words.
Script urdu_drama() {
  Script script = vorlan_bench::feature_script(kFeatureBlocks, 11);
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  script.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  std::mt19937 random(7);
  for (auto& block : script.blocks) {
    block.marks.clear();
    switch (block.kind) {
      case ElementKind::SceneHeading:
        block.text = std::string(random() % 2 ? "اندرونی۔ " : "بیرونی۔ ") +
                     std::string(kUrduPlaces[random() % kUrduPlaces.size()]) + " - " +
                     std::string(kUrduTimes[random() % kUrduTimes.size()]);
        break;
      case ElementKind::Character:
        block.text = kCast[random() % kCast.size()];
        break;
      case ElementKind::Transition:
        block.text = "کٹ";
        break;
      case ElementKind::Parenthetical:
        block.text = "(" + urdu_text(random, 1 + random() % 2) + ")";
        break;
      default:
        block.text = urdu_text(random, 6 + random() % 30);
        break;
    }
  }
  return script;
}

// A pass from an empty cache and no kept layout; emptying them is not timed. `helpers`: the
// typesetter's helper threads (by default as many as the machine gives it).
void cold(benchmark::State& state, const Script& script,
          std::size_t helpers = vorlan_layout::typeset::kAutoHelpers) {
  Typesetter& t = vorlan_bench::typesetter();
  t.helper_threads = helpers;
  std::size_t pages = t.typeset(script).pages.size();  // fonts met once, as after start-up
  for (auto _ : state) {
    state.PauseTiming();
    t.forget();
    state.ResumeTiming();
    auto doc = t.typeset(script);
    pages = doc.pages.size();
    benchmark::DoNotOptimize(doc);
  }
  t.helper_threads = vorlan_layout::typeset::kAutoHelpers;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["blocks"] = static_cast<double>(script.blocks.size());
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}

void BM_TypesetFeatureEnglishCold(benchmark::State& state) {
  cold(state, feature(state.range(0)));
}
BENCHMARK(BM_TypesetFeatureEnglishCold)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("copies")
    ->Unit(benchmark::kMillisecond);

// The feature with two spaces after every full stop, as many writers type.
void BM_TypesetFeatureDoubleSpacedCold(benchmark::State& state) {
  static const Script script = [] {
    Script out = feature(1);
    for (auto& block : out.blocks) {
      for (std::size_t at = block.text.find(". "); at != std::string::npos;
           at = block.text.find(". ", at + 3))
        block.text.insert(at + 1, " ");
      block.marks.clear();
    }
    return out;
  }();
  cold(state, script);
}
BENCHMARK(BM_TypesetFeatureDoubleSpacedCold)->Unit(benchmark::kMillisecond);

void BM_TypesetUrduDramaCold(benchmark::State& state) {
  static const Script script = urdu_drama();
  cold(state, script);
}
BENCHMARK(BM_TypesetUrduDramaCold)->Unit(benchmark::kMillisecond);

// The same two passes on the calling thread alone, beside the others under the same load.
void BM_TypesetFeatureEnglishColdOneThread(benchmark::State& state) {
  cold(state, feature(1), 0);
}
BENCHMARK(BM_TypesetFeatureEnglishColdOneThread)->Unit(benchmark::kMillisecond);

void BM_TypesetUrduDramaColdOneThread(benchmark::State& state) {
  static const Script script = urdu_drama();
  cold(state, script, 0);
}
BENCHMARK(BM_TypesetUrduDramaColdOneThread)->Unit(benchmark::kMillisecond);

// The dialogue block nearest the middle of the script.
std::size_t middle_dialogue(const Script& script) {
  std::size_t middle = script.blocks.size() / 2;
  while (script.blocks[middle].kind != ElementKind::Dialogue) ++middle;
  return middle;
}

// Each pass follows a one-character edit in the middle of a dialogue block in
// the middle of the script, alternating between two versions so that the
// block is shaped again every time, as while typing. `kept`: through the kept
// layout of the document before (the page view's path); otherwise a pass
// that only reuses the shape cache.
void after_one_character(benchmark::State& state, bool kept) {
  Script script = feature(state.range(0));
  const std::size_t middle = middle_dialogue(script);
  const std::string before = script.blocks[middle].text;
  std::string after = before;
  std::size_t at = after.size() / 2;  // on a character boundary: the text may be Urdu
  while (at > 0 && (static_cast<unsigned char>(after[at]) & 0xC0) == 0x80) --at;
  after.insert(at, "x");
  Typesetter& t = vorlan_bench::typesetter();
  t.forget();
  Document doc = t.typeset(script);
  const std::uint64_t shaped = t.shaped_count;
  bool edited = false;
  for (auto _ : state) {
    edited = !edited;
    script.blocks[middle].text = edited ? after : before;
    vorlan_layout::typeset::Touched touched = vorlan_layout::typeset::Touched::none();
    touched.splice(middle, middle + 1, script.blocks.size());
    doc = kept ? t.retypeset(script, std::move(doc), touched) : t.typeset(script);
    benchmark::DoNotOptimize(doc);
  }
  state.counters["shaped_per_pass"] =
      static_cast<double>(t.shaped_count - shaped) / static_cast<double>(state.iterations());
  state.counters["pages"] = static_cast<double>(doc.pages.size());
}

void BM_RetypesetAfterOneCharacter(benchmark::State& state) {
  after_one_character(state, true);
}
BENCHMARK(BM_RetypesetAfterOneCharacter)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("copies")
    ->Unit(benchmark::kMicrosecond);

void BM_TypesetAfterOneCharacterWithoutKeptLayout(benchmark::State& state) {
  after_one_character(state, false);
}
BENCHMARK(BM_TypesetAfterOneCharacterWithoutKeptLayout)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("copies")
    ->Unit(benchmark::kMillisecond);

}  // namespace
