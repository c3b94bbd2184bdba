/*
 * Pins the exact text that write and write_inline produce for hand-built scripts and marked
 * strings. Small helpers build the scripts, and a table pairs each with its whole expected output,
 * so one changed blank line, escape or forcing character fails a case. Two more tables do the same
 * for single strings with marks, and the second also reads the result back to show that text and
 * styles survive. A last test passes malformed bytes through title, heading, note, scene number
 * and action. The tests share no state and can run in any order.
 */
#include <vorlan_formats/fountain.hpp>

#include <vorlan_core/utf8.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan_formats::fountain {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
namespace emphasis = vorlan_core::emphasis;

using K = ElementKind;

// Sets kind and text only. Cases that need a scene number, note, dual flag or page break add it
// through with.
Block block(K kind, std::string text) {
  return Block::make(kind, std::move(text));
}

// The block arrives by value and the changed copy is returned, so a case can adjust a block inside
// a braced list. The callable must take Block&: one taking Block would still compile, but its edit
// would be lost.
Block with(Block b, auto change) {
  change(b);
  return b;
}

// The title page is empty by default, and that affects the expected text: a first transition "CUT
// TO:" is written "> CUT TO:" without a title page, but plain "CUT TO:" below one.
Script script_of(std::vector<Block> blocks, std::vector<TitleField> title = {}) {
  Script script;
  script.blocks = std::move(blocks);
  script.title_page.fields = std::move(title);
  return script;
}

// The name and expected text are views, so they must point at storage that outlives the case, such
// as string literals. The script is owned.
struct Case {
  std::string_view name;
  Script script;
  std::string_view written;
};

// What follows a block can change how it is written. "BOB" stands bare before dialogue but becomes
// "@BOB" before an action or a lyric with a page break, while "Bob" needs the "@" even with speech
// below it.
std::vector<Case> cases() {
  const auto dual = [](Block& b) { b.dual = true; };
  // Gives a "===" line of its own before the block, except on dialogue under a cue: there the
  // expected text has no break, because it would split the speech.
  const auto page_break = [](Block& b) { b.page_break_before = true; };
  return {
      {"nothing", script_of({}), ""},
      {"title page",
       script_of({block(K::SceneHeading, "INT. HOUSE")},
                 {TitleField::make("Title", "Big Fish"),
                  TitleField::make("Contact", "1 Main Street\nSpringfield\n")}),
       "Title: Big Fish\nContact:\n    1 Main Street\n    Springfield\n\nINT. HOUSE\n"},
      {"a blank line inside a title value would end the title page",
       script_of({}, {TitleField::make("Contact", "a\n\nb")}), "Contact:\n    a\n    b\n\n"},
      {"headings",
       script_of(
           {with(block(K::SceneHeading, "INT. HOUSE"), [](Block& b) { b.scene_number = "4"; }),
            block(K::SceneHeading, "THE VOID"),
            // Only a letter or digit may follow the forcing full stop.
            block(K::SceneHeading, ".hidden"), block(K::SceneHeading, "")}),
       "INT. HOUSE #4#\n\n.THE VOID\n\n!.hidden\n\n.\n"},
      {"a number the reader would not take is left out",
       script_of(
           {with(block(K::SceneHeading, "INT. HOUSE"), [](Block& b) { b.scene_number = "1 /*"; })}),
       "INT. HOUSE\n"},
      {"a heading ending like a number", script_of({block(K::SceneHeading, "INT. ROOM #5#")}),
       "INT. ROOM #5#__\n"},
      {"cues",
       script_of({block(K::Character, "Bob"), block(K::Dialogue, "Hi."),
                  block(K::Character, "احمد"), block(K::Dialogue, "سلام"),
                  with(block(K::Character, "BOB"), dual), block(K::Parenthetical, "(beat)"),
                  block(K::Dialogue, "Hi.\nAgain.")}),
       "@Bob\nHi.\n\n@احمد\nسلام\n\nBOB ^\n(beat)\nHi.\nAgain.\n"},
      {"a cue with no speech after it is forced",
       script_of({block(K::Character, "BOB"), block(K::Action, "He waits.")}),
       "@BOB\n\nHe waits.\n"},
      {"actions",
       script_of({block(K::Action, "He sits."), block(K::Action, "THE END"),
                  block(K::Action, "INT. NOT A HEADING"), block(K::Action, "@home"),
                  block(K::Action, "  indented"), block(K::Action, "")}),
       "He sits.\n\n!THE END\n\n!INT. NOT A HEADING\n\n!@home\n\n  indented\n\n!\n"},
      {"action lines that would read as something else",
       script_of({block(K::Action, "HELLO\nworld\n\n# not a section\n[[no note]]\n.no heading")}),
       "!HELLO\nworld\n!\n!# not a section\n[__[no note]]\n!.no heading\n"},
      {"transitions",
       script_of({block(K::Action, "Go."), block(K::Transition, "CUT TO:"),
                  block(K::Transition, "FADE OUT."), block(K::Transition, "A<"),
                  block(K::Centered, "THE END"), block(K::Shot, "ANGLE ON BOB")}),
       "Go.\n\nCUT TO:\n\n> FADE OUT.\n\n> A<__\n\n> THE END <\n\n!ANGLE ON BOB\n"},
      {"a first block that would read as a title key",
       script_of({block(K::Transition, "CUT TO:"), block(K::Action, "Note: later")}),
       "> CUT TO:\n\nNote: later\n"},
      {"first action that would read as a title key", script_of({block(K::Action, "Note: x")}),
       "!Note: x\n"},
      {"below a title page no forcing is needed",
       script_of({block(K::Transition, "CUT TO:")}, {TitleField::make("Title", "X")}),
       "Title: X\n\nCUT TO:\n"},
      {"lyrics inside a speech",
       script_of({block(K::Character, "BOB"), block(K::Dialogue, "Hi."), block(K::Lyric, "la la"),
                  block(K::Lyric, "and on\nand on"), block(K::Dialogue, "Bye.")}),
       "BOB\nHi.\n~la la\n~and on\n~and on\nBye.\n"},
      {"a lyric after a page break is on its own",
       script_of({block(K::Character, "BOB"), with(block(K::Lyric, "la"), page_break)}),
       "@BOB\n\n===\n\n~la\n"},
      {"page breaks",
       script_of({with(block(K::Action, "One."), page_break),
                  with(block(K::Action, "Two."), page_break), block(K::Character, "BOB"),
                  with(block(K::Dialogue, "Hi."), page_break)}),
       "===\n\nOne.\n\n===\n\nTwo.\n\nBOB\nHi.\n"},
      {"notes",
       script_of({with(block(K::SceneHeading, "INT. HOUSE"),
                       [](Block& b) { b.note = "one\n\n two \nsee /* this"; }),
                  with(block(K::Character, "BOB"), [](Block& b) { b.note = "cue note"; }),
                  with(block(K::Dialogue, "Hi."), [](Block& b) { b.note = "end"; })}),
       "INT. HOUSE\n\n[[one]]\n\n[[two]]\n\n[[see / * this]]\n\nBOB\n[[cue "
       "note]]\nHi.\n\n[[end]]\n"},
      {"a note cannot hold the end of a note",
       script_of({with(block(K::Action, "Go."), [](Block& b) { b.note = "x]]y ]"; })}),
       "Go.\n\n[[x] ]y ] ]]\n"},
      {"speech lines the reader would lose",
       script_of({block(K::Character, "BOB"), block(K::Dialogue, "#1 fan\n\n(aside)\n=)\n~la"),
                  block(K::Character, "ANN"), block(K::Dialogue, "\nx [[y]]")}),
       "BOB\n__#1 fan\n  \n__(aside)\n__=)\n__~la\n\nANN\n__\nx [__[y]]\n"},
      {"dialogue without a cue is written as action",
       script_of({block(K::Action, "Go."), block(K::Dialogue, "HELLO")}), "Go.\n\n!HELLO\n"},
      {"escapes", script_of({block(K::Action, "a*b_c \\ d"), block(K::Centered, "x/*y")}),
       "a\\*b\\_c \\ d\n\n> x/\\*y <\n"},
  };
}

TEST(FountainWrite, Blocks) {
  // The loop keeps the returned vector alive until it ends, so c stays valid throughout.
  for (const Case& c : cases()) {
    // Names the case in a failure message, since all of them share one expectation line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(c.script), c.written);
  }
}

TEST(FountainWrite, Inline) {
  struct InlineCase {
    std::string_view text;
    Marks marks;
    std::string_view written;
  };
  // The flags run bold, italic, underline, as the expected markers "***" and "_**" show.
  const Emphasis both{true, true, false};
  const Emphasis bold_under{true, false, true};
  // Marks are half-open ranges of byte offsets, so {0, 4} covers all of "both". Next to a
  // backslash or slash the marker moves left past it: in "and/or" the mark on "or" starts one byte
  // early and takes in the slash, while in "x/" the bold ends before it. Left in place, the pair
  // would read as an escape or a boneyard opener.
  const InlineCase cases[] = {
      {"plain", {}, "plain"},
      {"both", {{{0, 4}, both}}, "***both***"},
      {"ub", {{{0, 2}, bold_under}}, "_**ub**_"},
      {"a*b_c\\d", {}, "a\\*b\\_c\\d"},
      // Only the styles that change are closed and opened.
      {"ab", {{{0, 2}, emphasis::kItalic}, {{1, 2}, emphasis::kBold}}, "*a**b***"},
      {"abc", {{{0, 3}, emphasis::kBold}, {{1, 2}, emphasis::kItalic}}, "**a*b*c**"},
      // A backslash or slash never stands right before a marker.
      {"a\\b", {{{0, 2}, emphasis::kItalic}}, "*a*\\b"},
      {"and/or", {{{4, 6}, emphasis::kItalic}}, "and*/or*"},
      {"x/", {{{0, 2}, emphasis::kBold}}, "**x**/"},
  };
  for (const InlineCase& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(write_inline(c.text, c.marks), c.written);
  }
}

// Markers open only before text and close only after it, and a lone
// underscore inside a word is text: styles are written so that they read back.
TEST(FountainWrite, MarkersStandNextToText) {
  struct InlineCase {
    std::string_view text;
    Marks marks;
    std::string_view written;
    // Differs from marks where the writer narrows a style: bold over {0, 5} of "word next" takes
    // in the space, and comes back as {0, 4}.
    Marks read;  // as runs without the plain ones
  };
  const InlineCase cases[] = {
      // Part of a word underlined: an empty bold pair makes the underscore a marker.
      {"abc", {{{0, 2}, emphasis::kUnderline}}, "_ab_****c", {{{0, 2}, emphasis::kUnderline}}},
      {"abc", {{{1, 3}, emphasis::kUnderline}}, "a_****bc_", {{{1, 3}, emphasis::kUnderline}}},
      // White space at the edge of a styled stretch, and line breaks, go unstyled.
      {"word next", {{{0, 5}, emphasis::kBold}}, "**word** next", {{{0, 4}, emphasis::kBold}}},
      {"a b", {{{0, 3}, emphasis::kItalic}}, "*a b*", {{{0, 3}, emphasis::kItalic}}},
      {"a\nb",
       {{{0, 3}, emphasis::kBold}},
       "**a**\n**b**",
       {{{0, 1}, emphasis::kBold}, {{2, 3}, emphasis::kBold}}},
      {"x \\y", {{{0, 2}, emphasis::kItalic}}, "*x* \\y", {{{0, 1}, emphasis::kItalic}}},
      // Brackets that would open a note.
      {"[[x]]", {}, "[__[x]]", {}},
  };
  for (const InlineCase& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string written = write_inline(c.text, c.marks);
    EXPECT_EQ(written, c.written);
    // Parses the actual output, not the expected string, so the read-back is checked even when the
    // comparison above fails.
    const Inline read = parse_inline(written);
    EXPECT_EQ(read.text, c.text);
    // Comparing runs instead of raw marks keeps the check independent of how the parser splits its
    // marks. Plain stretches are dropped so that the table lists styled ones only.
    Marks styled;
    for (const auto& run : emphasis::runs(read.text.size(), read.marks)) {
      if (!run.emphasis.plain()) styled.push_back(run);
    }
    EXPECT_EQ(styled, c.read);
  }
}

// Text that is not UTF-8 (a stray byte, a cut sequence) is written with
// U+FFFD in its place, marks still over their own characters.
TEST(FountainWrite, RepairsTextThatIsNotUtf8) {
  // Offsets count the bytes of the unrepaired string, where "bold" spans 7 to 11. Each replacement
  // character takes three bytes, so the stray byte adds two and the cut pair adds one, and "bold"
  // starts at 10 after repair. The mark has to move with it.
  Block action = block(K::Action, "a\xFF b\xE2\x82 bold");
  action.marks = {{{7, 11}, emphasis::kBold}};
  // A hex escape swallows every hex digit after it, so the character that follows must not be one;
  // "H" and the spaces used here end it.
  Block heading = block(K::SceneHeading, "INT. \xC3HOUSE");
  heading.note = "see \xF0\x9F";
  // The expected heading has no number at all: a bad scene number is left out, not repaired like
  // the text and the note.
  heading.scene_number = "1\xFF";
  const std::string written =
      write(script_of({heading, action}, {TitleField::make("Title", "Big\xC0")}));
  EXPECT_TRUE(vorlan_core::utf8::is_valid(written)) << written;
  // A cut sequence of two bytes becomes one replacement character, not one for each byte.
  EXPECT_EQ(written,
            "Title: Big\uFFFD\n\n"
            "INT. \uFFFDHOUSE\n\n[[see \uFFFD]]\n\n"
            "a\uFFFD b\uFFFD **bold**\n");
}

}  // namespace
}  // namespace vorlan_formats::fountain
