// A key in one very long paragraph, as a paste or an odd file makes one: a character typed into
// the middle of a single action paragraph of 25 KiB to 3 MB of English prose, injected into the
// window as it would deliver it, through the runtime and App::update, until the frame is drawn;
// every typed character taken back by an untimed Backspace. Goal: a key at most 4 ms at any
// length. The same for paragraphs Pango sets: Urdu prose in an Urdu script, and English prose
// with Urdu words in it. Then a script of one 3 MB paragraph, English or Urdu, opened into a
// window, to its first frame. Resident memory is read after the runs, and the pages the placing
// measured again for a key, and those whose band lists the view made again from their lines, are
// counted beside the pages there are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vorlan_core/script.hpp>

#include "app/app.hpp"
#include "support/app_window.hpp"
#include "support/writer_folder.hpp"

namespace {

using vorlan::App;
using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using Clock = std::chrono::steady_clock;

// Prose of `bytes`, sentences of varied words so that lines break at varied places.
std::string prose(std::size_t bytes) {
  static constexpr std::string_view kWords[] = {
      "the",    "rain",     "keeps", "falling",  "on",   "Karachi", "while", "Mara",
      "waits,", "counting", "cars",  "that",     "pass", "below",   "her",   "window.",
      "Nobody", "comes",    "back",  "tonight;", "a",    "dog",     "barks", "twice",
      "and",    "then",     "stops", "(as",      "if",   "it",      "knew)", "again."};
  std::string out;
  out.reserve(bytes + 16);
  std::size_t k = 0;
  while (out.size() < bytes) {
    if (!out.empty()) out += ' ';
    out += kWords[(k * 7 + k / 5) % std::size(kWords)];
    ++k;
  }
  return out;
}

// What a long paragraph is written in: English, Urdu, or English with Urdu words; or English
// with curly quotes and hyphened words (curly_prose, below).
enum Kind : int { kEnglish = 0, kUrdu = 1, kMixed = 2, kCurly = 3 };
std::string curly_prose(std::size_t bytes);

// Urdu prose of `bytes`; with `mixed`, English prose with an Urdu word now and then.
std::string urdu_prose(std::size_t bytes, bool mixed) {
  static constexpr std::string_view kUrduWords[] = {
      "بارش",  "مسلسل", "ہو",   "رہی",     "ہے",     "اور",  "مارا",
      "کھڑکی", "کے",    "پاس",  "بیٹھی",   "گاڑیاں", "گنتی", "ہے۔",
      "آج",    "رات",   "کوئی", "واپس",    "نہیں",   "آتا،", "ایک",
      "کتا",   "دو",    "بار",  "بھونکتا", "پھر",    "چپ",   "(جیسے جانتا ہو)",
      "ہو",    "جاتا"};
  if (!mixed) {
    std::string out;
    out.reserve(bytes + 32);
    // Words drawn from a fixed sequence with no period a paragraph shows, so that lines end with
    // varied room to spare, as a writer's do.
    std::uint32_t state = 1;
    while (out.size() < bytes) {
      if (!out.empty()) out += ' ';
      state = state * 1664525u + 1013904223u;
      out += kUrduWords[(state >> 16) % std::size(kUrduWords)];
    }
    return out;
  }
  std::string out = prose(bytes);
  // Every ninth word, from the fifth on, an Urdu one; no brackets, which the English words open
  // and close apart.
  std::string mixed_out;
  mixed_out.reserve(out.size() + out.size() / 8);
  std::size_t word = 0, k = 0;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = std::min(out.find(' ', at), out.size());
    if (word++ % 9 == 4) {
      mixed_out += kUrduWords[(k++ * 5) % std::size(kUrduWords)];
    } else {
      for (std::size_t i = at; i < end; ++i)
        if (out[i] != '(' && out[i] != ')') mixed_out += out[i];
    }
    if (end < out.size()) mixed_out += ' ';
    at = end + 1;
  }
  return mixed_out;
}

vorlan_core::script::Script one_paragraph(std::size_t bytes, Kind kind = kEnglish) {
  vorlan_core::script::Script script;
  if (kind == kUrdu) script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  script.blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. FLAT - NIGHT"));
  script.blocks.push_back(
      Block::make(ElementKind::Action, kind == kEnglish ? prose(bytes)
                                       : kind == kCurly ? curly_prose(bytes)
                                                        : urdu_prose(bytes, kind == kMixed)));
  script.blocks.push_back(Block::make(ElementKind::Character, "MARA"));
  script.blocks.push_back(Block::make(ElementKind::Dialogue, "Still nothing."));
  return script;
}

// A window with one paragraph of `bytes` bytes open, the caret in its middle; never destroyed:
// see frame_bench.
vorlan_bench::AppWindow* window_in_paragraph(std::size_t bytes, Kind kind,
                                             const char* folder_name) {
  const auto folder = vorlan_bench::scratch_folder(folder_name);
  return std::make_unique<vorlan_bench::AppWindow>([&](App& app) {
           vorlan_bench::write_in(app, folder);
           app.set_document(one_paragraph(bytes, kind), std::nullopt, folder / "long.fountain");
           app.close_overlays();
           app.new_script_open = false;
           app.editor.set_focus(1, app.editor.script.blocks[1].text.size() / 2, false);
         })
      .release();
}

void BM_KeyInLongParagraph(benchmark::State& state) {
  const auto bytes = std::size_t(state.range(0)) << 10;
  const auto kind = Kind(state.range(1));
  auto* w = window_in_paragraph(bytes, kind, "vorlan-paragraph-key-bench");
  w->key(vorlan_bench::named(toolkit::NamedKey::ArrowRight));
  const auto a = vorlan_bench::typed(kind == kUrdu ? "ب" : "a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  for (int i = 0; i < 3; ++i) w->key(a), w->key(back);
  const std::size_t length = w->app().editor.script.blocks[1].text.size();
  const std::size_t pages = w->app().document.pages.size();
  const auto& typesetter = *w->app().typesetter;
  std::vector<double> times;
  const auto& page_lines = w->app().page_lines;
  std::uint64_t measured = 0, walked = 0;
  for (auto _ : state) {
    const std::uint64_t before = typesetter.pages_measured;
    const std::uint64_t walked_before = page_lines.pages_walked;
    const auto start = Clock::now();
    w->key(a);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    measured += typesetter.pages_measured - before;
    // The lists made whole again (the count starts over then) count as every page walked.
    walked +=
        page_lines.pages_walked >= walked_before ? page_lines.pages_walked - walked_before : pages;
    state.SetIterationTime(took);
    times.push_back(took);
    w->key(back);
  }
  if (w->app().editor.script.blocks[1].text.size() != length)
    state.SkipWithError("the keys did not reach the paragraph");
  std::ranges::sort(times);
  if (!times.empty()) {
    state.counters["p50_ms"] = times[times.size() / 2] * 1e3;
    state.counters["max_ms"] = times.back() * 1e3;
  }
  state.counters["goal_ms"] = 4;
  // Pages whose lines the placing measured again for a key, of the pages there are.
  if (!times.empty()) state.counters["pages_measured"] = double(measured) / double(times.size());
  // Pages whose band lists the view made again from their lines for a key.
  if (!times.empty()) state.counters["pages_walked"] = double(walked) / double(times.size());
  state.counters["pages"] = double(pages);
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
// Kind 0: English, set without Pango's line breaking; 1: Urdu; 2: English with Urdu words.
BENCHMARK(BM_KeyInLongParagraph)
    ->ArgNames({"KiB", "kind"})
    ->ArgsProduct({{25, 100, 400, 3 << 10}, {kEnglish, kUrdu, kMixed}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Caret moves in the middle of one long paragraph, in turn, each timed from the key to its
// update's end. Keys 0: a character right and left, then a word right and left; 1: the line's
// end and start, a line down and up.
void BM_ArrowInLongParagraph(benchmark::State& state) {
  const auto bytes = std::size_t(state.range(0)) << 10;
  const auto kind = Kind(state.range(1));
  auto* w = window_in_paragraph(bytes, kind, "vorlan-paragraph-arrow-bench");
  std::vector<toolkit::event::KeyPressed> keys;
  if (state.range(2) == 0) {
    for (const bool control : {false, true}) {
      for (const auto key : {toolkit::NamedKey::ArrowRight, toolkit::NamedKey::ArrowLeft}) {
        auto press = vorlan_bench::named(key);
        press.modifiers.control = control;
        keys.push_back(press);
      }
    }
  } else {
    for (const auto key : {toolkit::NamedKey::End, toolkit::NamedKey::Home,
                           toolkit::NamedKey::ArrowDown, toolkit::NamedKey::ArrowUp})
      keys.push_back(vorlan_bench::named(key));
  }
  for (const auto& key : keys) w->key(key);
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = Clock::now();
    w->key(keys[times.size() % keys.size()]);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    times.push_back(took);
  }
  if (w->app().editor.selection.focus.block != 1)
    state.SkipWithError("the caret left the paragraph");
  std::ranges::sort(times);
  if (!times.empty()) {
    state.counters["p50_ms"] = times[times.size() / 2] * 1e3;
    state.counters["max_ms"] = times.back() * 1e3;
  }
  state.counters["goal_ms"] = 4;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_ArrowInLongParagraph)
    ->ArgNames({"KiB", "kind", "keys"})
    ->ArgsProduct({{25, 3 << 10}, {kUrdu, kMixed}, {0, 1}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A script of one 3 MB paragraph opened into a fresh window, laid out whole and drawn, to its
// first frame; then its first key.
void BM_OpenOneLongLine(benchmark::State& state) {
  const auto folder = vorlan_bench::scratch_folder("vorlan-long-line-bench");
  const auto kind = Kind(state.range(1));
  const auto script = one_paragraph(std::size_t(state.range(0)) << 10, kind);
  double key = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto* w = std::make_unique<vorlan_bench::AppWindow>([&](App& app) {
                vorlan_bench::write_in(app, folder);
                app.set_document(script, std::nullopt, folder / "line.fountain");
                app.close_overlays();
                app.new_script_open = false;
                app.editor.set_focus(1, app.editor.script.blocks[1].text.size() / 2, false);
              }).release();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    const auto typed = Clock::now();
    w->key(vorlan_bench::typed(kind == kUrdu ? "ب" : "a"));
    key = std::max(key, std::chrono::duration<double>(Clock::now() - typed).count());
  }
  state.counters["first_key_ms"] = key * 1e3;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}
BENCHMARK(BM_OpenOneLongLine)
    ->ArgNames({"KiB", "kind"})
    ->Args({3 << 10, kEnglish})
    ->Args({3 << 10, kUrdu})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// English prose with curly quotes about every seventh word and a hyphened word about every
// eleventh, as a paste from a word processor brings: set by Pango, with dashes that may hang; no
// brackets, which the quotes would open and close across.
std::string curly_prose(std::size_t bytes) {
  const std::string plain = prose(bytes);
  std::string out;
  out.reserve(plain.size() + plain.size() / 4);
  std::size_t word = 0;
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t end = std::min(plain.find(' ', at), plain.size());
    std::string w;
    for (std::size_t i = at; i < end; ++i)
      if (plain[i] != '(' && plain[i] != ')') w += plain[i];
    if (word % 7 == 3) {
      out += "\u201C";
      out += w;
      out += "\u201D";
    } else if (word % 11 == 5) {
      out += "well-";
      out += w;
    } else {
      out += w;
    }
    ++word;
    if (end < plain.size()) out += ' ';
    at = end + 1;
  }
  return out;
}

// Kind 3: English with curly quotes and hyphened words.
BENCHMARK(BM_KeyInLongParagraph)
    ->ArgNames({"KiB", "kind"})
    ->ArgsProduct({{25, 100, 400}, {kCurly}})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
