// The read-through's ready panel over a feature of some 128 pages: what the panel adds to a frame.
// A frame is a wheel turn over the pages (down, then back up) handled by the window's runtime and
// drawn offscreen in software, once with the panel open and ready to read from the caret, with a
// speech key, voices and a narrator known and a cache folder of voiced lines, and once without it.
// The panel's own cost is the difference; each reports the process's resident memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "readthrough/estimate.hpp"
#include "readthrough/lines.hpp"
#include "readthrough/readthrough.hpp"
#include "support/app_window.hpp"
#include "support/feature_script.hpp"
#include "support/writer_folder.hpp"

namespace {

namespace rt = vorlan::readthrough;
using vorlan_bench::AppWindow;

rt::eleven::Voice voice(std::string id, std::string name) {
  rt::eleven::Voice v;
  v.voice_id = std::move(id);
  v.name = std::move(name);
  v.category = "premade";
  v.gender = "female";
  v.description = "warm";
  return v;
}

// The panel ready to read from a caret partway into a scene, as the read-aloud command leaves it.
void ready_panel(vorlan::App& app) {
  auto& r = app.read_through;
  r.key_state = rt::Key{true, std::string(40, 'k')};
  r.voices = rt::Loaded<std::vector<rt::eleven::Voice>>{
      {voice("narr", "Nadia"), voice("ali", "Asad"), voice("sara", "Sana")}};
  r.narrator = "narr";
  const auto& blocks = app.editor.script.blocks;
  std::size_t block = blocks.size() / 2;
  while (block + 1 < blocks.size() && blocks[block].text.size() < 40) ++block;
  app.editor.set_focus(block, 0, false);
  auto lines = rt::lines::lines(app.editor.script, block, blocks.size());
  rt::Session s;
  s.end = lines.size();
  s.scene_end = std::min<std::size_t>(lines.size(), 12);
  s.lines = std::move(lines);
  s.id = 1;
  r.session = std::move(s);
}

void BM_ReadPanelFrame(benchmark::State& state) {
  const bool panel = state.range(0) != 0;
  const auto folder = vorlan_bench::scratch_folder("vorlan-read-panel-bench");
  AppWindow window([&](vorlan::App& app) {
    vorlan_bench::write_in(app, folder);
    app.set_document(vorlan_bench::feature_script(2250), std::nullopt, folder / "feature.fountain");
    app.close_overlays();
    app.new_script_open = false;
    if (panel) ready_panel(app);
  });
  if (panel && !window.app().read_through.session) state.SkipWithError("the panel was not kept");
  const toolkit::Point over{800, 400};
  window.runtime().inject(toolkit::event::PointerMoved{over});
  window.settle();
  float turn = -3;
  for (auto _ : state) {
    window.runtime().inject(
        toolkit::event::WheelScrolled{toolkit::event::WheelScrolled::Unit::Lines, {0, turn}, over});
    window.settle();
    turn = -turn;
  }
  state.counters["frames"] = double(window.frames());
  // Estimates worked out over the frames rather than taken from the run: two, once.
  if (const auto& s = window.app().read_through.session; s && s->estimates)
    state.counters["estimates"] = double(s->estimates->worked_out);
  state.counters["rss_MB"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_ReadPanelFrame)->ArgName("panel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
