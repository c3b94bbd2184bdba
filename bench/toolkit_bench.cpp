// The toolkit's frame work on a tree of 2,000 elements: rebuilding the tree
// (state reconciled), laying it out, and painting it into a 1280 x 800 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include <toolkit/element.hpp>
#include <toolkit/ui.hpp>

namespace {

using namespace toolkit;

// Every benchmark calls this first, yet the application is made once, on the first call, and never
// deleted. QGuiApplication takes argc by reference and needs both it and argv for its whole life,
// hence the statics.
QGuiApplication& qt() {
  static int argc = 1;
  static char name[] = "toolkit_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    // The final 0 keeps a platform already set in the environment. It must run before the
    // constructor, which reads the variable.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QGuiApplication(argc, argv);
    load_font(std::string(VORLAN_FONTS_DIR) + "/ui/Figtree-Regular.ttf");
    return a;
  }();
  return *app;
}

std::size_t count(const Element& e) {
  std::size_t n = 1;
  for (const auto& c : e.children) n += count(c);
  return n;
}

// 250 cells of 8 elements: a styled container holding a row of a label, a
// button with a tooltip and a switch. `frame` changes one label per frame.
Element tree(int frame) {
  auto cell_style = [](const Theme& t) {
    return ContainerStyle{
        {}, Background{t.extended.background_weak}, Border{t.extended.background_strong, 1, 4}, {}};
  };
  std::vector<Element> cells;
  for (int i = 0; i < 250; ++i) {
    // One cell shows the frame number and the others their index: frame 253 writes "Item 253" in
    // cell 3, and frame 254 turns that cell back to "Item 3".
    const std::string label = "Item " + std::to_string(i == frame % 250 ? frame : i);
    cells.push_back(container(
        row({text(label, {.size = 12.0f}),
             tooltip(button(text("+", {.size = 12.0f}),
                            {.on_press = std::any(i), .padding = Padding(2, 6)}),
                     text("Add", {.size = 11.0f})),
             toggler(
                 {.on = i % 2 == 0, .on_toggle = [](bool b) { return std::any(b); }, .size = 12})},
            {.spacing = 6, .align_y = Align::Center}),
        {.padding = Padding(4, 6), .width = Fixed(150), .style = cell_style}));
  }
  return row(std::move(cells), {.spacing = 4, .padding = Padding(8), .width = Fill, .wrap = true});
}

void BM_RebuildAndLayout(benchmark::State& state) {
  qt();
  UserInterface ui({"Figtree", 14});
  ui.resize({1280, 800});
  // Building the first tree before the loop means each timed rebuild meets an existing tree, not
  // an empty interface.
  ui.rebuild(tree(0));
  int frame = 1;
  for (auto _ : state) {
    ui.rebuild(tree(frame++));
    benchmark::DoNotOptimize(ui.layout().bounds);
  }
  state.counters["elements"] = double(count(ui.root()));
}
BENCHMARK(BM_RebuildAndLayout)->Unit(benchmark::kMillisecond);

void BM_FirstLayoutColdText(benchmark::State& state) {
  qt();
  for (auto _ : state) {
    // Made inside the loop, so construction, resizing and destruction are timed too, and no
    // interface object carries over between iterations.
    UserInterface ui({"Figtree", 14});
    ui.resize({1280, 800});
    ui.rebuild(tree(0));
    benchmark::DoNotOptimize(ui.layout().bounds);
  }
}
BENCHMARK(BM_FirstLayoutColdText)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state) {
  qt();
  UserInterface ui({"Figtree", 14});
  ui.resize({1280, 800});
  ui.rebuild(tree(0));
  // Sent once, before timing, so every painted frame has the same pointer position behind it.
  ui.dispatch(event::PointerMoved{{100, 30}});
  QImage img(1280, 800, QImage::Format_ARGB32_Premultiplied);
  const Theme theme = Theme::light();
  for (auto _ : state) {
    img.fill(Qt::white);
    // Declared before the Painter that draws through it, so it is destroyed after it. Both are
    // gone by the end of the iteration, and the next fill finds no painter active on the image.
    QPainter qp(&img);
    Painter painter(qp, ui.caches(), 1);
    ui.draw(painter, theme);
  }
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
  qt();
  UserInterface ui({"Figtree", 14});
  ui.resize({1280, 800});
  ui.rebuild(tree(0));
  QImage img(1280, 800, QImage::Format_ARGB32_Premultiplied);
  const Theme theme = Theme::light();
  int frame = 1;
  for (auto _ : state) {
    // The interface and its caches outlive the loop, so a frame here pays for the changed tree and
    // its painting, not for a fresh start.
    ui.rebuild(tree(frame++));
    img.fill(Qt::white);
    QPainter qp(&img);
    Painter painter(qp, ui.caches(), 1);
    ui.draw(painter, theme);
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace
