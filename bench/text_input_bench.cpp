// One keystroke in the application's text inputs: the edit, the view rebuilt
// and laid out again, and the frame drawn. The field holds one line; the text
// area holds 5,000 words of mixed English and Urdu in 50 paragraphs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include <toolkit/painter.hpp>
#include <toolkit/ui.hpp>

#include "interface/field/field.hpp"
#include "interface/text_area/text_area.hpp"
#include "support/resident.hpp"

namespace {

// Each benchmark calls this first, so the application and both fonts exist before its interface is
// made. `argc` and `argv` are static because Qt keeps referring to them for the application's
// life. The platform is set before the constructor reads it, and a value already in the
// environment wins.
QGuiApplication& qt() {
  static int argc = 1;
  static char name[] = "text_input_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QGuiApplication(argc, argv);
    for (const char* f : {"/ui/Figtree-Regular.ttf", "/ui/NotoSansArabic-Regular.ttf"})
      toolkit::load_font(std::string(VORLAN_FONTS_DIR) + f);
    return a;
  }();
  return *app;
}

// Three words in ten are Urdu. Every hundredth word is followed by a newline instead of a space,
// so 5,000 words make 50 paragraphs and the text ends in a newline.
std::string words(int n) {
  const char* pool[] = {"the",
                        "scene",
                        "opens",
                        "\u0633\u0644\u0627\u0645",
                        "on",
                        "a",
                        "\u062F\u0646\u06CC\u0627",
                        "quiet",
                        "street",
                        "\u06A9\u062A\u0627\u0628"};
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += pool[i % 10];
    out += (i + 1) % 100 == 0 ? "\n" : " ";
  }
  return out;
}

void draw(toolkit::UserInterface& ui, QImage& image) {
  QPainter qp(&image);
  toolkit::Painter painter(qp, ui.caches(), 1);
  ui.draw(painter, toolkit::Theme::light());
}

toolkit::event::KeyPressed key(std::string text) {
  return {toolkit::Key::of(text), {}, text, std::nullopt, false};
}

// The text lives here, not in the field: a key's message carries the whole new string, which is
// stored in `text`, and `view` reads it by reference for the next rebuild. The `on_input` lambda
// has to return a `std::string`, or the `any_cast` in the loop throws.
void BM_FieldKeystroke(benchmark::State& state) {
  qt();
  std::string text = "INT. KITCHEN - \u0631\u0627\u062A";
  toolkit::UserInterface ui({"Figtree", 13});
  ui.resize({600, 60});
  QImage image(600, 60, QImage::Format_ARGB32_Premultiplied);
  auto view = [&] {
    vorlan::field::Field f("Find", text);
    f.id("f").on_input([](std::string s) { return s; });
    return f.into_element();
  };
  ui.rebuild(view());
  ui.operate(toolkit::op::Focus{"f"});
  int i = 0;
  const std::string start = text;
  for (auto _ : state) {
    // A word typed into a mixed line, over and over.
    if (++i % 60 == 0) {
      // Going back to the start every 60 keys keeps the line from growing with the iteration
      // count. The extra rebuild is timed too, in one iteration of 60.
      text = start;
      ui.rebuild(view());
    }
    ui.dispatch(key(i % 7 == 0 ? " " : "a"));
    for (auto& m : ui.take_messages()) text = std::any_cast<std::string>(m);
    ui.rebuild(view());
    ui.dispatch(toolkit::event::RedrawRequested{toolkit::Clock::now()});
    draw(ui, image);
  }
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_FieldKeystroke)->Unit(benchmark::kMicrosecond);

// A letter typed at the end of a 100 KB line (a paste of a scene), then taken back: the field
// shapes the part of the line around the caret, not the whole.
void BM_FieldKeystrokeOnALongLine(benchmark::State& state) {
  qt();
  // The limit is in bytes, and an Urdu letter takes two: each call adds 610, so 164 calls give
  // 100,040.
  std::string text;
  while (text.size() < 100'000) text += words(100);
  for (char& c : text)
    if (c == '\n') c = ' ';
  toolkit::UserInterface ui({"Figtree", 13});
  ui.resize({600, 60});
  QImage image(600, 60, QImage::Format_ARGB32_Premultiplied);
  auto view = [&] {
    vorlan::field::Field f("Find", text);
    f.id("f").on_input([](std::string s) { return s; });
    return f.into_element();
  };
  ui.rebuild(view());
  ui.operate(toolkit::op::Focus{"f"});
  const auto frame = [&](const toolkit::Event& e) {
    ui.dispatch(e);
    for (auto& m : ui.take_messages()) text = std::any_cast<std::string>(m);
    ui.rebuild(view());
    ui.dispatch(toolkit::event::RedrawRequested{toolkit::Clock::now()});
    draw(ui, image);
  };
  const toolkit::event::KeyPressed back{
      toolkit::Key::named_key(toolkit::NamedKey::Backspace), {}, "", std::nullopt, false};
  for (auto _ : state) {
    frame(key("a"));
    // The Backspace turn runs untimed and takes the letter out again, so each timed key meets a
    // line of the same length.
    state.PauseTiming();
    frame(back);
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(text.size());
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_FieldKeystrokeOnALongLine)->Unit(benchmark::kMicrosecond);

// Unlike the field's string, `content` keeps the text and the caret between turns. The area's
// messages are actions, passed on unchanged by `on_action`, and the text changes only when
// `perform` applies them, so that must come before the rebuild.
void BM_TextAreaKeystroke(benchmark::State& state) {
  qt();
  vorlan::area::Content content(words(5000));
  toolkit::UserInterface ui({"Figtree", 13});
  ui.resize({700, 900});
  QImage image(700, 900, QImage::Format_ARGB32_Premultiplied);
  auto view = [&] {
    vorlan::area::TextArea a(content);
    a.id("a").highlight_scripts().max_height(880).on_action(
        [](toolkit::TextAction x) { return x; });
    return a.into_element();
  };
  ui.rebuild(view());
  ui.operate(toolkit::op::Focus{"a"});
  // Typing starts at the top, with all 5,000 words after the caret. The typed letters are not
  // taken back, so the first paragraph grows as the loop runs.
  content.perform(toolkit::text_action::Move{toolkit::Motion::DocumentStart});
  int i = 0;
  for (auto _ : state) {
    ui.dispatch(key(++i % 7 == 0 ? " " : "a"));
    for (auto& m : ui.take_messages()) content.perform(std::any_cast<toolkit::TextAction>(m));
    ui.rebuild(view());
    ui.dispatch(toolkit::event::RedrawRequested{toolkit::Clock::now()});
    draw(ui, image);
  }
  state.counters["words"] = 5000;
  state.counters["rss_mb"] = vorlan_bench::status_mb("VmRSS");
}
BENCHMARK(BM_TextAreaKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
