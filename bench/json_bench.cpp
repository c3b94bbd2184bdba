// The application's JSON reader and quoting on service-sized answers, and the preferences record
// that the update loop rebuilds and compares after every message.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/json/json.hpp"
#include "settings/prefs.hpp"

namespace {

// The adjacent raw literals join into one object without line breaks. It holds no backslash, so
// parsing it meets no escapes, unlike answer().
std::string feed() {
  return R"({"version":"1.4.2","published":"2024-06-11",)"
         R"("url":"https://example.org/downloads/vorlan/Vorlan-1.4.2-x86_64.AppImage",)"
         R"("sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",)"
         R"("notes":["Faster typesetting","Urdu spacing fixes","Board drag and drop"]})";
}

// An assistant's answer of about 64 KB: Urdu text with escapes, inside the usual nesting.
std::string answer() {
  std::string text;
  // The size is tested before a whole chunk is added, so the text ends at or a little over 65,536
  // bytes and never in the middle of an escape.
  while (text.size() < 64 * 1024) {
    // The compiler turns the single-backslash escapes into Urdu letters; the doubled ones leave \"
    // and \n in the text for the parser to decode.
    text += "\u0627\u0633 \u0646\u06D2 \u06A9\u06C1\u0627 \\\"\u0622\u0624\\\" \\n";
    text += "INT. HOUSE - NIGHT \\u2014 \\ud83d\\ude00 ";
  }
  // The text goes between the quotes as it is, because it is already escaped; escaping it again
  // would double its backslashes.
  return R"({"candidates":[{"content":{"parts":[{"text":")" + text +
         R"("}],"role":"model"},"finishReason":"STOP"}],"usageMetadata":{"totalTokenCount":2048}})";
}

void BM_JsonParseFeed(benchmark::State& state) {
  const std::string text = feed();
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseFeed);

void BM_JsonParseAnswer(benchmark::State& state) {
  const std::string text = answer();
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseAnswer);

void BM_JsonQuote(benchmark::State& state) {
  // Unlike in answer(), the quotes, newlines and tabs here are real characters, which JSON
  // requires to be escaped.
  std::string text;
  while (text.size() < 16 * 1024) text += "\u0627\u0633 \u0646\u06D2 \"line\"\n\tnext ";
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::json::quote(text));
  // Counts the bytes of the unquoted input, not of the result.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonQuote);

vorlan::prefs::Prefs full_prefs() {
  vorlan::prefs::Prefs prefs;
  for (int i = 0; i < 12; ++i) {
    const std::string path = "/home/writer/Scripts/serial/episode " + std::to_string(i) + ".vorlan";
    // Runs first, since both calls below are handed the recent list it updates.
    vorlan::prefs::remember(prefs.recent, path);
    vorlan::prefs::note_opened(prefs.opened, prefs.recent, path, 1717170000 + i);
    vorlan::prefs::note_place(prefs.places, prefs.recent, {i, path, 40u + i, 12, 0.25f});
  }
  prefs.tried = {"scenes", "characters", "dual dialogue", "board", "versions"};
  prefs.window = vorlan::prefs::WindowSize{1360, 880};
  return prefs;
}

// What the update loop does after every message: build a fresh record and compare it.
void BM_PrefsRebuildAndCompare(benchmark::State& state) {
  // Two separate but identical builds, so no early mismatch cuts the comparison short.
  const vorlan::prefs::Prefs saved = full_prefs();
  const vorlan::prefs::Prefs live = full_prefs();
  for (auto _ : state) {
    // The copy is made inside the loop, so its cost is timed too.
    vorlan::prefs::Prefs fresh = live;
    benchmark::DoNotOptimize(fresh == saved);
  }
}
BENCHMARK(BM_PrefsRebuildAndCompare);

void BM_PrefsWriteAndRead(benchmark::State& state) {
  const vorlan::prefs::Prefs prefs = full_prefs();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vorlan::prefs::parse_text(vorlan::prefs::write_text(prefs), vorlan::i18n::UiLang::English));
  }
}
BENCHMARK(BM_PrefsWriteAndRead);

}  // namespace
