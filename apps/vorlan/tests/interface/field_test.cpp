// The single-line field driven through the toolkit's headless interface: the
// application keeps the text and hands it back every frame, as a view does.
#include "interface/field/field.hpp"

#include <gtest/gtest.h>

#include <toolkit/layout_check.hpp>

#include "../support/widget_harness.hpp"

namespace vorlan::field {
namespace {

using namespace std::chrono_literals;
using testing::named;
using testing::shortcut;
using testing::typed;
using toolkit::NamedKey;

struct Harness {
  std::string text;
  bool editable = true;
  bool secret = false;
  Align align = Align::Left;
  float width = 300;
  LineHeight line{};
  toolkit::Instant now{};
  toolkit::UserInterface ui{{"Figtree", 13}};

  explicit Harness(std::string initial = {}, Align a = Align::Left, bool secure = false)
      : text(std::move(initial)), secret(secure), align(a) {
    testing::qt_app();
    ui.set_clock([this] { return now; });
    ui.set_clipboard(&own);
    ui.resize({400, 100});
    rebuild();
  }
  void rebuild() {
    Field f("Search", text);
    f.id("f").secure(secret).align_x(align).width(toolkit::Fixed(width)).line_height(line);
    if (editable) f.on_input([](std::string s) { return s; });
    f.on_submit(std::string("submitted"));
    ui.rebuild(toolkit::container(f.into_element(), {.padding = toolkit::Padding(10)}));
  }
  // Routes an event, then hands the newest text back as the application would.
  toolkit::Status send(const toolkit::Event& e) {
    const toolkit::Status s = ui.dispatch(e);
    for (auto& m : ui.take_messages())
      if (auto* t = std::any_cast<std::string>(&m); t && *t != "submitted") text = *t;
    rebuild();
    return s;
  }
  void focus() { ui.operate(toolkit::op::Focus{"f"}); }
  const State& state() const { return std::any_cast<const State&>(ui.tree().children[0].state); }
  toolkit::Rect bounds() const {
    const auto& root = ui.layout();
    return root.children[0].bounds.translated({root.bounds.x, root.bounds.y});
  }
  toolkit::Rect box() const { return state().text_box.translated({bounds().x, bounds().y}); }
  // The window x of the caret before a grapheme index.
  float caret_x(std::size_t index) const {
    const State& s = state();
    const auto [x, offset] =
        measure_cursor_and_scroll_offset(s.value.paragraph.get(), index, s.alignment, box().width);
    return box().x + x - offset +
           alignment_offset(box().width, s.value.paragraph->size().width, s.alignment);
  }
  void click(float x, int clicks = 1) {
    const toolkit::Point p{x, box().center().y};
    send(toolkit::event::PointerMoved{p});
    for (int i = 0; i < clicks; ++i) {
      send(toolkit::event::PointerPressed{toolkit::MouseButton::Left, p, 1});
      send(toolkit::event::PointerReleased{toolkit::MouseButton::Left, p});
      now += 50ms;
    }
  }
  std::optional<std::pair<std::size_t, std::size_t>> selection() const {
    return state().cursor.selection(value::Value(text));
  }
  std::size_t caret() const { return state().cursor.end(value::Value(text)); }
  toolkit::MemoryClipboard own;
};

TEST(Field, TypingDeletingAndSubmitting) {
  Harness h;
  // Unfocused, keys are not the field's.
  EXPECT_EQ(h.send(typed("x")), toolkit::Status::Ignored);
  h.focus();
  for (const char* c : {"h", "e", "y", " ", "y", "o", "u"}) h.send(typed(c));
  EXPECT_EQ(h.text, "hey you");
  h.send(named(NamedKey::Backspace, {.control = true}));  // a word at a time
  EXPECT_EQ(h.text, "hey ");
  h.send(named(NamedKey::Home));
  h.send(named(NamedKey::Delete));
  EXPECT_EQ(h.text, "ey ");
  h.send(named(NamedKey::Delete, {.control = true}));
  EXPECT_EQ(h.text, " ");
  // Tab and control characters type nothing; Enter submits.
  EXPECT_EQ(h.send(toolkit::event::KeyPressed{
                toolkit::Key::named_key(NamedKey::Tab), {}, "\t", std::nullopt, false}),
            toolkit::Status::Ignored);
  h.ui.dispatch(named(NamedKey::Enter));
  EXPECT_EQ(h.ui.take_messages().size(), 1u);
  EXPECT_EQ(h.text, " ");
  // Escape unfocuses and is captured.
  EXPECT_EQ(h.send(named(NamedKey::Escape)), toolkit::Status::Captured);
  EXPECT_FALSE(h.state().is_focused);
}

TEST(Field, WithoutAnInputCallbackNothingChangesAndKeysPass) {
  Harness h("fixed");
  h.editable = false;
  h.rebuild();
  h.focus();
  EXPECT_EQ(h.send(typed("x")), toolkit::Status::Ignored);
  EXPECT_EQ(h.send(named(NamedKey::Backspace)), toolkit::Status::Ignored);
  EXPECT_EQ(h.send(shortcut('v')), toolkit::Status::Ignored);
  EXPECT_EQ(h.text, "fixed");
}

TEST(Field, SelectionClipboardAndHeldPaste) {
  Harness h("one two");
  h.focus();  // caret at the end
  h.send(named(NamedKey::ArrowLeft, {.shift = true, .control = true}));
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{4, 7}));
  h.send(shortcut('c'));
  EXPECT_EQ(h.own.text, "two");
  // Control + X without a selection removes the grapheme after the caret, copying nothing.
  h.send(named(NamedKey::Home));
  h.send(shortcut('x'));
  EXPECT_EQ(h.text, "ne two");
  EXPECT_EQ(h.own.text, "two");
  // A paste drops line breaks and tabs; a held key pastes the same again.
  h.own.text = "a\tb\nc";
  h.send(shortcut('v'));
  h.own.text = "changed";
  h.send(shortcut('v'));
  EXPECT_EQ(h.text, "abcabcne two");
  h.send(toolkit::event::KeyReleased{toolkit::Key::of("v"), {}});
  h.send(shortcut('v'));
  EXPECT_EQ(h.text, "abcabcchangedne two");
  // On an Urdu layout the physical key still counts: the layout gives "ش" for A.
  h.send(shortcut('a', {.control = true}, "\u0634"));
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{0, 19}));
  // Home with Shift from a selection keeps its anchor.
  h.ui.operate(toolkit::op::SelectRange{"f", 2, 5});
  h.send(named(NamedKey::Home, {.shift = true}));
  EXPECT_EQ(h.state().cursor.state(value::Value(h.text)), cursor::State(cursor::Selection{2, 0}));
}

TEST(Field, PointerPlacesSelectsWordsAndLinesAndUnfocusesOutside) {
  Harness h("alpha beta gamma");
  h.click(h.caret_x(8));
  EXPECT_TRUE(h.state().is_focused);
  EXPECT_EQ(h.caret(), 8u);
  h.now += 1s;
  // A double click selects a word; a drag after it extends by words either way.
  const toolkit::Point at{h.caret_x(8), h.box().center().y};
  h.send(toolkit::event::PointerPressed{toolkit::MouseButton::Left, at, 1});
  h.send(toolkit::event::PointerReleased{toolkit::MouseButton::Left, at});
  h.now += 50ms;
  h.send(toolkit::event::PointerPressed{toolkit::MouseButton::Left, at, 1});
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{6, 10}));
  h.send(toolkit::event::PointerMoved{{h.caret_x(13), h.box().center().y}});
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{6, 16}));
  h.send(toolkit::event::PointerMoved{{h.caret_x(2), h.box().center().y}});
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{0, 10}));
  h.send(toolkit::event::PointerReleased{toolkit::MouseButton::Left, {}});
  h.now += 1s;
  h.click(h.caret_x(3), 3);
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{0, 16}));
  // A press outside unfocuses and is not the field's.
  EXPECT_EQ(h.send(toolkit::event::PointerPressed{toolkit::MouseButton::Left, {395, 95}, 1}),
            toolkit::Status::Ignored);
  EXPECT_FALSE(h.state().is_focused);
}

TEST(Field, InputMethodCompositionAndCommit) {
  Harness h("ab");
  h.focus();
  h.send(named(NamedKey::ArrowLeft));
  h.send(toolkit::event::ImeOpened{});
  h.send(toolkit::event::ImePreedit{"\u06A9\u062A", std::nullopt});
  ASSERT_TRUE(h.state().preedit);
  EXPECT_EQ(h.state().preedit->text, "\u06A9\u062A");
  h.send(toolkit::event::RedrawRequested{h.now});
  const auto& im = h.ui.input_method();
  ASSERT_TRUE(im && im->enabled);
  EXPECT_EQ(im->preedit, "\u06A9\u062A");
  EXPECT_NEAR(im->caret.x, std::floor(h.caret_x(1)), 1);
  ASSERT_TRUE(im->surrounding);
  EXPECT_EQ(im->surrounding->text, "ab");
  EXPECT_EQ(im->surrounding->cursor, 1u);
  // The composition is drawn at the caret.
  const toolkit::Picture plain = [&] {
    Harness other("ab");
    other.focus();
    other.send(named(NamedKey::ArrowLeft));
    other.send(toolkit::event::RedrawRequested{other.now});
    return other.ui.render(toolkit::Theme::light());
  }();
  EXPECT_NE(h.ui.render(toolkit::Theme::light()).pixels->rgba, plain.pixels->rgba);
  // A commit of several characters lands in one step, the caret after them.
  h.send(toolkit::event::ImeCommit{"\u06A9\u062A\u0627"});
  h.send(toolkit::event::ImeClosed{});
  EXPECT_EQ(h.text, "a\u06A9\u062A\u0627b");
  EXPECT_EQ(h.caret(), 4u);
  EXPECT_FALSE(h.state().preedit);
  // Without the window's focus the request is disabled.
  h.send(toolkit::event::WindowUnfocused{});
  h.send(toolkit::event::RedrawRequested{h.now});
  EXPECT_FALSE(h.ui.input_method() && h.ui.input_method()->enabled);
}

TEST(Field, TheCompositionShowsInBothPhasesOfTheBlink) {
  for (const auto phase : {100ms, 600ms}) {
    SCOPED_TRACE(phase == 100ms ? "caret shown" : "caret hidden");
    const auto shot = [&](bool composing) {
      Harness h("ab");
      h.focus();
      if (composing) {
        h.send(toolkit::event::ImeOpened{});
        h.send(toolkit::event::ImePreedit{"xy", std::nullopt});
      }
      h.send(toolkit::event::RedrawRequested{h.state().is_focused->updated_at + phase});
      return h.ui.render(toolkit::Theme::light()).pixels->rgba;
    };
    EXPECT_NE(shot(true), shot(false));
  }
}

// Composing in a field as tall as the application's (line height 2.2) shows the value as if the
// composition were typed at the caret: the same glyphs on the same baseline, only underlined,
// whichever script the composition is in.
TEST(Field, TheCompositionStandsInTheLineOnItsBaseline) {
  const struct {
    const char* value;
    std::size_t at;  // grapheme
    const char* composing;
    Align align;
  } cases[] = {{"ab", 1, "xy", Align::Left},
               {"ab", 2, "\u06A9\u062A\u0627\u0628", Align::Left},
               {"\u0633\u0644\u0627\u0645", 2, "\u06A9\u062A", Align::Right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.composing);
    const auto shot = [&](const std::string& text, std::size_t caret, const char* composing) {
      Harness h(text, c.align);
      h.line = {LineHeight::Kind::Relative, 2.2f};
      h.rebuild();
      h.focus();
      h.send(named(NamedKey::Home));
      for (std::size_t i = 0; i < caret; ++i)
        h.send(named(c.align == Align::Right ? NamedKey::ArrowLeft : NamedKey::ArrowRight));
      if (composing) {
        h.send(toolkit::event::ImeOpened{});
        h.send(toolkit::event::ImePreedit{composing, std::nullopt});
      }
      h.send(toolkit::event::RedrawRequested{h.state().is_focused->updated_at});
      return h.ui.render(toolkit::Theme::light());
    };
    const value::Value v(c.value);
    const std::string typed =
        v.select(0, c.at).text() + c.composing + v.select(c.at, v.len()).text();
    const std::size_t after = c.at + value::graphemes_of(c.composing).size();
    const toolkit::Picture composed = shot(c.value, c.at, c.composing);
    const toolkit::Picture plain = shot(typed, after, nullptr);
    ASSERT_EQ(composed.pixels->rgba.size(), plain.pixels->rgba.size());
    // Rows that differ: only the underline's.
    int rows = 0;
    const auto w = composed.pixels->width;
    for (std::size_t y = 0; y < composed.pixels->height; ++y)
      if (!std::equal(composed.pixels->rgba.begin() + y * w * 4,
                      composed.pixels->rgba.begin() + (y + 1) * w * 4,
                      plain.pixels->rgba.begin() + y * w * 4))
        ++rows;
    EXPECT_GE(rows, 1) << "the composition is underlined";
    EXPECT_LE(rows, 2);
  }
}

TEST(Field, UndoAndRedoStepThroughItsOwnEdits) {
  Harness h("one");
  h.focus();
  for (const char* c : {" ", "t", "w", "o"}) h.send(typed(c));  // one run of typing
  h.send(named(NamedKey::Backspace));
  EXPECT_EQ(h.text, "one tw");
  h.send(shortcut('z'));
  EXPECT_EQ(h.text, "one two");
  h.send(shortcut('z'));
  EXPECT_EQ(h.text, "one");
  EXPECT_EQ(h.caret(), 3u);
  EXPECT_EQ(h.send(shortcut('z')), toolkit::Status::Captured) << "nothing left, still the field's";
  EXPECT_EQ(h.text, "one");
  h.send(shortcut('z', {.shift = true, .control = true}, "Z"));
  EXPECT_EQ(h.text, "one two");
  h.send(shortcut('y'));
  EXPECT_EQ(h.text, "one tw");
  // A text the application sets ends the history.
  h.text = "other";
  h.rebuild();
  h.send(shortcut('z'));
  EXPECT_EQ(h.text, "other");
}

TEST(Field, RightAlignedFieldsMirrorArrowsAndAnchorRight) {
  Harness h("\u0633\u0644\u0627\u0645 \u062F\u0646\u06CC\u0627", Align::Right);
  h.focus();
  h.send(named(NamedKey::Home));
  h.send(named(NamedKey::ArrowLeft));  // towards the end of the text
  EXPECT_EQ(h.caret(), 1u);
  h.send(named(NamedKey::ArrowLeft, {.shift = true, .control = true}));
  EXPECT_EQ(h.selection(), (std::pair<std::size_t, std::size_t>{1, 4}));
  // The text stands at the right edge; the caret at the end sits at its left edge.
  const State& s = h.state();
  const float width = s.value.paragraph->size().width;
  EXPECT_NEAR(alignment_offset(h.box().width, width, Align::Right), h.box().width - width, 0.01);
  const auto [end_x, offset] =
      measure_cursor_and_scroll_offset(s.value.paragraph.get(), 9, Align::Right, h.box().width);
  EXPECT_NEAR(end_x, 0, 0.5);
  EXPECT_EQ(offset, 0);
  const auto [start_x, unused] =
      measure_cursor_and_scroll_offset(s.value.paragraph.get(), 0, Align::Right, h.box().width);
  EXPECT_NEAR(start_x, width, 3);  // the ink's right edge
  // A click left of the text puts the caret at 0.
  h.click(h.box().x + 2);
  EXPECT_EQ(h.caret(), 0u);
}

TEST(Field, CaretMeasuringFollowsClustersAndScrolls) {
  testing::qt_app();
  Shaped s;
  // "لا" is one ligature: the caret between its letters sits half way, from the right.
  s.update({"Figtree", "\u0644\u0627", 13, 28, 28});
  const auto& p = *s.paragraph;
  const auto [mid, o1] = measure_cursor_and_scroll_offset(&p, 1, Align::Left, 300);
  EXPECT_NEAR(mid, p.size().width / 2, 0.6);
  // A left-aligned field scrolls to keep the caret 5 px inside the right edge.
  Shaped wide;
  wide.update({"Figtree", std::string(80, 'm'), 13, 28, 28});
  const auto [x, offset] =
      measure_cursor_and_scroll_offset(wide.paragraph.get(), 80, Align::Left, 100);
  EXPECT_NEAR(offset, x + 5 - 100, 0.01);
  EXPECT_EQ(measure_cursor_and_scroll_offset(wide.paragraph.get(), 0, Align::Left, 100).second, 0);
  // A right-aligned overflowing field scrolls the other way near its left end.
  const auto [x0, back] =
      measure_cursor_and_scroll_offset(wide.paragraph.get(), 0, Align::Right, 100);
  EXPECT_NEAR(back, std::min(100 - wide.paragraph->size().width + x0 - 5, 0.0f), 0.01);
  EXPECT_LT(back, 0);
}

TEST(Field, ScriptRunsAndTheirFonts) {
  const struct {
    std::string text;
    float size;
    std::vector<std::pair<std::string, std::optional<float>>> spans;  // Arabic spans have a size
  } cases[] = {
      {"abc", 13, {{"abc", std::nullopt}}},
      {"abc \u0633\u0644\u0627\u0645",
       13,
       {{"abc ", std::nullopt}, {"\u0633\u0644\u0627\u0645", 14.5f}}},
      {"\u0633\u0644\u0627\u0645", 12, {{"\u0633\u0644\u0627\u0645", 14.0f}}},
      {"(\u0633\u0644\u0627\u0645)", 13, {{"(\u0633\u0644\u0627\u0645)", 14.5f}}},
      {"...", 13, {{"...", std::nullopt}}},
      {"\u0633\u0644\u0627\u0645 123",
       13,
       {{"\u0633\u0644\u0627\u0645 ", 14.5f}, {"123", std::nullopt}}},
      {"\u06F1\u06F2 \u0633", 13, {{"\u06F1\u06F2 \u0633", 14.5f}}},
      {"", 13, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<std::string, std::optional<float>>> got;
    for (const auto& s : spans_by_script(c.text, c.size)) {
      got.emplace_back(s.text, s.size);
      EXPECT_EQ(s.font.has_value(), s.size.has_value());
    }
    EXPECT_EQ(got, c.spans);
  }
}

TEST(Field, SecretFieldsNeverShowOrCopyTheirText) {
  Harness h("hunter2", Align::Left, true);
  h.focus();
  EXPECT_EQ(h.ui.text_of("f"), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  h.own.text = "before";
  h.send(shortcut('a'));
  h.send(shortcut('c'));
  h.send(shortcut('x'));
  EXPECT_EQ(h.own.text, "before");
  EXPECT_EQ(h.text, "hunter2");
  // An edit rebuilds the paragraph masked, before any layout.
  h.send(named(NamedKey::End));
  h.ui.dispatch(typed("9"));
  EXPECT_EQ(h.ui.text_of("f")->find("hunter"), std::string::npos);
  h.send(toolkit::event::RedrawRequested{h.now});
  ASSERT_TRUE(h.ui.input_method());
  EXPECT_EQ(h.ui.input_method()->purpose, toolkit::InputPurpose::Secure);
  EXPECT_FALSE(h.ui.input_method()->surrounding);
  // Word moves go to the ends; Control + Backspace clears what lies before the caret.
  h.send(named(NamedKey::ArrowLeft, {.control = true}));
  EXPECT_EQ(h.caret(), 0u);
  h.send(named(NamedKey::End));
  h.send(named(NamedKey::Backspace, {.control = true}));
  EXPECT_EQ(h.text, "");
}

TEST(Field, TheTextOperationReadsWhatTheFieldShows) {
  Harness h("abc");
  EXPECT_EQ(h.ui.text_of("f"), "abc");
  h.focus();
  h.send(typed("d"));
  EXPECT_EQ(h.ui.text_of("f"), "abcd");  // rebuilt by the edit, before any layout
  // Emptied, the field shows and reads its placeholder.
  h.text.clear();
  h.rebuild();
  h.send(toolkit::event::RedrawRequested{h.now});
  EXPECT_EQ(h.ui.text_of("f"), "Search");
  EXPECT_EQ(h.ui.text_of("another"), std::nullopt);
}

TEST(Field, CaretBlinksInHalfSecondsAndOperationsPlaceIt) {
  Harness h("abc");
  h.focus();  // caret at the end
  h.send(typed("d"));
  EXPECT_EQ(h.text, "abcd");
  h.ui.operate(toolkit::op::SelectAll{"f"});
  h.send(typed("z"));
  EXPECT_EQ(h.text, "z");
  // Focused: each redraw asks for the next one at the next 500 ms boundary.
  const toolkit::Instant typed_at = h.state().is_focused->updated_at;
  h.ui.take_redraw_at();
  h.send(toolkit::event::RedrawRequested{typed_at + 120ms});
  EXPECT_EQ(h.ui.take_redraw_at(), typed_at + 500ms);
  h.send(toolkit::event::RedrawRequested{typed_at + 500ms});
  EXPECT_EQ(h.ui.take_redraw_at(), typed_at + 1000ms);
}

}  // namespace
}  // namespace vorlan::field

namespace vorlan::field {
namespace {

// What a field draws is checked like any text: a placeholder or a value cut at the field's edge
// is a fault, a value being edited scrolls in its box.
TEST(Field, ItsPlaceholderAndValueAreLayoutChecked) {
  const auto faults = [](std::string placeholder, std::string value, bool focused) {
    testing::qt_app();
    toolkit::UserInterface ui{{"Figtree", 13}};
    ui.resize({400, 100});
    const auto build = [&] {
      Field f(placeholder, value);
      f.id("f").width(toolkit::Fixed(120)).on_input([](std::string s) { return s; });
      ui.rebuild(toolkit::container(f.into_element(), {.padding = toolkit::Padding(10)}));
    };
    build();
    if (focused) ui.operate(toolkit::op::Focus{"f"});
    build();
    ui.report_draws(true);
    (void)ui.render(toolkit::Theme::light());
    EXPECT_EQ(ui.draw_report().texts.size(), 1u) << placeholder << value;
    std::vector<toolkit::LayoutFaultKind> kinds;
    for (const auto& f : toolkit::check_layout(ui.draw_report())) kinds.push_back(f.kind);
    return kinds;
  };
  using K = toolkit::LayoutFaultKind;
  EXPECT_TRUE(faults("Search", "", false).empty());
  EXPECT_TRUE(faults("", "Rain", false).empty());
  EXPECT_EQ(faults("Paste your key from the provider", "", false),
            std::vector<K>{K::CutWithoutEllipsis});
  EXPECT_EQ(faults("کلید یہاں چسپاں کریں، فراہم کنندہ سے", "", false),
            std::vector<K>{K::CutWithoutEllipsis});
  EXPECT_EQ(faults("", "A value far longer than the field", false),
            std::vector<K>{K::CutWithoutEllipsis});
  EXPECT_TRUE(faults("", "A value far longer than the field", true).empty());
}

}  // namespace
}  // namespace vorlan::field
