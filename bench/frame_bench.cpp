// What the writer waits for at the keyboard: a key injected into the booted application's window
// (offscreen, painting in software) as the window would deliver it, through the runtime and
// App::update, until the frame is drawn. A feature of some 128 pages, ten different features
// one after the other (some 1,280 pages) and, for a typed character, 135 of them (some 17,000
// pages, as a 20 MB Fountain file holds), with the caret in the middle of the script, in the same
// paragraph of the same feature at every length. Every typed character is taken back by an
// untimed Backspace, so the script stays the same length. The resident memory is read after the
// runs.
//
// Keys come back to back (a warm best case), and at a typist's pace: 50 ms between keys, in which
// the window's event loop runs as it would (the caret blinks, the two-second copy is made, the
// caret place is noted), so caches cool and the background work of typing falls where it falls.
// The document is a Fountain file in a folder of its own, with a preferences file and a recovery
// folder there too, so that the copies and the remembered place are written as for a writer.
//
// The first key after a long script opens as the program starts is timed on the path the program
// takes: the window shows the script's first pages and lays the rest out while idle.
//
// BM_WritersScript runs on a script the writer names in VORLAN_BENCH_SCRIPT (any file the program
// opens, copied first into a folder of the bench's own, so the named file is never written),
// opened as the program opens it from its command line: the first key typed into its middle,
// counted on its own, then typed characters; without it the case is skipped with a note.
//
// The steps of one keystroke on their own follow: the editor's insert, the retypeset that keeps
// the previous layout, the band lists of every page and the table of scene positions, and those
// two followed after a typed character from the pages placed again.
#include <benchmark/benchmark.h>

#include <time.h>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vorlan_formats/fountain.hpp>

#include "app/app.hpp"
#include "page/aftermath.hpp"
#include "page/page_follow.hpp"
#include "page/page_lines.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"
#include "support/writer_folder.hpp"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VORLAN_BENCH_CALLGRIND 1
#endif

namespace {

using vorlan::App;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFeatureBlocks = 2250;  // some 128 pages
// Features in a script of some 17,000 pages, what a 20 MB Fountain file holds.
constexpr std::int64_t kLongCopies = 135;

// The longer scripts hold, in their middle, the very feature of the short one, and each feature
// begins a page: the key is typed into the same paragraph, on the same page, at every length, so
// that only the script around it grows.
vorlan_core::script::Script script_of(std::size_t copies) {
  if (copies == 1) return vorlan_bench::feature_script(kFeatureBlocks);
  auto script = vorlan_bench::season_script(copies, kFeatureBlocks);
  auto& blocks = script.blocks;
  const auto copy = [&](std::size_t k) {
    return blocks.begin() + std::ptrdiff_t(k * kFeatureBlocks);
  };
  std::swap_ranges(copy(0), copy(1), copy(copies / 2));
  for (std::size_t k = 1; k < copies; ++k) blocks[k * kFeatureBlocks].page_break_before = true;
  return script;
}

// The window over `copies` features, the caret in a long line in the middle and in view.
struct Writing {
  std::unique_ptr<vorlan_bench::AppWindow> window;
  std::size_t block = 0;

  explicit Writing(std::size_t copies) {
    const auto folder = vorlan_bench::scratch_folder("vorlan-frame-bench");
    window = std::make_unique<vorlan_bench::AppWindow>([&](App& app) {
      vorlan_bench::write_in(app, folder);
      app.set_document(script_of(copies), std::nullopt, folder / "feature.fountain");
      app.close_overlays();
      app.new_script_open = false;
      const auto& blocks = app.editor.script.blocks;
      block = copies / 2 * kFeatureBlocks + kFeatureBlocks / 2;
      while (block + 1 < blocks.size() && blocks[block].text.size() < 64) ++block;
      app.editor.set_focus(block, blocks[block].text.size() / 2, false);
    });
    // A caret move brings the caret's page into view, as the writer would see it.
    window->key(vorlan_bench::named(toolkit::NamedKey::ArrowRight));
  }
  App& app() { return window->app(); }
};

// The windows are made once and never destroyed: a window torn down at exit, after the
// statics Qt made while it was built, crashes in Qt's teardown.
Writing& writing(std::size_t copies) {
  static Writing* one = nullptr;
  static Writing* ten = nullptr;
  static Writing* long_one = nullptr;  // some 20 MB of Fountain text, as a very long import
  Writing*& slot = copies == 1 ? one : copies == 10 ? ten : long_one;
  if (!slot) slot = std::make_unique<Writing>(copies).release();
  return *slot;
}

// The window's event loop left to run for the pause between two keys of a typist.
void pause_between_keys() {
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
}

// CPU seconds of the calling thread, or of the whole process.
double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One key injected and its frame drawn, in a function of its own that a profiler can be told
// to count alone. Under callgrind (--toggle-collect=*timed_key*) each key's count is written on
// its own, so that a key that a timer's message happened to follow can be told from the others.
[[gnu::noinline]] void timed_key(Writing& w, const toolkit::event::KeyPressed& press) {
  w.window->key(press);
#ifdef VORLAN_BENCH_CALLGRIND
  CALLGRIND_DUMP_STATS_AT("timed key");
#endif
}

// The median, the 95th percentile and the slowest of the timed keys, in milliseconds.
void spread(benchmark::State& state, std::vector<double> seconds) {
  if (seconds.empty()) return;
  std::ranges::sort(seconds);
  const auto at = [&](double q) { return seconds[std::size_t(q * double(seconds.size() - 1))]; };
  state.counters["p50_ms"] = at(0.5) * 1e3;
  state.counters["p95_ms"] = at(0.95) * 1e3;
  state.counters["max_ms"] = seconds.back() * 1e3;
}

// What the timed keys cost in CPU: the median on the interface thread for the key to its frame
// (key_cpu_ms), and what the other threads spent a key, its pauses and untimed keys included
// (others_cpu_ms).
struct CpuSpent {
  std::vector<double> key;
  double others = 0;
  double thread_from = 0, process_from = 0;

  void begin_iteration() {
    thread_from = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    process_from = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
  }
  void end_iteration() {
    const double thread = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_from;
    others += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_from - thread;
  }
  // One key timed: its thread's CPU.
  template <class F>
  void key_of(F&& f) {
    const double from = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    f();
    key.push_back(cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - from);
  }
  void report(benchmark::State& state) {
    if (key.empty()) return;
    std::ranges::sort(key);
    state.counters["key_cpu_ms"] = key[key.size() / 2] * 1e3;
    state.counters["others_cpu_ms"] = others / double(key.size()) * 1e3;
  }
};

void counters(benchmark::State& state, Writing& w, std::size_t frames) {
  state.counters["pages"] = double(w.app().document.pages.size());
  state.counters["frames_per_key"] =
      double(frames) / double(std::max<std::int64_t>(1, state.iterations()));
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}

// paced: 1 for a pause between keys (before the timed key and before the Backspace), 0 for keys
// back to back.
void BM_TypedCharacter(benchmark::State& state) {
  Writing& w = writing(std::size_t(state.range(0)));
  const bool paced = state.range(1) != 0;
  const auto a = vorlan_bench::typed("a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  const std::size_t length = w.app().editor.script.blocks[w.block].text.size();
  for (int i = 0; i < 3; ++i) w.window->key(a), w.window->key(back);  // first-edit caches
  std::size_t frames = 0;
  std::vector<double> times;
  CpuSpent cpu;
  for (auto _ : state) {
    cpu.begin_iteration();
    if (paced) pause_between_keys();
    const std::size_t before = w.window->frames();
    const auto start = Clock::now();
    cpu.key_of([&] { timed_key(w, a); });
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    times.push_back(took);
    frames += w.window->frames() - before;
    if (paced) pause_between_keys();
    w.window->key(back);
    cpu.end_iteration();
  }
  if (w.app().editor.script.blocks[w.block].text.size() != length)
    state.SkipWithError("the keys did not reach the script");
  counters(state, w, frames);
  spread(state, std::move(times));
  cpu.report(state);
}
BENCHMARK(BM_TypedCharacter)
    ->ArgNames({"copies", "paced"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({kLongCopies, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Each paced key takes a tenth of a second of pauses: a fixed count keeps the run short.
BENCHMARK(BM_TypedCharacter)
    ->ArgNames({"copies", "paced"})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({kLongCopies, 1})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first key typed after the script is opened, before any other edit: a window made afresh
// for each run (and never destroyed, as the others), the caret placed and brought into view, then
// one typed character timed to its frame.
void BM_FirstTypedCharacter(benchmark::State& state) {
  const auto copies = std::size_t(state.range(0));
  std::vector<double> times;
  Writing* w = nullptr;
  std::size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w = std::make_unique<Writing>(copies).release();
    const auto revision = w->app().editor.revision;
    const std::size_t before = w->window->frames();
    state.ResumeTiming();
    const auto start = Clock::now();
    w->window->key(vorlan_bench::typed("a"));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    times.push_back(took);
    frames += w->window->frames() - before;
    if (w->app().editor.revision == revision) state.SkipWithError("the key did not reach it");
  }
  if (w) counters(state, *w, frames);
  spread(state, std::move(times));
}
BENCHMARK(BM_FirstTypedCharacter)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The long script's window takes some seconds to lay out and holds most of a gigabyte: two.
BENCHMARK(BM_FirstTypedCharacter)
    ->ArgName("copies")
    ->Arg(kLongCopies)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first messages after a long script opens as the program starts, shown by its first pages
// while the rest is laid out in idle slices: the update check's answer (which comes some tenths
// of a second after the start) and then a typed character, each timed to its frame, the window
// made afresh for each run. `shaped` is the paragraphs the two laid out between them: a few,
// never the rest of the script. Goal: each at most 16 ms.
void BM_FirstKeyAfterLongStart(benchmark::State& state) {
  const auto copies = std::size_t(state.range(0));
  const auto folder = vorlan_bench::scratch_folder("vorlan-first-key-bench");
  const auto file = folder / "feature.fountain";
  {
    std::ofstream out(file, std::ios::binary);
    out << vorlan_formats::fountain::write(script_of(copies));
  }
  std::vector<double> answers, keys;
  double shaped = 0;
  bool partial = true;
  vorlan_bench::AppWindow* w = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    w = std::make_unique<vorlan_bench::AppWindow>(
            [&](App& app) { vorlan_bench::write_in(app, folder); }, std::vector{file}, false)
            .release();
    partial = partial && w->app().layout_rest.has_value();
    const auto before = w->app().typesetter->shaped_count;
    const auto revision = w->app().editor.revision;
    state.ResumeTiming();
    auto start = Clock::now();
    w->send(vorlan::Message::update_checked({false, std::unexpected(std::string("offline"))}));
    answers.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    start = Clock::now();
    w->key(vorlan_bench::typed("a"));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    keys.push_back(took);
    state.SetIterationTime(answers.back() + took);
    shaped += double(w->app().typesetter->shaped_count - before);
    if (w->app().editor.revision == revision) state.SkipWithError("the key did not reach it");
  }
  if (!partial) state.SkipWithError("the script was laid out whole before the first frame");
  const auto ms = [](const std::vector<double>& v) {
    return v.empty() ? 0.0 : 1000 * *std::ranges::max_element(v);
  };
  state.counters["answer_ms"] = ms(answers);
  state.counters["key_ms"] = ms(keys);
  state.counters["goal_ms"] = 16;
  state.counters["shaped"] = shaped / double(std::max<std::size_t>(keys.size(), 1));
  state.counters["blocks"] = w ? double(w->app().editor.script.blocks.size()) : 0;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}
BENCHMARK(BM_FirstKeyAfterLongStart)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole script selected: Shift+Up and Shift+Down in turn, each key to its frame, and a
// frame the selection does not change (a message that only draws). A frame builds the selection's
// boxes on the pages it draws and counts the selected words from the blocks' tallies. Goals: a
// frame at most 2 ms and Shift+Up at most 4 ms.
void BM_LongSelection(benchmark::State& state) {
  Writing& w = writing(std::size_t(state.range(0)));
  App& app = w.app();
  const auto& blocks = app.editor.script.blocks;
  const auto shift = [](toolkit::NamedKey key) {
    auto press = vorlan_bench::named(key);
    press.modifiers.shift = true;
    return press;
  };
  app.editor.set_selection(0, 0, blocks.size() - 1, blocks.back().text.size());
  w.window->key(shift(toolkit::NamedKey::ArrowUp));
  w.window->key(shift(toolkit::NamedKey::ArrowDown));
  std::vector<double> keys, frames;
  bool up = true;
  for (auto _ : state) {
    auto start = Clock::now();
    w.window->key(shift(up ? toolkit::NamedKey::ArrowUp : toolkit::NamedKey::ArrowDown));
    keys.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    up = !up;
    start = Clock::now();
    w.window->send(vorlan::Message::caret_blink());
    frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(keys.back());
  }
  if (app.editor.selection.is_collapsed()) state.SkipWithError("the selection was lost");
  std::ranges::sort(frames);
  state.counters["frame_p50_ms"] = frames.empty() ? 0 : frames[frames.size() / 2] * 1e3;
  state.counters["frame_goal_ms"] = 2;
  state.counters["key_goal_ms"] = 4;
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  spread(state, std::move(keys));
  app.editor.set_focus(w.block, blocks[w.block].text.size() / 2, false);
  w.window->key(vorlan_bench::named(toolkit::NamedKey::ArrowRight));
}
BENCHMARK(BM_LongSelection)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Right and left in turn: the caret moves and its page is drawn again, the script unchanged.
void BM_CaretMove(benchmark::State& state) {
  Writing& w = writing(std::size_t(state.range(0)));
  const bool paced = state.range(1) != 0;
  const auto right = vorlan_bench::named(toolkit::NamedKey::ArrowRight);
  const auto left = vorlan_bench::named(toolkit::NamedKey::ArrowLeft);
  bool go_right = true;
  std::size_t frames = 0;
  std::vector<double> times;
  CpuSpent cpu;
  for (auto _ : state) {
    cpu.begin_iteration();
    if (paced) pause_between_keys();
    const std::size_t before = w.window->frames();
    const auto start = Clock::now();
    cpu.key_of([&] { timed_key(w, go_right ? right : left); });
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    times.push_back(took);
    frames += w.window->frames() - before;
    go_right = !go_right;
    cpu.end_iteration();
  }
  counters(state, w, frames);
  spread(state, std::move(times));
  cpu.report(state);
}
BENCHMARK(BM_CaretMove)
    ->ArgNames({"copies", "paced"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({kLongCopies, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretMove)
    ->ArgNames({"copies", "paced"})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({kLongCopies, 1})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The steps, on an application without a window at zoom 1.
struct Steps {
  App app = vorlan_bench::booted_app();
  std::size_t block = 0;
  vorlan_core::script::Block original;
  std::shared_ptr<vorlan_editor::history::Instant> now =
      std::make_shared<vorlan_editor::history::Instant>();

  Steps() {
    app.editor = vorlan_editor::Editor(script_of(1));
    app.editor.clock = [now = now] {
      *now += std::chrono::seconds(2);  // every keystroke a history entry of its own
      return *now;
    };
    app.zoom = 1;
    app.viewport_width = 1200;
    app.viewport_height = 900;
    app.document = app.typesetter->typeset(app.editor.script);
    app.invalidate_pages();
    block = app.editor.script.blocks.size() / 2;
    while (app.editor.script.blocks[block].text.size() < 64) ++block;
    original = app.editor.script.blocks[block];
    reset();
  }
  // Puts the typed-into block back.
  void reset() {
    app.editor.script.blocks[block] = original;
    app.editor.set_focus(block, original.text.size() / 2, false);
    vorlan::editing::relayout(app);
  }
  void every(std::size_t& typed, benchmark::State& state) {
    if (++typed % 200 == 0) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
  }
};

Steps& steps() {
  static Steps* s = std::make_unique<Steps>().release();  // never destroyed, as the windows
  return *s;
}

void BM_StepInsert(benchmark::State& state) {
  auto& s = steps();
  std::size_t typed = 0;
  for (auto _ : state) {
    s.app.editor.insert_text("a");
    s.every(typed, state);
  }
}
BENCHMARK(BM_StepInsert)->Unit(benchmark::kMicrosecond);

void BM_StepInsertAndRetypeset(benchmark::State& state) {
  auto& s = steps();
  std::size_t typed = 0;
  for (auto _ : state) {
    s.app.editor.insert_text("a");
    s.app.document = s.app.typesetter->retypeset(s.app.editor.script, std::move(s.app.document));
    s.every(typed, state);
  }
}
BENCHMARK(BM_StepInsertAndRetypeset)->Unit(benchmark::kMillisecond);

void BM_StepBands(benchmark::State& state) {
  auto& s = steps();
  for (auto _ : state) {
    vorlan::follow_layout(s.app.page_lines, s.app.document, s.app.page_slots);
    benchmark::DoNotOptimize(s.app.page_lines);
  }
}
BENCHMARK(BM_StepBands)->Unit(benchmark::kMicrosecond);

void BM_StepScenePositions(benchmark::State& state) {
  auto& s = steps();
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::editing::scene_positions(s.app));
}
BENCHMARK(BM_StepScenePositions)->Unit(benchmark::kMicrosecond);

// After a typed character and its retypeset (untimed), the band lists (bands:1) or the scene tops
// (bands:0) followed from the pages the retypeset placed again (told:1) or, as by a caller not
// told them, from every page (told:0).
void BM_StepFollow(benchmark::State& state) {
  auto& s = steps();
  const bool bands = state.range(0) != 0;
  const bool told = state.range(1) != 0;
  s.app.mark_pages();
  std::size_t typed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.app.editor.insert_text("a");
    std::optional<vorlan_layout::typeset::PlacedAgain> placed;
    s.app.document = vorlan_layout::typeset::retypeset(*s.app.typesetter, s.app.editor.script,
                                                       std::move(s.app.document),
                                                       s.app.editor.take_touched(), placed);
    if (!told) placed.reset();
    if (bands) {
      vorlan::editing::follow_scene_positions(s.app, placed);
      state.ResumeTiming();
      vorlan::follow_layout(s.app.page_lines, s.app.document, s.app.page_slots, placed);
    } else {
      vorlan::follow_layout(s.app.page_lines, s.app.document, s.app.page_slots, placed);
      state.ResumeTiming();
      vorlan::editing::follow_scene_positions(s.app, placed);
    }
    benchmark::DoNotOptimize(s.app.scene_tops.data());
    s.every(typed, state);
  }
}
BENCHMARK(BM_StepFollow)
    ->ArgNames({"bands", "told"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// The writer's own script, opened from the command line in a window of its own (never destroyed,
// as the others): the first key typed into a long line in its middle, to its frame, then typed
// characters each taken back by an untimed Backspace.
void BM_WritersScript(benchmark::State& state, std::filesystem::path named) {
  const auto folder = vorlan_bench::scratch_folder("vorlan-writers-script");
  const auto file = folder / named.filename();
  std::error_code copied;
  std::filesystem::copy_file(named, file, copied);
  if (copied) return state.SkipWithError(("could not copy " + named.string()).c_str());
  auto* window = std::make_unique<vorlan_bench::AppWindow>(
                     [&](App& app) { vorlan_bench::write_in(app, folder); }, std::vector{file})
                     .release();
  App& app = window->app();
  const auto& blocks = app.editor.script.blocks;
  if (blocks.size() < 2) return state.SkipWithError("the script did not open");
  std::size_t block = blocks.size() / 2;
  while (block + 1 < blocks.size() && blocks[block].text.size() < 64) ++block;
  app.editor.set_focus(block, blocks[block].text.size() / 2, false);
  window->key(vorlan_bench::named(toolkit::NamedKey::ArrowRight));
  const auto a = vorlan_bench::typed("a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  const auto revision = app.editor.revision;
  auto start = Clock::now();
  window->key(a);
  const double first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (app.editor.revision == revision) return state.SkipWithError("the key did not reach it");
  window->key(back);
  std::vector<double> times;
  for (auto _ : state) {
    start = Clock::now();
    window->key(a);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    times.push_back(took);
    window->key(back);
  }
  state.counters["first_key_ms"] = first;
  state.counters["blocks"] = double(blocks.size());
  state.counters["pages"] = double(app.document.pages.size());
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
  spread(state, std::move(times));
}

[[maybe_unused]] const bool writers_script_registered = [] {
  const char* named = std::getenv("VORLAN_BENCH_SCRIPT");
  auto* b = benchmark::RegisterBenchmark(
      "BM_WritersScript",
      [path = std::filesystem::path(named ? named : "")](benchmark::State& state) {
        if (path.empty()) return state.SkipWithError("VORLAN_BENCH_SCRIPT names no script");
        BM_WritersScript(state, path);
      });
  b->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
