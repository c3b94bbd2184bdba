// The command bar per keystroke: the two languages' lists built from the state of a script of
// 300 scenes, then filtered and scored for the query typed so far.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/app.hpp"
#include "support/resident.hpp"

namespace {

vorlan_core::script::Script three_hundred_scenes() {
  using vorlan_core::element::ElementKind;
  using vorlan_core::script::Block;
  vorlan_core::script::Script s;
  const char* places[] = {"HOUSE", "STREET", "CAR", "OFFICE", "ROOFTOP", "MARKET"};
  for (int i = 0; i < 300; ++i) {
    s.blocks.push_back(Block::make(ElementKind::SceneHeading,
                                   std::string(i % 2 ? "EXT. " : "INT. ") + places[i % 6] + " " +
                                       std::to_string(i + 1) + (i % 3 ? " - NIGHT" : " - DAY")));
    s.blocks.push_back(Block::make(ElementKind::Action, "Someone waits by the door."));
  }
  return s;
}

vorlan::App& app_with_script() {
  static vorlan::App* app = [] {
    ::unsetenv("VORLAN_QA");
    vorlan::Startup startup;
    startup.fonts_dir = std::filesystem::path(VORLAN_FONTS_DIR);
    auto* a = new vorlan::App(vorlan::App::boot(std::move(startup)).first);
    a->editor = vorlan_editor::Editor(three_hundred_scenes());
    a->retypeset();
    a->recents = {"/tmp/a/One.vorlan", "/tmp/b/Two.fountain", "/tmp/c/Three.fdx"};
    a->command_bar = vorlan::CommandBar{};
    return a;
  }();
  return *app;
}

// Each iteration is one keystroke of "int street night", cycling through its prefixes; the
// empty query (the bar just opened) is its own case.
void BM_FilterPerKeystroke(benchmark::State& state) {
  vorlan::App& app = app_with_script();
  const std::string typed = "int street night";
  std::size_t n = 1;
  std::size_t rows = 0;
  for (auto _ : state) {
    app.command_bar->query = typed.substr(0, n);
    const auto f = app.filtered_commands();
    rows = f.size();
    benchmark::DoNotOptimize(f.order.data());
    n = n == typed.size() ? 1 : n + 1;
  }
  state.counters["entries"] = double(rows);
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_FilterPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_FilterOpened(benchmark::State& state) {
  vorlan::App& app = app_with_script();
  app.command_bar->query.clear();
  for (auto _ : state) benchmark::DoNotOptimize(app.filtered_commands().order.data());
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_FilterOpened)->Unit(benchmark::kMicrosecond);

}  // namespace
