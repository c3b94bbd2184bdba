// One keystroke's whole path in the application on a script of about 120 pages at zoom 1:
// App::update with the key press, through the editor's insert, the layout kept from the last
// pass, the comparison of every page's bands with the previous layout, and the pages in view
// brought up to date. The step benchmarks below split the same path into its parts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app.hpp"
#include "editing/aftermath.hpp"
#include "page_lines.hpp"
#include "support/feature_script.hpp"

namespace {

using vorlan::App;
using vorlan::Message;

struct Path {
  App app;
  std::size_t block = 0;
  vorlan_core::script::Block original;
  std::shared_ptr<vorlan_editor::history::Instant> now =
      std::make_shared<vorlan_editor::history::Instant>();

  Path() {
    vorlan::Startup startup;
    startup.fonts_dir = std::filesystem::path(VORLAN_FONTS_DIR);
    app = App::boot(std::move(startup)).first;
    app.editor = vorlan_editor::Editor(vorlan_bench::season_script(1, 2600));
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
  std::size_t pages() const { return app.document.pages.size(); }
  // Puts the typed-into block back and the view on the caret's page.
  void reset() {
    app.editor.script.blocks[block] = original;
    app.editor.set_focus(block, original.text.size() / 2, false);
    vorlan::editing::relayout(app);
    const auto caret = app.document.caret(block, original.text.size() / 2);
    if (caret)
      app.scroll_y = vorlan::editing::page_geometry(app).y_of(caret->page, caret->top) - 300;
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

Path& path() {
  static Path p;
  return p;
}

Message key_a() {
  return Message::key_pressed({toolkit::Key::of("a"), {}, "a", 'a'});
}

void BM_KeystrokePath(benchmark::State& state) {
  auto& p = path();
  std::size_t typed = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.app.update(key_a()));
    p.every(typed, state);
  }
  state.counters["pages"] = double(p.pages());
}
BENCHMARK(BM_KeystrokePath)->Unit(benchmark::kMillisecond);

// The editor's part: the insert and its undo record.
void BM_StepInsert(benchmark::State& state) {
  auto& p = path();
  std::size_t typed = 0;
  for (auto _ : state) {
    p.app.editor.insert_text("a");
    p.every(typed, state);
  }
}
BENCHMARK(BM_StepInsert)->Unit(benchmark::kMicrosecond);

// The layout's part: the insert and the pass that keeps the previous layout.
void BM_StepInsertAndRetypeset(benchmark::State& state) {
  auto& p = path();
  std::size_t typed = 0;
  for (auto _ : state) {
    p.app.editor.insert_text("a");
    p.app.document = p.app.typesetter->retypeset(p.app.editor.script, std::move(p.app.document));
    p.every(typed, state);
  }
}
BENCHMARK(BM_StepInsertAndRetypeset)->Unit(benchmark::kMillisecond);

// The change detection: every page's band lists built and compared with the previous ones.
void BM_StepBands(benchmark::State& state) {
  auto& p = path();
  for (auto _ : state) {
    vorlan::follow_layout(p.app.page_lines, p.app.document, p.app.page_slots);
    benchmark::DoNotOptimize(p.app.page_lines);
  }
}
BENCHMARK(BM_StepBands)->Unit(benchmark::kMicrosecond);

// The table of scene positions, rebuilt with every layout.
void BM_StepScenePositions(benchmark::State& state) {
  auto& p = path();
  for (auto _ : state) benchmark::DoNotOptimize(vorlan::editing::scene_positions(p.app));
}
BENCHMARK(BM_StepScenePositions)->Unit(benchmark::kMicrosecond);

// The pages in view with one band marked, as after a one-letter edit.
void BM_StepRenderVisible(benchmark::State& state) {
  auto& p = path();
  const auto caret = p.app.document.caret(p.block, 0);
  for (auto _ : state) {
    if (caret && caret->page < p.app.page_slots.size())
      p.app.page_slots[caret->page].dirty[3] = true;
    p.app.render_visible();
  }
}
BENCHMARK(BM_StepRenderVisible)->Unit(benchmark::kMicrosecond);

}  // namespace
