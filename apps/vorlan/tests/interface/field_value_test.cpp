// The field's text model: graphemes, word edges, the clamped cursor, edits.
#include <gtest/gtest.h>

#include "interface/field/cursor.hpp"
#include "interface/field/editor.hpp"
#include "interface/field/value.hpp"

namespace vorlan::field {
namespace {

using cursor::Cursor;
using cursor::Index;
using cursor::Selection;
using value::Value;

// Positions count graphemes, not bytes: the four Arabic letters take eight bytes in UTF-8, yet the
// first word ends at 4 and the text at 10. Both searches pass over the gap between words, so from
// 5 in "hello world" the next end is 11, and from 6 the previous start is 0.
TEST(FieldValue, WordEdges) {
  const struct {
    std::string text;
    std::size_t from;
    std::size_t next_end;
    std::size_t previous_start;
  } cases[] = {
      {"", 0, 0, 0},
      {"hello world", 0, 5, 0},
      {"hello world", 5, 11, 0},
      {"hello world", 11, 11, 6},
      {"hello world", 6, 11, 0},
      {"a, b", 1, 2, 0},  // the comma is a word of its own
      {"a, b", 3, 4, 1},
      {"   ", 1, 3, 0},  // spaces only: to the ends
      {"\u0633\u0644\u0627\u0645 hello", 0, 4, 0},
      {"\u0633\u0644\u0627\u0645 hello", 10, 10, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.from));
    const Value v(c.text);
    EXPECT_EQ(v.next_end_of_word(c.from), c.next_end);
    EXPECT_EQ(v.previous_start_of_word(c.from), c.previous_start);
  }
}

// Masking puts one bullet in place of each grapheme, so the emoji, four bytes long, becomes a
// single bullet and the masked text keeps its length. "a\r\nb\n" counts 4: a, the pair, b and the
// last line feed.
TEST(FieldValue, GraphemesAndMasking) {
  EXPECT_EQ(Value("").len(), 0u);
  EXPECT_EQ(Value("").secure().len(), 0u);
  EXPECT_EQ(Value("e\u0301a").len(), 2u);
  EXPECT_EQ(Value("a\r\nb\n").len(), 4u);  // CR LF is one grapheme
  EXPECT_EQ(Value("ab\U0001F600").secure().text(), "\u2022\u2022\u2022");
  // Typing a combining accent after "e" makes one grapheme.
  Value v("e");
  Cursor c;
  c.move_to(1);
  // Editor works on v and c themselves, so the length, the text and the caret can all be checked
  // on them afterwards.
  editor::Editor(v, c).insert("\u0301");
  EXPECT_EQ(v.len(), 1u);
  EXPECT_EQ(v.text(), "e\u0301");
  EXPECT_EQ(c.state(v), cursor::State(Index{1}));
  // A paste keeps its graphemes apart from their neighbours until the next segmentation.
  Value w("e");
  // The same two code points count as 1 above and 2 here: len() depends on how the value was
  // built, not on its text alone.
  w.insert_many(1, Value("\u0301"));
  EXPECT_EQ(w.len(), 2u);
}

// select_range takes no value, so it can't clamp; the ends are held to the length when the cursor
// is read against a text. With five graphemes, 7 to 2 reads as 5 to 2 with its direction kept,
// while selection() puts the smaller end first. 9 to 12 clamps to 5 at both ends and becomes a
// plain index.
TEST(FieldCursor, ReadingsClampAndMovesFollowTheirEnds) {
  const Value five("abcde");
  Cursor c;
  c.select_range(7, 2);
  EXPECT_EQ(c.state(five), cursor::State(Selection{5, 2}));
  EXPECT_EQ(c.selection(five), (std::pair<std::size_t, std::size_t>{2, 5}));
  c.select_range(9, 12);
  EXPECT_EQ(c.state(five), cursor::State(Index{5}));
  // start() gives the end where the selection began, here the clamped 5, and not the smaller end.
  c.select_range(cursor::kEnd, 0);
  EXPECT_EQ(c.start(five), 5u);

  // A Selection's start is the fixed anchor and its end is what select_left moves: {3, 1} becomes
  // {3, 0}, and {1, 2} meets its anchor at 1.
  const struct {
    const char* name;
    cursor::State from;
    void (*op)(Cursor&, const Value&);
    cursor::State to;
  } cases[] = {
      {"select left grows a leftward selection", Selection{3, 1},
       [](Cursor& k, const Value& v) { k.select_left(v); }, Selection{3, 0}},
      {"select left back onto the anchor collapses", Selection{1, 2},
       [](Cursor& k, const Value& v) { k.select_left(v); }, Index{1}},
      {"move left goes to the smaller end", Selection{4, 1},
       [](Cursor& k, const Value& v) { k.move_left(v); }, Index{1}},
      {"move right goes to the larger end", Selection{1, 4},
       [](Cursor& k, const Value& v) { k.move_right(v); }, Index{4}},
      {"move left at 0 stays", Index{0}, [](Cursor& k, const Value& v) { k.move_left(v); },
       Index{0}},
      {"move right past the end saturates", Index{cursor::kEnd},
       [](Cursor& k, const Value& v) { k.move_right_by_amount(v, cursor::kEnd); }, Index{5}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Cursor k;
    if (const auto* s = std::get_if<Selection>(&t.from))
      k.select_range(s->start, s->end);
    else
      k.move_to(std::get<Index>(t.from).position);
    t.op(k, five);
    EXPECT_EQ(k.state(five), t.to);
  }
}

// A selection is removed whole whichever way it runs: {3, 1} in "abcd" loses "bc" and leaves the
// caret at 1, its smaller end.
TEST(FieldEditor, EditsChangeValueAndCursorTogether) {
  const struct {
    const char* name;
    std::string text;
    cursor::State at;
    void (*op)(editor::Editor&);
    std::string expected;
    std::size_t caret;
  } cases[] = {
      {"typing replaces the selection", "abcdef", Selection{1, 4},
       [](editor::Editor& e) { e.insert("X"); }, "aXef", 2},
      {"a paste lands at the caret", "ab", Index{1},
       [](editor::Editor& e) { e.paste(Value("xyz")); }, "axyzb", 4},
      {"backspace at the start changes nothing", "ab", Index{0},
       [](editor::Editor& e) { e.backspace(); }, "ab", 0},
      {"delete at the end changes nothing", "ab", Index{2},
       [](editor::Editor& e) { e.forward_delete(); }, "ab", 2},
      {"delete removes the grapheme after the caret", "ab", Index{0},
       [](editor::Editor& e) { e.forward_delete(); }, "b", 0},
      {"backspace removes a selection", "abcd", Selection{3, 1},
       [](editor::Editor& e) { e.backspace(); }, "ad", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value v(c.text);
    Cursor k;
    if (const auto* s = std::get_if<Selection>(&c.at))
      k.select_range(s->start, s->end);
    else
      k.move_to(std::get<Index>(c.at).position);
    editor::Editor e(v, k);
    c.op(e);
    EXPECT_EQ(e.contents(), c.expected);
    EXPECT_EQ(k.state(v), cursor::State(Index{c.caret}));
  }
}

}  // namespace
}  // namespace vorlan::field
