// The start screen and the board: reading 30 recent files into cards off the interface thread,
// what the interface thread then spends on them (receiving the cards and drawing the screen),
// building the board of a 150-scene script, and a frame of the board (the pointer moving over
// its cards, the window built and laid out) at 300, 900 and 3,000 scenes, which should grow no
// faster than the scenes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include <toolkit/ui.hpp>

#include <vorlan_formats/fountain.hpp>
#include <vorlan_store/serial.hpp>

#include "app/app.hpp"
#include "board/board_screen.hpp"
#include "home/home_screen.hpp"
#include "support/app_boot.hpp"
#include "support/feature_script.hpp"

namespace {

namespace fs = std::filesystem;

vorlan::App booted() {
  vorlan::App app = vorlan_bench::booted_app();
  app.window_size = toolkit::Size{1360, 880};
  return app;
}

// 30 recent files of a feature of some 300 paragraphs: half .vorlan documents, half Fountain.
const std::vector<fs::path>& recent_files() {
  static const std::vector<fs::path> files = [] {
    const fs::path dir = fs::temp_directory_path() / "vorlan-home-bench";
    fs::create_directories(dir);
    std::vector<fs::path> out;
    const auto script = vorlan_bench::feature_script(300);
    const std::string fountain = vorlan_formats::fountain::write(script);
    for (int i = 0; i < 30; ++i) {
      const fs::path path =
          dir / ("script-" + std::to_string(i) + (i % 2 ? ".fountain" : ".vorlan"));
      if (i % 2) {
        std::ofstream(path, std::ios::binary) << fountain;
      } else if (!fs::exists(path)) {
        (void)vorlan_store::save_serial(path, script, nullptr);
      }
      out.push_back(path);
    }
    return out;
  }();
  return files;
}

// Wall time of the background task that reads the 30 files into cards.
void BM_LoadThirtyCards(benchmark::State& state) {
  const auto& files = recent_files();
  for (auto _ : state) {
    auto cards =
        std::async(std::launch::async, [&] { return vorlan::home::load_cards(files, {}); });
    benchmark::DoNotOptimize(cards.get());
  }
}
BENCHMARK(BM_LoadThirtyCards)->Unit(benchmark::kMillisecond)->UseRealTime();

// The interface thread's share: starting the task, receiving the cards and drawing the screen
// with their miniatures.
void BM_ThirtyCardsOnTheInterfaceThread(benchmark::State& state) {
  auto app = booted();
  app.recents = recent_files();
  const auto cards = vorlan::home::load_cards(app.recents, {});
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.update(vorlan::Message::toggle_home()));
    benchmark::DoNotOptimize(app.update(vorlan::Message::home_read(cards)));
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
    app.home.reset();
  }
}
BENCHMARK(BM_ThirtyCardsOnTheInterfaceThread)->Unit(benchmark::kMillisecond);

// The board of 150 scenes: its element tree and layout.
void BM_BoardOf150Scenes(benchmark::State& state) {
  auto app = booted();
  auto script = vorlan_bench::feature_script(12000);
  const auto scenes = script.scenes();
  if (scenes.size() > 150) script.blocks.resize(scenes[150].index);
  app.set_document(std::move(script), std::nullopt, std::nullopt);
  (void)app.update(vorlan::Message::toggle_board());
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  for (auto _ : state) {
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
  }
  state.counters["scenes"] = double(app.editor.script.scenes().size());
}
BENCHMARK(BM_BoardOf150Scenes)->Unit(benchmark::kMillisecond);

// One frame of the open board: the pointer enters another card, and the window is built and
// laid out. The caret stands in the middle of the script.
void BM_BoardFrame(benchmark::State& state) {
  const auto scenes = std::size_t(state.range(0));
  auto app = booted();
  app.set_document(vorlan_bench::short_scenes(scenes), std::nullopt, std::nullopt);
  app.editor.set_focus(scenes * 2, 0, false);
  (void)app.update(vorlan::Message::toggle_board());
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize({1360, 880});
  ui.rebuild(app.view());
  (void)ui.layout();
  std::size_t card = 0;
  for (auto _ : state) {
    card = (card + 1) % 8;
    (void)app.update(vorlan::Message::board_hover(card));
    ui.rebuild(app.view());
    benchmark::DoNotOptimize(ui.layout());
  }
  state.SetComplexityN(std::int64_t(scenes));
  state.counters["scenes"] = double(app.editor.script.scenes().size());
}
BENCHMARK(BM_BoardFrame)
    ->Arg(300)
    ->Arg(900)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
