#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/locate.hpp>
#include <vorlan_layout/typeset.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorlan_editor::testing {
namespace {

using nav::MoveUnit;
using vorlan_core::lang::ScriptLanguage;
using vorlan_layout::locate::Caret;
using vorlan_layout::locate::kCaretWidth;
using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Typesetter;
using K = ElementKind;
namespace text = vorlan_core::text;

// Building the font collection is the slow part: one for the whole program.
Typesetter& typesetter() {
  static Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR), false), {});
  return instance;
}

const std::string kLong =
    "The kettle screams on the stove while Mara counts the coins on the table, twice, "
    "then a third time, as if the sum could change if she only looked at it long enough.";
const std::string kUrdu =
    "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے "
    "باہر بارش ہو رہی ہے اور سڑک پر کوئی نہیں۔ صرف ہوا کی آواز آتی ہے۔";

Script urdu(std::vector<Block> blocks) {
  Script s = script_of(std::move(blocks));
  s.settings.language = ScriptLanguage::Urdu;
  return s;
}

// An editor over a script and the script typeset, as the application holds
// them between edits.
struct Laid {
  Editor editor;
  Document doc;
  explicit Laid(Script s) : editor(std::move(s)), doc(typesetter().typeset(editor.script)) {}

  Laid& at(std::size_t block, std::size_t offset) {
    editor.set_focus(block, offset, false);
    return *this;
  }
  Position focus() const { return editor.selection.focus; }
  bool upstream() const {
    const Position f = focus();
    return editor.affinity && *editor.affinity == Affinity{f.block, f.offset, true};
  }
  // The caret as the page draws it, with the remembered side.
  Caret drawn() const {
    const auto c = doc.caret_at(focus().block, focus().offset, upstream());
    EXPECT_TRUE(c) << focus();
    return c.value_or(Caret{});
  }
  // Where a press lands on the drawn caret.
  float caret_x(Position p) const { return doc.caret(p.block, p.offset)->x + kCaretWidth / 2; }
};

struct Step {
  std::size_t offset = 0;
  bool upstream = false;
  friend bool operator==(const Step&, const Step&) = default;
};
std::ostream& operator<<(std::ostream& out, const Step& s) {
  return out << s.offset << (s.upstream ? "u" : "");
}

// The places the caret visits in its block, starting where it is, until a
// press takes it out of the block or leaves it where it was.
std::vector<Step> walk(Laid& laid, bool right, MoveUnit unit) {
  const std::size_t block = laid.focus().block;
  std::vector<Step> out{{laid.focus().offset, laid.upstream()}};
  for (std::size_t n = 0; n < 1000; ++n) {
    laid.editor.move_horizontal(laid.doc, right, unit, false);
    const Step now{laid.focus().offset, laid.upstream()};
    if (laid.focus().block != block || now == out.back()) break;
    out.push_back(now);
  }
  return out;
}

std::vector<std::size_t> boundaries(std::string_view s) {
  std::vector<std::size_t> out{0};
  for (std::size_t at = 0; at < s.size();) {
    text::next(s, at);
    out.push_back(at);
  }
  return out;
}

// One line of text between neighbours, walked with the arrows from its
// visual left end to its right end and back.
struct WalkCase {
  std::string name;
  bool urdu_script = false;
  std::string text;
  std::vector<Step> right;  // from the visual left end
};

const WalkCase kWalks[] = {
    {"English embedding an Urdu word: inside the word Right goes back in the text",
     false,
     "Hello دنیا world",
     {{0},
      {1},
      {2},
      {3},
      {4},
      {5},
      {6, true},  // after the space, at the word's left edge
      {12},
      {10},
      {8},
      {14},  // after the word, at its right edge
      {15},
      {16},
      {17},
      {18},
      {19},
      {20}}},
    {"English around Urdu with its own digits: each place where runs meet shows one position",
     false,
     "Room 12 کمرہ ۱۲ now",
     {{0},  {1},        {2},  {3},       {4},
      {5},  {6},        {7},  {8, true},  // after the space, at the Urdu's left edge, where its
                                          // digits begin
      {19}, {17, true},                   // after the Urdu space, right of the digits
      {16}, {14},       {12}, {10},      {21},  // after the digits, at the Urdu's right edge
      {22}, {23},       {24}, {25}}},
    {"Urdu embedding an English word",
     true,
     "یہ hello ہے",
     {{15}, {13}, {11}, {10}, {6}, {7}, {8}, {9}, {5, true}, {4}, {2}, {0}}},
    {"Urdu: Right goes towards the start of the text",
     true,
     "یہ ایک جملہ ہے",
     {{25}, {23}, {21}, {20}, {18}, {16}, {14}, {12}, {11}, {9}, {7}, {5}, {4}, {2}, {0}}},
};

TEST(Nav, ArrowsFollowTheScreenThroughMixedLines) {
  for (const WalkCase& c : kWalks) {
    SCOPED_TRACE(c.name);
    const std::string before = c.urdu_script ? "پہلا" : "First.";
    const std::string after = c.urdu_script ? "آخری" : "Last.";
    Script s =
        script_of({block(K::Action, before), block(K::Action, c.text), block(K::Action, after)});
    if (c.urdu_script) s.settings.language = ScriptLanguage::Urdu;
    Laid laid(std::move(s));
    const bool rtl = c.urdu_script;
    const std::size_t len = c.text.size();

    laid.at(1, rtl ? len : 0);
    std::vector<float> xs{laid.drawn().x};
    const float top = laid.drawn().top;
    std::vector<Step> right{{laid.focus().offset, false}};
    for (std::size_t n = 0; n < 100; ++n) {
      laid.editor.move_horizontal(laid.doc, true, MoveUnit::Grapheme, false);
      if (laid.focus().block != 1) break;
      right.push_back({laid.focus().offset, laid.upstream()});
      xs.push_back(laid.drawn().x);
      EXPECT_EQ(laid.drawn().top, top);
    }
    EXPECT_EQ(right, c.right);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << "step " << i;
    // Every character boundary is reachable.
    std::set<std::size_t> seen;
    for (const Step& s : right) seen.insert(s.offset);
    EXPECT_EQ(std::vector<std::size_t>(seen.begin(), seen.end()), boundaries(c.text));
    // Past the visual right edge: the next block in Urdu, the previous one
    // in English, where the caret enters at the near end.
    EXPECT_EQ(laid.focus(), (rtl ? Position{0, before.size()} : Position{2, 0}));
    EXPECT_FALSE(laid.editor.affinity);

    // Left retraces the same places.
    laid.at(1, rtl ? 0 : len);
    std::vector<Step> left = walk(laid, false, MoveUnit::Grapheme);
    std::reverse(left.begin(), left.end());
    EXPECT_EQ(left, c.right);
  }
}

TEST(Nav, ArrowsAtTheEdgesOfTheScript) {
  struct Case {
    std::string name;
    Script script;
    Position from;
    bool right;
    Position to;
  };
  const Case cases[] = {
      {"Right at the end of the last block",
       script_of({block(K::Action, "ab")}),
       {0, 2},
       true,
       {0, 2}},
      {"Left at the start of block 0", script_of({block(K::Action, "ab")}), {0, 0}, false, {0, 0}},
      {"Urdu: Left at the end moves into the next block",
       urdu({block(K::Action, "یہ"), block(K::Action, "وہ")}),
       {0, 4},
       false,
       {1, 0}},
      {"Urdu: Right at the start of block 0 stays",
       urdu({block(K::Action, "یہ"), block(K::Action, "وہ")}),
       {0, 0},
       true,
       {0, 0}},
      {"Urdu: Right at the start of block 1 goes to the end of block 0",
       urdu({block(K::Action, "یہ"), block(K::Action, "وہ")}),
       {1, 0},
       true,
       {0, 4}},
      {"an empty block",
       script_of({block(K::Action, "ab"), block(K::Action, "")}),
       {1, 0},
       false,
       {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Laid laid(c.script);
    laid.at(c.from.block, c.from.offset);
    laid.editor.move_horizontal(laid.doc, c.right, MoveUnit::Grapheme, false);
    EXPECT_EQ(laid.editor.selection, Selection::caret(c.to));
  }
}

TEST(Nav, ArrowsOnASelection) {
  Laid laid(script_of({block(K::Action, "Hello world again")}));
  Editor& e = laid.editor;
  e.goal_x = 10;
  e.typing_style = Emphasis{.bold = true};

  // Without extend a selection collapses to its end on the arrow's side,
  // whichever way it was made.
  e.set_selection(0, 8, 0, 2);
  e.move_horizontal(laid.doc, true, MoveUnit::Grapheme, false);
  EXPECT_EQ(e.selection, caret(0, 8));
  EXPECT_FALSE(e.goal_x);
  e.set_selection(0, 2, 0, 8);
  e.move_horizontal(laid.doc, false, MoveUnit::Grapheme, false);
  EXPECT_EQ(e.selection, caret(0, 2));
  // By word the move starts from the focus.
  e.set_selection(0, 8, 0, 2);
  e.move_horizontal(laid.doc, true, MoveUnit::Word, false);
  EXPECT_EQ(e.selection, caret(0, 5));
  // Extending keeps the anchor and sets the affinity.
  e.typing_style = Emphasis{.bold = true};
  e.move_horizontal(laid.doc, true, MoveUnit::Grapheme, true);
  e.move_horizontal(laid.doc, true, MoveUnit::Word, true);
  EXPECT_EQ(e.selection, sel(0, 5, 0, 11));
  EXPECT_FALSE(e.typing_style);
  EXPECT_EQ(e.affinity, (Affinity{0, 11, false}));

  // In Urdu the logical end lies to the left.
  Laid u(urdu({block(K::Action, "یہ ایک جملہ")}));
  u.editor.set_selection(0, 2, 0, 9);
  u.editor.move_horizontal(u.doc, false, MoveUnit::Grapheme, false);
  EXPECT_EQ(u.editor.selection, caret(0, 9));
}

TEST(Nav, WordMovesStopAtTheEdgesOfWords) {
  struct Case {
    std::string name;
    Script script;
    bool right;
    std::size_t from;
    std::vector<Step> stops;
  };
  const Case cases[] = {
      {"English, punctuation and a double space: Right stops after each word",
       script_of({block(K::Action, "Wait, what?  No.")}),
       true,
       0,
       {{0}, {4}, {10}, {15}, {16}}},
      {"English, Left stops before each word",
       script_of({block(K::Action, "Wait, what?  No.")}),
       false,
       16,
       {{16}, {13}, {6}, {0}}},
      {"at the right edge of the embedded Urdu word",
       script_of({block(K::Action, "Hello دنیا world")}),
       true,
       0,
       {{0}, {5}, {14}, {20}}},
      {"at its left edge",
       script_of({block(K::Action, "Hello دنیا world")}),
       false,
       20,
       {{20}, {15}, {6, true}, {0}}},
      {"Urdu embedding English, Right",
       urdu({block(K::Action, "یہ hello ہے")}),
       true,
       15,
       {{15}, {11}, {5, true}, {0}}},
      {"Urdu embedding English, Left",
       urdu({block(K::Action, "یہ hello ہے")}),
       false,
       0,
       {{0}, {4}, {10}, {15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Laid laid(c.script);
    laid.at(0, c.from);
    EXPECT_EQ(walk(laid, c.right, MoveUnit::Word), c.stops);
  }
}

TEST(Nav, WordMovesCrossLinesAndBlocks) {
  Laid laid(script_of({block(K::Action, kLong), block(K::Action, "Next")}));
  const auto& lines = laid.doc.shaped[0]->layout.lines;
  ASSERT_GE(lines.size(), 2u);
  const std::size_t second = laid.doc.display_maps[0].to_source(lines[1].range.start);
  // From the end of the first line's last word to the end of the second
  // line's first word.
  const std::size_t last_word_end = second - 1;
  laid.at(0, last_word_end);
  laid.editor.move_horizontal(laid.doc, true, MoveUnit::Word, false);
  const std::size_t space = kLong.find(' ', second);
  EXPECT_EQ(laid.focus(), (Position{0, space}));
  laid.editor.move_horizontal(laid.doc, false, MoveUnit::Word, false);
  EXPECT_EQ(laid.focus(), (Position{0, second}));
  // At the block's end a word move enters the next block.
  laid.at(0, kLong.size());
  laid.editor.move_horizontal(laid.doc, true, MoveUnit::Word, false);
  EXPECT_EQ(laid.focus(), (Position{1, 0}));
}

TEST(Nav, HomeAndEndStayOnTheVisualLine) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "Urdu" : "English");
    const std::string t = rtl ? kUrdu + " " + kUrdu : kLong;
    Script s =
        script_of({block(K::Action, "Before"), block(K::Action, t), block(K::Action, "After")});
    if (rtl) s.settings.language = ScriptLanguage::Urdu;
    Laid laid(std::move(s));
    const auto& lines = laid.doc.shaped[1]->layout.lines;
    ASSERT_GE(lines.size(), 3u);
    const auto& map = laid.doc.display_maps[1];
    const std::size_t start = map.to_source(lines[1].range.start);
    const std::size_t next = map.to_source(lines[2].range.start);
    ASSERT_EQ(t[next - 1], ' ');  // the line broke at a space

    const std::size_t middle = text::floor_boundary(t, (start + next) / 2);
    laid.at(1, middle);
    const Caret inside = laid.drawn();
    laid.editor.move_to_line_edge(laid.doc, true, false);
    EXPECT_EQ(laid.focus(), (Position{1, next - 1}));
    const Caret end = laid.drawn();
    EXPECT_EQ(end.top, inside.top);
    laid.editor.move_to_line_edge(laid.doc, false, true);
    EXPECT_EQ(laid.editor.selection, sel(1, next - 1, 1, start));
    const Caret home = laid.drawn();
    EXPECT_EQ(home.top, inside.top);
    // The start of the line is its right end in Urdu, its left in English.
    EXPECT_EQ(home.x > end.x, rtl);

    // The first and last lines end at the block's ends; neither key leaves it.
    laid.at(1, 3);
    laid.editor.move_to_line_edge(laid.doc, false, false);
    EXPECT_EQ(laid.focus(), (Position{1, 0}));
    laid.editor.move_to_line_edge(laid.doc, false, false);
    EXPECT_EQ(laid.focus(), (Position{1, 0}));
    laid.at(1, t.size() - 4);
    laid.editor.move_to_line_edge(laid.doc, true, false);
    EXPECT_EQ(laid.focus(), (Position{1, t.size()}));
    laid.editor.move_to_line_edge(laid.doc, true, false);
    EXPECT_EQ(laid.focus(), (Position{1, t.size()}));
  }
}

// A line that broke inside a word, or after a hyphen, keeps every character: End puts the caret
// after the last one, still drawn on that line, and End again stays there.
TEST(Nav, EndOfALineBrokenWithoutASpaceIsAfterItsLastCharacter) {
  const std::string word(150, 'x');
  std::string hyphens;
  for (int i = 0; i < 20; ++i) hyphens += "well-";
  hyphens += "done";
  for (const std::string& t : {word, hyphens}) {
    SCOPED_TRACE(t.substr(0, 12));
    Laid laid(script_of({block(K::Action, t), block(K::Action, "After")}));
    const auto& lines = laid.doc.shaped[0]->layout.lines;
    ASSERT_GE(lines.size(), 2u);
    const auto& map = laid.doc.display_maps[0];
    for (std::size_t l = 0; l + 1 < lines.size(); ++l) {
      SCOPED_TRACE(l);
      const std::size_t start = map.to_source(lines[l].range.start);
      const std::size_t next = map.to_source(lines[l + 1].range.start);
      ASSERT_NE(t[next - 1], ' ');
      laid.at(0, (start + next) / 2);
      const Caret inside = laid.drawn();
      laid.editor.move_to_line_edge(laid.doc, true, false);
      EXPECT_EQ(laid.focus(), (Position{0, next}));
      EXPECT_TRUE(laid.upstream());
      const Caret end = laid.drawn();
      EXPECT_EQ(end.top, inside.top) << "the caret stays on its line";
      EXPECT_GT(end.x, laid.doc.caret(0, next - 1)->x) << "after the line's last character";
      laid.editor.move_to_line_edge(laid.doc, true, false);
      EXPECT_EQ(laid.focus(), (Position{0, next}));
      // Home from there goes to the start of the same line.
      laid.editor.move_to_line_edge(laid.doc, false, false);
      EXPECT_EQ(laid.focus(), (Position{0, start}));
    }
  }
}

TEST(Nav, EndOfAHardBrokenLineIsBeforeTheBreak) {
  Laid laid(script_of({block(K::Action, "one\ntwo three")}));
  laid.at(0, 1);
  laid.editor.move_to_line_edge(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{0, 3}));
  laid.at(0, 5);
  laid.editor.move_to_line_edge(laid.doc, false, false);
  EXPECT_EQ(laid.focus(), (Position{0, 4}));
}

TEST(Nav, UpAndDownKeepTheGoalColumn) {
  const std::string wide(50, 'x');
  Laid laid(script_of({block(K::Action, wide), block(K::Action, "ab"), block(K::Action, wide)}));
  Editor& e = laid.editor;
  laid.at(0, 40);
  e.move_vertical(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{1, 2}));
  e.move_vertical(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{2, 40}));
  e.move_vertical(laid.doc, false, false);
  e.move_vertical(laid.doc, false, true);
  EXPECT_EQ(e.selection, sel(1, 2, 0, 40));
  EXPECT_FALSE(e.affinity);

  // A horizontal move forgets the column.
  laid.at(0, 40);
  e.move_vertical(laid.doc, true, false);
  e.move_horizontal(laid.doc, false, MoveUnit::Grapheme, false);
  EXPECT_FALSE(e.goal_x);
  e.move_vertical(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{2, 1}));

  // Past the first and last lines: the script's ends.
  laid.at(0, 10);
  e.move_vertical(laid.doc, false, false);
  EXPECT_EQ(laid.focus(), (Position{0, 0}));
  laid.at(2, 10);
  e.move_vertical(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{2, 50}));
}

TEST(Nav, DownGoesBelowTheCaretAsDrawn) {
  // After the space, on the Urdu word's left edge rather than at its right.
  Laid laid(
      script_of({block(K::Action, "Hello دنیا world"), block(K::Action, std::string(20, 'x'))}));
  laid.at(0, 5);
  laid.editor.move_horizontal(laid.doc, true, MoveUnit::Grapheme, false);
  ASSERT_TRUE(laid.upstream());
  laid.editor.move_vertical(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{1, 6}));
}

TEST(Nav, UpAndDownCrossPageBreaks) {
  std::vector<Block> blocks;
  for (int i = 0; i < 80; ++i)
    blocks.push_back(block(K::Action, "abcdefghij " + std::to_string(i)));
  Laid laid(script_of(std::move(blocks)));
  std::size_t k = 0;
  while (k + 1 < 80 && laid.doc.caret(k, 0)->page == laid.doc.caret(k + 1, 0)->page) ++k;
  ASSERT_LT(k + 1, 80u) << "the script fits one page";

  laid.at(k, 7);
  laid.editor.move_vertical(laid.doc, true, false);
  EXPECT_EQ(laid.focus(), (Position{k + 1, 7}));
  EXPECT_EQ(laid.drawn().page, laid.doc.caret(k, 0)->page + 1);
  laid.editor.move_vertical(laid.doc, false, false);
  EXPECT_EQ(laid.focus(), (Position{k, 7}));
}

TEST(Nav, DownFromTheEndOfAWrappedLineStaysInColumn) {
  Laid laid(script_of({block(K::Action, kLong)}));
  const auto& lines = laid.doc.shaped[0]->layout.lines;
  ASSERT_GE(lines.size(), 3u);
  laid.at(0, 0);
  laid.editor.move_to_line_edge(laid.doc, true, false);
  const Caret end = laid.drawn();
  laid.editor.move_vertical(laid.doc, true, false);
  // One line down, not two.
  EXPECT_GT(laid.drawn().top, end.top);
  EXPECT_LT(laid.focus().offset, laid.doc.display_maps[0].to_source(lines[2].range.start));
}

TEST(Nav, DocumentEdges) {
  Laid laid(script_of({block(K::Action, "one"), block(K::Action, "two")}));
  Editor& e = laid.editor;
  e.goal_x = 12;
  e.set_selection(0, 1, 0, 2);
  e.affinity = Affinity{0, 2, true};
  e.move_to_document_edge(true, true);
  EXPECT_EQ(e.selection, sel(0, 1, 1, 3));
  EXPECT_FALSE(e.affinity);
  EXPECT_EQ(e.goal_x, 12);
  e.move_to_document_edge(false, false);
  EXPECT_EQ(e.selection, caret(0, 0));
}

TEST(Nav, PressesPlaceTheCaretAndSelect) {
  Laid laid(script_of({block(K::Action, "Hello quiet world"), block(K::Action, "")}));
  Editor& e = laid.editor;
  const Caret c = *laid.doc.caret(0, 8);
  const float mid = (c.top + c.bottom) / 2;

  e.goal_x = 3;
  e.affinity = Affinity{0, 0, true};
  e.typing_style = Emphasis{.italic = true};
  e.history.mergeable = true;
  e.click(laid.doc, c.page, false, laid.caret_x({0, 8}), mid);
  EXPECT_EQ(e.selection, caret(0, 8));
  EXPECT_FALSE(e.goal_x);
  EXPECT_FALSE(e.affinity);
  EXPECT_FALSE(e.typing_style);
  EXPECT_FALSE(e.history.mergeable);

  // Shift-press keeps the anchor.
  e.click(laid.doc, c.page, true, laid.caret_x({0, 14}), mid);
  EXPECT_EQ(e.selection, sel(0, 8, 0, 14));
  // A press that finds no text (no such page) changes nothing.
  e.click(laid.doc, 99, false, 10, 10);
  EXPECT_EQ(e.selection, sel(0, 8, 0, 14));

  e.select_word(laid.doc, c.page, laid.caret_x({0, 8}), mid);
  EXPECT_EQ(e.selection, sel(0, 6, 0, 11));
  e.select_paragraph(laid.doc, c.page, laid.caret_x({0, 8}), mid);
  EXPECT_EQ(e.selection, sel(0, 0, 0, 17));
  e.select_word(laid.doc, 99, 10, 10);
  e.select_paragraph(laid.doc, 99, 10, 10);
  EXPECT_EQ(e.selection, sel(0, 0, 0, 17));

  const Caret empty = *laid.doc.caret(1, 0);
  e.select_paragraph(laid.doc, empty.page, empty.x, (empty.top + empty.bottom) / 2);
  EXPECT_EQ(e.selection, caret(1, 0));
}

TEST(Nav, PressesInUrduText) {
  Laid laid(urdu({block(K::Action, "یہ ایک جملہ")}));
  const Caret c = *laid.doc.caret(0, 5);
  const float mid = (c.top + c.bottom) / 2;
  laid.editor.click(laid.doc, c.page, false, laid.caret_x({0, 5}), mid);
  EXPECT_EQ(laid.editor.selection, caret(0, 5));
  laid.editor.select_word(laid.doc, c.page, laid.caret_x({0, 7}), mid);
  EXPECT_EQ(laid.editor.selection, sel(0, 5, 0, 11));
}

TEST(Nav, ShownTextThatIsNotStored) {
  // Capitals that grow ("ß" shows as "SS") and a continued word after a
  // cue: the arrows pass through them one stored character at a time.
  Script s = script_of({block(K::SceneHeading, "int. straße"), block(K::Character, "maya"),
                        block(K::Dialogue, "Hi."), block(K::Action, "She sits."),
                        block(K::Character, "maya"), block(K::Dialogue, "Again.")});
  Laid laid(std::move(s));
  ASSERT_GT(laid.doc.shaped[4]->text.size(), 3 + 4 + 1);  // the continued word is there

  laid.at(0, 0);
  std::vector<Step> heading = walk(laid, true, MoveUnit::Grapheme);
  std::vector<Step> expected;
  for (const std::size_t b : boundaries("int. straße")) expected.push_back({b});
  EXPECT_EQ(heading, expected);

  laid.at(4, 4);
  laid.editor.move_horizontal(laid.doc, true, MoveUnit::Grapheme, false);
  EXPECT_EQ(laid.focus(), (Position{5, 0}));
  laid.at(5, 0);
  laid.editor.move_horizontal(laid.doc, false, MoveUnit::Grapheme, false);
  EXPECT_EQ(laid.focus(), (Position{4, 4}));
}

TEST(Nav, ALayoutBehindTheScriptLeavesTheCaret) {
  Laid laid(script_of({block(K::Action, "one")}));
  laid.editor.replace(1, 1, {block(K::Action, "two")}, 1, 1, ChangeKind::Structure);
  Editor& e = laid.editor;
  e.move_horizontal(laid.doc, true, MoveUnit::Grapheme, false);
  e.move_to_line_edge(laid.doc, true, false);
  e.move_vertical(laid.doc, true, false);
  EXPECT_EQ(e.selection, caret(1, 1));
  EXPECT_FALSE(e.goal_x);
}

TEST(Nav, PageLocksFromTheLayout) {
  std::vector<Block> blocks;
  for (int i = 0; i < 120; ++i) blocks.push_back(block(K::Action, "Line " + std::to_string(i)));
  Laid laid(script_of(std::move(blocks)));
  const auto anchors = laid.doc.page_anchors();
  ASSERT_GE(anchors.size(), 2u);
  EXPECT_TRUE(laid.editor.lock_pages(anchors));
  for (const auto& [b, lock] : anchors) EXPECT_EQ(laid.editor.script.blocks[b].page_lock, lock);
  EXPECT_TRUE(laid.editor.script.pages_locked());
}

}  // namespace
}  // namespace vorlan_editor::testing
