// What the writer waits for at the keyboard: a key injected into the booted application's window
// (offscreen, painting in software) as the window would deliver it, through the runtime and
// App::update, until the frame is drawn. A feature of some 128 pages and ten different features
// one after the other (some 1,280 pages), with the caret in the middle of the script. Every typed
// character is taken back by an untimed Backspace, so the script stays the same length. The
// resident memory is read after the runs.
//
// The steps of one keystroke on their own follow: the editor's insert, the retypeset that keeps
// the previous layout, the band lists of every page and the table of scene positions, and those
// two followed after a typed character from the pages placed again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/app.hpp"
#include "page/aftermath.hpp"
#include "page/page_follow.hpp"
#include "page/page_lines.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"

namespace {

using vorlan::App;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFeatureBlocks = 2250;  // some 128 pages

vorlan_core::script::Script script_of(std::size_t copies) {
  return copies == 1 ? vorlan_bench::feature_script(kFeatureBlocks)
                     : vorlan_bench::season_script(copies, kFeatureBlocks);
}

// The window over `copies` features, the caret in a long line in the middle and in view.
struct Writing {
  std::unique_ptr<vorlan_bench::AppWindow> window;
  std::size_t block = 0;

  explicit Writing(std::size_t copies) {
    window = std::make_unique<vorlan_bench::AppWindow>([&](App& app) {
      app.set_document(script_of(copies), std::nullopt, std::nullopt);
      app.close_overlays();
      app.new_script_open = false;
      const auto& blocks = app.editor.script.blocks;
      block = blocks.size() / 2;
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
  Writing*& slot = copies == 1 ? one : ten;
  if (!slot) slot = std::make_unique<Writing>(copies == 1 ? 1 : 10).release();
  return *slot;
}

void counters(benchmark::State& state, Writing& w, std::size_t frames) {
  state.counters["pages"] = double(w.app().document.pages.size());
  state.counters["frames_per_key"] =
      double(frames) / double(std::max<std::int64_t>(1, state.iterations()));
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
  state.counters["rss_peak_MB"] = vorlan_bench::status_mb("VmHWM");
}

void BM_TypedCharacter(benchmark::State& state) {
  Writing& w = writing(std::size_t(state.range(0)));
  const auto a = vorlan_bench::typed("a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  const std::size_t length = w.app().editor.script.blocks[w.block].text.size();
  for (int i = 0; i < 3; ++i) w.window->key(a), w.window->key(back);  // first-edit caches
  std::size_t frames = 0;
  for (auto _ : state) {
    const std::size_t before = w.window->frames();
    const auto start = Clock::now();
    w.window->key(a);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frames += w.window->frames() - before;
    w.window->key(back);
  }
  if (w.app().editor.script.blocks[w.block].text.size() != length)
    state.SkipWithError("the keys did not reach the script");
  counters(state, w, frames);
}
BENCHMARK(BM_TypedCharacter)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Right and left in turn: the caret moves and its page is drawn again, the script unchanged.
void BM_CaretMove(benchmark::State& state) {
  Writing& w = writing(std::size_t(state.range(0)));
  const auto right = vorlan_bench::named(toolkit::NamedKey::ArrowRight);
  const auto left = vorlan_bench::named(toolkit::NamedKey::ArrowLeft);
  bool go_right = true;
  std::size_t frames = 0;
  for (auto _ : state) {
    const std::size_t before = w.window->frames();
    w.window->key(go_right ? right : left);
    frames += w.window->frames() - before;
    go_right = !go_right;
  }
  counters(state, w, frames);
}
BENCHMARK(BM_CaretMove)->ArgName("copies")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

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

}  // namespace
