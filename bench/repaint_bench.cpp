// A frame of a shown window (offscreen, painting in software) when one label of a window full of
// them changes: painted where it changed, and painted whole, as every frame was before the
// window compared frames. The message, the view, its layout and the painting are timed, until the
// frame is drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <string>

#include <toolkit/element.hpp>
#include <toolkit/run.hpp>

namespace {

using namespace toolkit;

QApplication& qt() {
  static int argc = 1;
  static char name[] = "repaint_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    load_font(std::string(VORLAN_FONTS_DIR) + "/ui/Figtree-Regular.ttf");
    return a;
  }();
  return *app;
}

struct Next {};

// 250 cells, each a styled box with a label and a shadowed button; one label changes a frame.
struct Cells {
  int frame = 0;
  Task<Next> update(Next) {
    ++frame;
    return Task<Next>::none();
  }
  Element view() const {
    auto cell = [](const Theme& t) {
      return ContainerStyle{{},
                            Background{t.extended.background_weak},
                            Border{t.extended.background_strong, 1, 4},
                            Shadow{{0, 0, 0, 0.2f}, {0, 1}, 3}};
    };
    std::vector<Element> cells;
    for (int i = 0; i < 250; ++i)
      cells.push_back(
          container(row({text("Item " + std::to_string(i == 40 ? frame : i), {.size = 12.0f}),
                         button(text("+", {.size = 12.0f}), {.padding = Padding(2, 6)})},
                        {.spacing = 6, .align_y = Align::Center}),
                    {.padding = Padding(4, 6), .width = Fixed(150), .style = cell}));
    return row(std::move(cells),
               {.spacing = 4, .padding = Padding(8), .width = Fill, .wrap = true});
  }
};

void frames(benchmark::State& state, bool whole) {
  qt();
  Settings settings;
  settings.size = {1280, 800};
  settings.fit_screen = false;
  settings.renderer = Renderer::Raster;
  const auto before = QApplication::topLevelWidgets();
  Program<Cells, Next> program(settings, [] { return std::pair{Cells{}, Task<Next>::none()}; });
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w)) w->show();
  Runtime& rt = program.runtime();
  rt.pump();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  for (auto _ : state) {
    const std::size_t drawn = rt.frames_drawn();
    if (whole) rt.repaint_all();
    rt.post(Next{});
    for (int i = 0; i < 8 && rt.frames_drawn() == drawn; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (rt.frames_drawn() == drawn) state.SkipWithError("no frame was drawn");
  }
}

void BM_FramePaintedWhereItChanged(benchmark::State& state) {
  frames(state, false);
}
BENCHMARK(BM_FramePaintedWhereItChanged)->Unit(benchmark::kMillisecond);

void BM_FramePaintedWhole(benchmark::State& state) {
  frames(state, true);
}
BENCHMARK(BM_FramePaintedWhole)->Unit(benchmark::kMillisecond);

}  // namespace
