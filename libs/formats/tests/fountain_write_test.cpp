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

Block block(K kind, std::string text) {
  return Block::make(kind, std::move(text));
}

Block with(Block b, auto change) {
  change(b);
  return b;
}

Script script_of(std::vector<Block> blocks, std::vector<TitleField> title = {}) {
  Script script;
  script.blocks = std::move(blocks);
  script.title_page.fields = std::move(title);
  return script;
}

struct Case {
  std::string_view name;
  Script script;
  std::string_view written;
};

std::vector<Case> cases() {
  const auto dual = [](Block& b) { b.dual = true; };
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
            block(K::SceneHeading, "THE VOID"), block(K::SceneHeading, ".hidden"),
            block(K::SceneHeading, "")}),
       "INT. HOUSE #4#\n\n.THE VOID\n\n. .hidden\n\n.\n"},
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
       "!HELLO\nworld\n!\n!# not a section\n![[no note]]\n!.no heading\n"},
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
      {"lyrics",
       script_of({block(K::Character, "BOB"), block(K::Dialogue, "Hi."), block(K::Lyric, "la la"),
                  block(K::Lyric, "and on\nand on")}),
       "BOB\nHi.\n\n~la la\n~and on\n~and on\n"},
      {"a cue before a lyric is forced",
       script_of({block(K::Character, "BOB"), block(K::Lyric, "la")}), "@BOB\n\n~la\n"},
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
      {"speech lines the reader would lose",
       script_of({block(K::Character, "BOB"), block(K::Dialogue, "#1 fan\n\n(aside)\n=)"),
                  block(K::Character, "ANN"), block(K::Dialogue, "")}),
       "BOB\n__#1 fan\n__\n__(aside)\n__=)\n\nANN\n__\n"},
      {"dialogue without a cue is written as action",
       script_of({block(K::Action, "Go."), block(K::Dialogue, "HELLO")}), "Go.\n\n!HELLO\n"},
      {"escapes", script_of({block(K::Action, "a*b_c \\ d"), block(K::Centered, "x/*y")}),
       "a\\*b\\_c \\ d\n\n> x/\\*y <\n"},
  };
}

TEST(FountainWrite, Blocks) {
  for (const Case& c : cases()) {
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
  const Emphasis both{true, true, false};
  const Emphasis bold_under{true, false, true};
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

// Text that is not UTF-8 (a stray byte, a cut sequence) is written with
// U+FFFD in its place, marks still over their own characters.
TEST(FountainWrite, RepairsTextThatIsNotUtf8) {
  Block action = block(K::Action, "a\xFF b\xE2\x82 bold");
  action.marks = {{{7, 11}, emphasis::kBold}};
  Block heading = block(K::SceneHeading, "INT. \xC3HOUSE");
  heading.note = "see \xF0\x9F";
  heading.scene_number = "1\xFF";
  const std::string written =
      write(script_of({heading, action}, {TitleField::make("Title", "Big\xC0")}));
  EXPECT_TRUE(vorlan_core::utf8::is_valid(written)) << written;
  EXPECT_EQ(written,
            "Title: Big\uFFFD\n\n"
            "INT. \uFFFDHOUSE\n\n[[see \uFFFD]]\n\n"
            "a\uFFFD b\uFFFD **bold**\n");
}

}  // namespace
}  // namespace vorlan_formats::fountain
