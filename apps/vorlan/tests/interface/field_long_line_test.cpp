// A long line in the find field (100 KB pasted there), driven through the booted application's
// window runtime: the caret, the selection and the text around them stand where the whole line,
// shaped at once, would put them, after typing, moving to either end and into the middle, in
// English and in Urdu; and each key shapes a bounded part of the line.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

#include <toolkit/run.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "interface/field/field.hpp"
#include "ui_support.hpp"

namespace vorlan {
namespace {

using toolkit::NamedKey;
namespace ev = toolkit::event;

ev::KeyPressed typed(std::string c) {
  return {toolkit::Key::of(c), {}, c, std::nullopt, false};
}
ev::KeyPressed named(NamedKey k, bool shift = false) {
  return {toolkit::Key::named_key(k), {.shift = shift}, "", std::nullopt, false};
}
ev::KeyPressed paste() {
  return {toolkit::Key::of("v"), {.control = true}, "\x16", 'v', false};
}

const toolkit::Tree* find_tree(const toolkit::Tree& tree, std::string_view id) {
  if (tree.id == id) return &tree;
  for (const auto& child : tree.children)
    if (const auto* t = find_tree(child, id)) return t;
  return nullptr;
}

class Window {
 public:
  Window() {
    test::qt_app();
    booted_ = test::boot_app();
    program_ = std::make_unique<toolkit::Program<App, Message>>(toolkit::Settings{}, [&] {
      App app = std::move(booted_->app);
      vorlan_core::script::Script script;
      script.blocks.push_back(vorlan_core::script::Block::make(
          vorlan_core::element::ElementKind::Action, "Maya pours tea."));
      test::install(app, std::move(script));
      return std::pair{std::move(app), Task::none()};
    });
    pump();
  }
  App& app() { return program_->app(); }
  toolkit::Runtime& runtime() { return program_->runtime(); }
  void pump() { runtime().pump(); }
  void key(const ev::KeyPressed& k) {
    runtime().inject(k);
    pump();
  }
  void send(Message m) {
    runtime().post(std::move(m));
    pump();
  }
  const field::State& field() {
    pump();
    const toolkit::Tree* t = find_tree(runtime().ui().tree(), "find-input");
    const auto* s = t ? std::any_cast<field::State>(&t->state) : nullptr;
    if (!s) throw std::runtime_error("no find field");
    return *s;
  }

 private:
  std::unique_ptr<test::Booted> booted_;
  std::unique_ptr<toolkit::Program<App, Message>> program_;
};

// The x in the box of each grapheme edge from `from` to `to`, as a line (its window, or the
// whole) puts them with the box scrolled to the caret's end of the selection.
std::vector<float> edges(const field::State& s, const field::Shaped& line, std::size_t caret,
                         std::size_t from, std::size_t to) {
  const float w = s.text_box.width;
  const float offset = field::measure_cursor_and_scroll_offset(line, caret, s.alignment, w).second;
  const float shift = field::alignment_offset(w, line.width, s.alignment);
  std::vector<float> out;
  for (std::size_t i = from; i <= to; ++i)
    out.push_back(field::measure_cursor_and_scroll_offset(line, i, s.alignment, w).first - offset +
                  shift);
  return out;
}

// The caret, the selection's ends and the twenty graphemes on each side of the caret stand where
// the whole line shaped at once puts them; the window's paragraph covers the box.
void expect_as_whole(const field::State& s, const std::string& step) {
  SCOPED_TRACE(step);
  ASSERT_TRUE(s.value.description && s.value.paragraph);
  EXPECT_TRUE(s.value.windowed);
  const field::value::Value shown(s.value.description->text);
  field::Shaped whole;
  whole.update(*s.value.description);
  const std::size_t caret = s.cursor.end(shown), n = shown.len();
  const std::size_t from = caret > 20 ? caret - 20 : 0, to = std::min(n, caret + 20);
  const auto mine = edges(s, s.value, caret, from, to), theirs = edges(s, whole, caret, from, to);
  for (std::size_t i = 0; i < mine.size(); ++i) {
    SCOPED_TRACE("grapheme " + std::to_string(from + i) + " of " + std::to_string(n) +
                 ", caret at " + std::to_string(caret));
    EXPECT_NEAR(mine[i], theirs[i], 0.5);
  }
  if (const auto sel = s.cursor.selection(shown)) {
    const std::size_t other = sel->first == caret ? sel->second : sel->first;
    const float mx = edges(s, s.value, caret, other, other)[0];
    const float wx = edges(s, whole, caret, other, other)[0];
    // The far end out of the box on both, on the same side; in it, at the same place.
    if (wx >= 0 && wx <= s.text_box.width)
      EXPECT_NEAR(mx, wx, 0.5);
    else
      EXPECT_EQ(mx < 0, wx < 0);
  }
  // The window's paragraph covers the part of the box the whole line does.
  const float box_w = s.text_box.width;
  const auto drawn_left = [&](const field::Shaped& line) {
    return field::alignment_offset(box_w, line.width, s.alignment) -
           field::measure_cursor_and_scroll_offset(line, caret, s.alignment, box_w).second +
           line.left;
  };
  const float left = drawn_left(s.value), whole_left = drawn_left(whole);
  EXPECT_LE(left, std::max(whole_left, 0.0f) + 0.5f);
  EXPECT_GE(left + s.value.paragraph->size().width,
            std::min(whole_left + whole.paragraph->size().width, box_w) - 0.5f);
}

struct Case {
  const char* name;
  std::string text;
};

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

TEST(FieldLongLine, CaretSelectionAndScrollFollowTheWholeLine) {
  const Case cases[] = {
      {"English", repeated("The scene opens on a quiet street, 12 cars. ", 100'000)},
      {"Urdu",
       repeated("\u0633\u0644\u0627\u0645 \u062F\u0646\u06CC\u0627 \u06A9\u062A\u0627\u0628 "
                "\u0645\u06CC\u06BA ",
                100'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.send(Message::open_find(false));
    w.runtime().operate(toolkit::op::Focus{"find-input"});
    QGuiApplication::clipboard()->setText(QString::fromStdString(c.text));
    w.key(paste());
    ASSERT_EQ(w.app().find->query, c.text);
    expect_as_whole(w.field(), "pasted, the caret at the end");
    w.key(typed("a"));
    w.key(typed("b"));
    EXPECT_EQ(w.app().find->query, c.text + "ab");
    expect_as_whole(w.field(), "typed at the end");
    w.key(named(NamedKey::Home));
    expect_as_whole(w.field(), "at the start");
    w.key(typed("x"));
    EXPECT_EQ(w.app().find->query.substr(0, 1), "x");
    expect_as_whole(w.field(), "typed at the start");
    w.key(named(NamedKey::End));
    expect_as_whole(w.field(), "back at the end");
    for (int i = 0; i < 6; ++i) w.key(named(NamedKey::ArrowLeft, true));
    expect_as_whole(w.field(), "a selection from the end");
    // Into the middle, where the window has line on both sides, then a selection to the start.
    w.runtime().operate(toolkit::op::MoveCursor{"find-input", toolkit::op::MoveCursor::To::Position,
                                                c.text.size() / 2});
    w.key(typed("m"));
    expect_as_whole(w.field(), "typed in the middle");
    w.key(named(NamedKey::Home, true));
    expect_as_whole(w.field(), "selected to the start");
  }
}

TEST(FieldLongLine, EachKeyShapesABoundedPart) {
  Window w;
  const std::string text = repeated("The scene opens on a quiet street. ", 100'000);
  w.send(Message::open_find(false));
  w.runtime().operate(toolkit::op::Focus{"find-input"});
  w.send(Message::find_input(text));
  w.key(named(NamedKey::End));
  for (const char* step : {"at the end", "at the start"}) {
    SCOPED_TRACE(step);
    for (int i = 0; i < 5; ++i) {
      const std::size_t before = w.field().value.shaped;
      w.key(typed("a"));
      const std::size_t shaped = w.field().value.shaped - before;
      EXPECT_GT(shaped, 0u);
      EXPECT_LE(shaped, 10'000u);  // of some 100,000
    }
    w.key(named(NamedKey::Home));
  }
  EXPECT_EQ(w.app().find->query.size(), text.size() + 10);
}

}  // namespace
}  // namespace vorlan
