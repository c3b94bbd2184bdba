// The multi-line editing buffer: lines and endings, edits, motions, layout
// caching, highlighting and scrolling.
#include <toolkit/text_editor.hpp>

#include <gtest/gtest.h>

#include "support.hpp"

namespace toolkit {

// googletest finds this by argument-dependent lookup in the namespace of TextPosition, so it
// stands outside the unnamed namespace below, whose members that lookup would miss.
inline void PrintTo(const TextPosition& p, std::ostream* os) {
  *os << "(" << p.line << ", " << p.byte << ")";
}

namespace {

using namespace text_action;

// The line height of 20 fixes the numbers used below: y 5 falls in the first line, y 25 in the
// second, and a height of 100 shows five lines. The default height is unbounded, which leaves
// nothing to scroll.
TextEditorLayout narrow(float width = 1000, float height = kInfinity) {
  return {Font{"Figtree"}, 16, 20, Wrapping::Word, {width, height}};
}

TEST(TextEditor, KeepsEveryLineEnding) {
  const struct {
    std::string text;
    // An ending at the very end opens one more, empty line, so "a\nb\n" has 3. Both \r\n and \n\r
    // count as one ending: "a\r\nb\rc\n\rd" splits into a, b, c and d.
    std::size_t lines;
  } cases[] = {{"", 1}, {"a", 1}, {"a\nb\n", 3}, {"a\r\nb\rc\n\rd", 4}, {"\n\n", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TextEditor e(c.text);
    EXPECT_EQ(e.line_count(), c.lines);
    EXPECT_EQ(e.text(), c.text);
  }
  EXPECT_TRUE(TextEditor("").is_empty());
  EXPECT_EQ(TextEditor("a\r\nb").line_text(1), "b");
}

TEST(TextEditor, EditsReplaceTheSelectionAndJoinOrSplitLines) {
  const struct {
    const char* name;
    std::string text;
    std::vector<TextAction> actions;
    std::string expected;
    TextPosition cursor;
  } cases[] = {
      {"typing over a selection",
       "abcdef",
       {Move{Motion::Right}, Select{Motion::Right}, Select{Motion::Right}, Select{Motion::Right},
        Edit{text_edit::Insert{"X"}}},
       "aXef",
       {0, 2}},
      {"a pasted text keeps its breaks and the tail follows its last line",
       "ab",
       {Move{Motion::Right}, Edit{text_edit::Paste{"x\r\ny\nz"}}},
       "ax\r\ny\nzb",
       {2, 1}},
      {"enter splits, keeping the line's own ending below",
       "ab\r\nc",
       {Move{Motion::Right}, Edit{text_edit::Enter{}}},
       "a\nb\r\nc",
       {1, 0}},
      {"backspace at a line start joins it to the line above",
       "ab\ncd",
       {Move{Motion::Down}, Move{Motion::Home}, Edit{text_edit::Backspace{}}},
       "abcd",
       {0, 2}},
      {"delete at a line end joins the next line",
       "ab\ncd",
       {Move{Motion::End}, Edit{text_edit::Delete{}}},
       "abcd",
       {0, 2}},
      {"backspace removes a whole grapheme",
       "e\u0301x",
       {Move{Motion::Right}, Edit{text_edit::Backspace{}}},
       "x",
       {0, 0}},
      {"a selection across lines is removed by either key",
       "abc\ndef\nghi",
       {Move{Motion::Right}, Select{Motion::Down}, Select{Motion::Down}, Edit{text_edit::Delete{}}},
       "ahi",
       {0, 1}},
      {"at the very start and end nothing is deleted",
       "ab",
       {Edit{text_edit::Backspace{}}, Move{Motion::DocumentEnd}, Edit{text_edit::Delete{}}},
       "ab",
       {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor e(c.text);
    for (const auto& a : c.actions) e.perform(a);  // without layout: logical motions
    EXPECT_EQ(e.text(), c.expected);
    EXPECT_EQ(e.cursor(), c.cursor);
    EXPECT_FALSE(e.selection());
  }
}

TEST(TextEditor, SelectionsByWordLineAllAndPointer) {
  testing::app();
  TextEditor e("hello brave world\nsecond");
  e.layout(narrow(), "Figtree");
  // The x is taken from the laid-out caret, so the click lands on byte 8, inside "brave" (bytes 6
  // to 10), whatever the widths of the glyphs. The layout has to come first.
  e.perform(Click{{e.caret({0, 8}).x, 5}});
  EXPECT_EQ(e.cursor(), (TextPosition{0, 8}));
  e.perform(SelectWord{});
  EXPECT_EQ(e.selected_text(), "brave");
  e.perform(SelectLine{});
  EXPECT_EQ(e.selected_text(), "hello brave world");
  e.perform(SelectAll{});
  EXPECT_EQ(e.selected_text(), "hello brave world\nsecond");
  // Besides clearing the selection, this click sets the fixed end of the drag below, which then
  // runs from {0, 0} to {1, 3}.
  e.perform(Click{{0, 5}});
  EXPECT_FALSE(e.selection());
  e.perform(Drag{{e.caret({1, 3}).x, 25}});
  EXPECT_EQ(e.selected_text(), "hello brave world\nsec");
  // Moving left or right collapses a selection to its end on that side.
  e.perform(Move{Motion::Left});
  EXPECT_EQ(e.cursor(), (TextPosition{0, 0}));
}

TEST(TextEditor, MotionsFollowTheScreenAndTheLaidOutLines) {
  testing::app();
  TextEditor e("ab\n\u0633\u0644\u0627\u0645\none two three four five six seven");
  e.layout(narrow(80), "Figtree");
  ASSERT_GE(e.paragraph(2)->lines().size(), 2u);
  const struct {
    const char* name;
    TextPosition from;
    Motion motion;
    TextPosition to;
  } cases[] = {
      {"right at a line end goes to the next line", {0, 2}, Motion::Right, {1, 0}},
      {"left at a line start goes to the line above", {2, 0}, Motion::Left, {1, 8}},
      {"right at the start of a right-to-left line goes to the line above",
       {1, 0},
       Motion::Right,
       {0, 2}},
      {"right in a right-to-left line goes back in the text", {1, 4}, Motion::Right, {1, 2}},
      {"left in a right-to-left line goes on", {1, 2}, Motion::Left, {1, 4}},
      {"left at the visual end of a right-to-left line goes on down", {1, 8}, Motion::Left, {2, 0}},
      {"word right stops at the next word", {2, 0}, Motion::WordRight, {2, 4}},
      {"word left from a line start goes to the line above", {2, 0}, Motion::WordLeft, {1, 8}},
      {"home on a wrapped line is its start", {2, 2}, Motion::Home, {2, 0}},
      {"document end", {0, 0}, Motion::DocumentEnd, {2, 33}},
      {"up from the first line goes to the start", {0, 1}, Motion::Up, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.move_to(c.from);
    e.perform(Move{c.motion});
    EXPECT_EQ(e.cursor(), c.to);
  }
  // Down keeps the caret's x through a wrapped paragraph, and end stays on its line.
  const TextLine& first = e.paragraph(2)->lines()[0];
  const Caret start = e.caret({2, 1});
  e.move_to({2, 1});
  e.perform(Move{Motion::Down});
  // The second visual line begins at first.end, so Down has moved on within the paragraph rather
  // than to another buffer line.
  EXPECT_GE(e.cursor().byte, first.end);
  // A caret stands only at grapheme boundaries, so x can be kept no closer than about half a
  // letter.
  EXPECT_NEAR(e.caret(e.cursor()).x, start.x, 8);
  e.perform(Move{Motion::Up});
  e.perform(Move{Motion::End});
  // An offset equal to first.end would be the start of the next visual line, so End has to stop
  // short of it.
  EXPECT_LT(e.cursor().byte, first.end);
}

TEST(TextEditor, LayoutShapesOnlyWhatChanged) {
  testing::app();
  TextEditor e("one\ntwo\nthree");
  std::vector<std::string> highlighted;
  e.set_highlighter(
      [&](std::string_view line) {
        // Lines are highlighted as they are shaped, so this record tells which ones a layout call
        // worked on.
        highlighted.emplace_back(line);
        return std::vector<HighlightSpan>{{0, 1, Font{"Noto Sans Arabic"}, std::nullopt}};
      },
      1);
  EXPECT_TRUE(e.layout(narrow(), "Figtree"));
  EXPECT_EQ(highlighted, (std::vector<std::string>{"one", "two", "three"}));
  const Paragraph* kept = e.paragraph(0);
  EXPECT_FALSE(e.layout(narrow(), "Figtree"));  // nothing changed: nothing shaped
  highlighted.clear();
  e.perform(Move{Motion::Down});
  e.perform(Edit{text_edit::Insert{"x"}});
  EXPECT_TRUE(e.layout(narrow(), "Figtree"));
  EXPECT_EQ(highlighted, (std::vector<std::string>{"xtwo"}));
  EXPECT_EQ(e.paragraph(0), kept);
  // A new width, a new highlighter or a newly registered font shape every line.
  highlighted.clear();
  e.layout(narrow(500), "Figtree");
  // These short lines wrap at neither 1000 nor 500, yet the change of width alone has all three
  // shaped again.
  EXPECT_EQ(highlighted.size(), 3u);
  e.set_highlighter([](std::string_view) { return std::vector<HighlightSpan>{}; }, 2);
  EXPECT_TRUE(e.layout(narrow(500), "Figtree"));
  EXPECT_NE(e.paragraph(0), kept);
  kept = e.paragraph(0);
  // testing::app() does not load this face, so it is a new registration. If loading fails the test
  // stops, as the checks after it would have nothing to react to.
  ASSERT_TRUE(load_font(std::string(VORLAN_FONTS_DIR) + "/ui/Figtree-Medium.ttf"));
  EXPECT_TRUE(e.layout(narrow(500), "Figtree"));
  EXPECT_NE(e.paragraph(0), kept);
}

TEST(TextEditor, ScrollsByLinesWithinTheContentAndFollowsTheCursor) {
  testing::app();
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line\n";
  TextEditor e(text);  // 21 lines of 20 px: 420 px in a 100 px box
  e.layout(narrow(1000, 100), "Figtree");
  ASSERT_NEAR(e.content_height(), 420, 1);
  e.perform(Scroll{2});
  EXPECT_NEAR(e.scroll(), 40, 0.01);
  e.perform(Scroll{-5});
  EXPECT_EQ(e.scroll(), 0);
  e.perform(Scroll{100});
  EXPECT_NEAR(e.scroll(), 320, 1);
  EXPECT_EQ(e.visible_lines().first, 16u);
  e.perform(Move{Motion::DocumentStart});
  e.layout(narrow(1000, 100), "Figtree");
  EXPECT_EQ(e.scroll(), 0);  // the cursor is brought into view
  e.perform(Move{Motion::PageDown});
  EXPECT_EQ(e.cursor().line, 5u);
  // Without a height bound nothing scrolls.
  TextEditor unbounded(text);
  unbounded.layout(narrow(), "Figtree");
  unbounded.perform(Scroll{3});
  EXPECT_EQ(unbounded.scroll(), 0);
}

TEST(TextEditor, VisualLinesCarryTheirClustersInBufferCoordinates) {
  testing::app();
  TextEditor e("ab\n\u0633\u0644\u0627\u0645\n");
  e.layout(narrow(300), "Figtree");
  const auto lines = e.visual_lines(0, 10);
  ASSERT_EQ(lines.size(), 3u);  // the empty last line too
  EXPECT_FALSE(lines[0].rtl);
  EXPECT_TRUE(lines[1].rtl);
  EXPECT_NEAR(lines[1].top, e.line_top(1), 0.01);
  // back() below must not be called on an empty list. Clusters come in visual order, so it gives
  // the rightmost one, which here holds the first letter of the word.
  ASSERT_FALSE(lines[1].clusters.empty());
  // A right-to-left line stands at the right edge of the box.
  EXPECT_NEAR(lines[1].clusters.back().x + lines[1].clusters.back().width, 300, 0.6);
  EXPECT_TRUE(lines[2].clusters.empty());
  // The line after the final \n has nothing to draw but still takes up height.
  EXPECT_GT(lines[2].height, 0);
}

}  // namespace
}  // namespace toolkit
