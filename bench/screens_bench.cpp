// The full-window screens of a long script through the window's runtime, painting in software: the
// every-episode overview of 3 episodes of 300 scenes and of 20 of 60, the report at 900 and 1,600
// scenes, and the comparison with half of 900 scenes rewritten. A frame is a wheel turn over the
// screen (down, then back up), handled by the runtime (the overview's scroll report through
// App::update) and the window drawn. Each reports its frames' mean, median and slowest and the
// process's resident memory.
//
// A screen's first frame (the report, the comparison and the board at 190 and 1,900 scenes, none
// of its rows measured before) and the frames of a drag of the window's edge over it, each a
// width of its own, with the goals they are held to.
//
// Then the keys of the fields over a feature of some 128 pages: a letter typed into the command
// bar (and over ten features), and into the find field once 100 KB were pasted there (and the paste
// itself), each from the key to the drawn frame and taken back by an untimed Backspace, with the
// window pixels a key's frame painted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <vorlan_store/image.hpp>

#include "compare/compare.hpp"
#include "serial/serial.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"

namespace {

using vorlan_bench::AppWindow;
using Clock = std::chrono::steady_clock;

// The median and the slowest of the timed frames or keys, in milliseconds.
void spread(benchmark::State& state, std::vector<double> seconds) {
  if (seconds.empty()) return;
  std::ranges::sort(seconds);
  state.counters["p50_ms"] = seconds[(seconds.size() - 1) / 2] * 1e3;
  state.counters["max_ms"] = seconds.back() * 1e3;
}

// Each frame timed on its own as well: the counters give the median frame and the slowest.
void wheel_frames(benchmark::State& state, AppWindow& window) {
  const toolkit::Point over{800, 500};
  window.runtime().inject(toolkit::event::PointerMoved{over});
  window.settle();
  float turn = -3;
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = Clock::now();
    window.runtime().inject(
        toolkit::event::WheelScrolled{toolkit::event::WheelScrolled::Unit::Lines, {0, turn}, over});
    window.settle();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    turn = -turn;
  }
  spread(state, std::move(seconds));
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
  state.counters["frames"] = double(window.frames());
}

// The overview of `episodes` episodes of `scenes` scenes each, the open one the first.
void BM_OverviewFrame(benchmark::State& state) {
  const auto episodes = std::size_t(state.range(0)), scenes = std::size_t(state.range(1));
  AppWindow window([&](vorlan::App& app) {
    app.set_document(vorlan_bench::short_scenes(scenes), std::nullopt, std::nullopt);
    vorlan::serial::Episodes list;
    for (std::size_t e = 1; e < episodes; ++e) {
      auto bytes = vorlan_store::episode_bytes(vorlan_bench::short_scenes(scenes));
      if (!bytes) std::abort();
      list.after.push_back(
          vorlan_store::StoredEpisode::make(std::int64_t(e + 1), std::move(*bytes)));
    }
    app.serial = std::move(list);
    (void)app.update(vorlan::Message::toggle_board());
    (void)app.update(vorlan::Message::set_board_scope(true));
  });
  wheel_frames(state, window);
}
BENCHMARK(BM_OverviewFrame)->Args({3, 300})->Args({20, 60})->Unit(benchmark::kMillisecond);

void BM_ReportFrame(benchmark::State& state) {
  AppWindow window([&](vorlan::App& app) {
    app.set_document(vorlan_bench::short_scenes(std::size_t(state.range(0))), std::nullopt,
                     std::nullopt);
    (void)app.update(vorlan::Message::toggle_report());
  });
  wheel_frames(state, window);
}
BENCHMARK(BM_ReportFrame)->Arg(900)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_CompareFrame(benchmark::State& state) {
  AppWindow window([&](vorlan::App& app) {
    auto script = vorlan_bench::short_scenes(std::size_t(state.range(0)));
    auto old = script;
    // Half the script rewritten: every other action and speech worded otherwise.
    for (std::size_t i = 0; i < old.blocks.size(); ++i)
      if (i % 4 == 1 || (i % 8 == 3)) old.blocks[i].text += " Or so it was, once.";
    app.set_document(std::move(script), std::nullopt, std::nullopt);
    app.compare =
        vorlan::compare::Compare::make(1, "Draft", 0, std::move(old), app.editor.script.blocks);
  });
  wheel_frames(state, window);
}
BENCHMARK(BM_CompareFrame)->Arg(900)->Unit(benchmark::kMillisecond);

// The report (0), the comparison (1) or the board (2) of a script of `scenes` short scenes, its
// scene headings worded apart by `run` so that no row of it was measured before.
void open_screen(vorlan::App& app, std::int64_t screen, std::size_t scenes, std::size_t run,
                 bool opened) {
  auto script = vorlan_bench::short_scenes(scenes);
  for (auto& block : script.blocks)
    if (block.kind == vorlan_core::element::ElementKind::SceneHeading)
      block.text += " " + std::to_string(run);
  auto old = script;
  for (std::size_t i = 0; i < old.blocks.size(); ++i)
    if (i % 4 == 1 || (i % 8 == 3)) old.blocks[i].text += " Or so it was, once.";
  app.set_document(std::move(script), std::nullopt, std::nullopt);
  app.close_overlays();
  app.new_script_open = false;
  if (!opened) return;
  if (screen == 0) (void)app.update(vorlan::Message::toggle_report());
  if (screen == 1)
    app.compare =
        vorlan::compare::Compare::make(1, "Draft", 0, std::move(old), app.editor.script.blocks);
  if (screen == 2) app.main_view = 0;
}

// A screen's first frame: from the message that opens it (for the comparison, its state set and
// the window drawn) to the frame drawn, a window and a script never measured for each run.
// Goal: at most 16 ms, at any length.
void BM_ScreenOpening(benchmark::State& state) {
  const auto screen = state.range(0);
  const auto scenes = std::size_t(state.range(1));
  std::vector<double> seconds;
  std::size_t run = 1000 * std::size_t(screen + 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto* window = std::make_unique<AppWindow>([&](vorlan::App& app) {
                     open_screen(app, screen, scenes, run++, false);
                   }).release();
    auto old = window->app().editor.script;
    state.ResumeTiming();
    const auto start = Clock::now();
    if (screen == 0) window->send(vorlan::Message::toggle_report());
    if (screen == 2) window->send(vorlan::Message::toggle_board());
    if (screen == 1) {
      for (auto& block : old.blocks) block.text += " Or so.";
      window->app().compare = vorlan::compare::Compare::make(1, "Draft", 0, std::move(old),
                                                             window->app().editor.script.blocks);
      window->send(vorlan::Message::caret_blink());
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(seconds.back());
    // The window is kept (see feature_window), its screen closed so that the rows it had left
    // to measure take no slice of the next run's time.
    state.PauseTiming();
    window->send(screen == 0   ? vorlan::Message::close_report()
                 : screen == 1 ? vorlan::Message::close_compare()
                               : vorlan::Message::toggle_board());
    state.ResumeTiming();
  }
  spread(state, std::move(seconds));
  state.counters["goal_ms"] = 16;
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_ScreenOpening)
    ->ArgNames({"screen", "scenes"})
    ->ArgsProduct({{0, 1, 2}, {190, 1900}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame of a drag of the window's edge over an open screen: each a width of its own, a pixel
// narrower than the last. Goal: at most 8 ms.
void BM_ScreenResizeFrame(benchmark::State& state) {
  const auto screen = state.range(0);
  const auto scenes = std::size_t(state.range(1));
  AppWindow window([&](vorlan::App& app) { open_screen(app, screen, scenes, 1, true); });
  int width = 1360;
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = Clock::now();
    window.resize_to(--width);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(seconds.back());
  }
  spread(state, std::move(seconds));
  state.counters["goal_ms"] = 8;
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_ScreenResizeFrame)
    ->ArgNames({"screen", "scenes"})
    ->ArgsProduct({{0, 1, 2}, {190, 1900}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Made once and never destroyed: a window torn down at exit, after the statics Qt made while it
// was built, crashes in Qt's teardown.
AppWindow& feature_window() {
  static AppWindow* window =
      std::make_unique<AppWindow>([](vorlan::App& app) {
        app.set_document(vorlan_bench::feature_script(2250), std::nullopt, std::nullopt);
        app.close_overlays();
        app.new_script_open = false;
      }).release();
  return *window;
}

// A letter typed into the focused field and taken back, the letter's frame timed.
void letters(benchmark::State& state, AppWindow& window) {
  const auto a = vorlan_bench::typed("a");
  const auto back = vorlan_bench::named(toolkit::NamedKey::Backspace);
  for (int i = 0; i < 3; ++i) window.key(a), window.key(back);  // first-frame caches
  std::vector<double> seconds;
  std::uint64_t painted = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::uint64_t before = window.runtime().pixels_painted();
    window.key(a);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(seconds.back());
    painted += window.runtime().pixels_painted() - before;
    window.key(back);
  }
  const std::size_t keys = seconds.size();
  spread(state, std::move(seconds));
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
  // The window pixels a letter's frame painted.
  if (keys > 0) state.counters["px_painted"] = double(painted) / double(keys);
}

// Ten features one after the other (some 1,900 scenes), made once as the one above.
AppWindow& season_window() {
  static AppWindow* window =
      std::make_unique<AppWindow>([](vorlan::App& app) {
        app.set_document(vorlan_bench::season_script(10, 2250), std::nullopt, std::nullopt);
        app.close_overlays();
        app.new_script_open = false;
      }).release();
  return *window;
}

// Goal: at most 2 ms a letter, at any length.
void BM_LetterInCommandBar(benchmark::State& state) {
  AppWindow& window = state.range(0) == 1 ? feature_window() : season_window();
  window.app().close_overlays();
  window.send(vorlan::Message::open_command_bar());
  window.finish();
  letters(state, window);
  if (!window.app().command_bar) state.SkipWithError("the command bar closed");
  state.counters["goal_ms"] = 2;
  window.app().close_overlays();
  window.finish();
}
BENCHMARK(BM_LetterInCommandBar)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Some 100 KB of the script's own text, on one line as a paste into a one-line field leaves it.
std::string pasted(const vorlan::App& app) {
  std::string out;
  for (const auto& block : app.editor.script.blocks) {
    if (out.size() >= 100'000) break;
    (out += block.text) += ' ';
  }
  return out;
}

void BM_FindPaste(benchmark::State& state) {
  AppWindow& window = feature_window();
  window.app().close_overlays();
  window.send(vorlan::Message::open_find(false));
  window.finish();
  const std::string text = pasted(window.app());
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = Clock::now();
    window.send(vorlan::Message::find_input(text));
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(seconds.back());
    window.send(vorlan::Message::find_input(""));
  }
  spread(state, std::move(seconds));
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
  window.send(vorlan::Message::close_find());
  window.finish();
}
BENCHMARK(BM_FindPaste)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyInFindAfterPaste(benchmark::State& state) {
  AppWindow& window = feature_window();
  window.app().close_overlays();
  window.send(vorlan::Message::open_find(false));
  window.send(vorlan::Message::find_input(pasted(window.app())));
  window.finish();
  const std::size_t before = window.app().find ? window.app().find->query.size() : 0;
  letters(state, window);
  if (!window.app().find || window.app().find->query.size() != before)
    state.SkipWithError("the keys did not reach the find field");
  window.send(vorlan::Message::close_find());
  window.finish();
}
BENCHMARK(BM_KeyInFindAfterPaste)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
