/*
 * Pins the exact text that write produces for hand-built scripts, from single paragraphs up to a
 * whole file. Tests of script blocks mostly go through body_of, which puts them in a bare script,
 * writes it and cuts away the head and everything after the body. Revision sets, dialogue break
 * words and the title page are written after the body, so their tests fill in a script directly
 * and search or compare the full output. Indentation, attribute order and line ends are part of
 * the expected strings, so a pure layout change in the writer fails here too.
 */
#include <vorlan_formats/fdx.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorlan_formats::fdx {
namespace {

namespace core = vorlan_core;
using core::element::ElementKind;
using core::emphasis::Marks;
using core::lang::Keyword;
using core::script::Block;
using core::script::Script;
using core::script::TitleField;

// Ends right after the opening Content line, so its length is also the offset of the first
// paragraph, which body_of relies on.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n"
    "  <Content>\n";
constexpr std::string_view kContentEnd = "  </Content>\n";
constexpr std::string_view kTail = "</FinalDraft>\n";

Block block(ElementKind kind, std::string text, Marks marks = {}) {
  return Block::make(kind, std::move(text)).with_marks(std::move(marks));
}

std::string body_of(const std::vector<Block>& blocks) {
  Script script;
  script.blocks = blocks;
  const std::string out = write(script);
  EXPECT_TRUE(out.starts_with(kHead));
  // The first match closes the script's own body. A title page has a Content element of its own,
  // but it is written later in the file.
  const auto end = out.find(kContentEnd);
  return out.substr(kHead.size(), end - kHead.size());
}

// With nothing to carry, the sections for revisions, dialogue words and the title page are left
// out altogether instead of being written empty.
TEST(FdxWrite, EmptyScriptIsFiveLines) {
  EXPECT_EQ(write(Script{}), std::string(kHead) + std::string(kContentEnd) + std::string(kTail));
}

TEST(FdxWrite, Paragraphs) {
  Block centered = block(ElementKind::Centered, "THE END");
  centered.page_break_before = true;
  Block heading = block(ElementKind::SceneHeading, "INT. A");
  heading.scene_number = "12A";
  heading.page_break_before = true;
  // A scene number set on an action does not reach the file: the expected line has no Number
  // attribute, unlike the heading's.
  Block action_number = block(ElementKind::Action, "x");
  action_number.scene_number = "3";
  // The mark cuts "ab" at byte 1 into a plain and a bold run. RevisionID belongs to Text, not to
  // Paragraph, so both runs must repeat it.
  Block revised = block(ElementKind::Dialogue, "ab", {{{1, 2}, core::emphasis::kBold}});
  revised.revision = 2;
  // Even without text one empty Text element is written, and here it is the only place that can
  // hold the revision.
  Block empty_revised = block(ElementKind::Shot, "");
  empty_revised.revision = 4;
  struct Case {
    Block block;
    std::string_view line;
  };
  // Overlapping marks are flattened into runs. In "abcd", underline on 0..3 and bold italic on
  // 1..2 give "b" all three styles, while italic on 3..9 is clipped to the four bytes and covers
  // only "d". The transition case shows the character rules: carriage return and form feed are
  // dropped, tab and newline stay, the angle brackets, ampersand and double quote are escaped, and
  // the apostrophe is left as it is.
  const Case cases[] = {
      {block(ElementKind::Action, "Hi"), R"(<Paragraph Type="Action"><Text>Hi</Text></Paragraph>)"},
      {centered,
       R"(<Paragraph Type="Action" Alignment="Center" StartsNewPage="Yes"><Text>THE END</Text></Paragraph>)"},
      {heading,
       R"(<Paragraph Type="Scene Heading" Number="12A" NumberLocked="Yes" StartsNewPage="Yes"><Text>INT. A</Text></Paragraph>)"},
      {action_number, R"(<Paragraph Type="Action"><Text>x</Text></Paragraph>)"},
      {revised,
       R"(<Paragraph Type="Dialogue"><Text RevisionID="2">a</Text><Text RevisionID="2" Style="Bold">b</Text></Paragraph>)"},
      {block(ElementKind::Parenthetical, ""),
       R"(<Paragraph Type="Parenthetical"><Text></Text></Paragraph>)"},
      {empty_revised, R"(<Paragraph Type="Shot"><Text RevisionID="4"></Text></Paragraph>)"},
      {block(ElementKind::Lyric, "abcd",
             {{{0, 3}, core::emphasis::kUnderline},
              {{1, 2}, {true, true, false}},
              {{3, 9}, core::emphasis::kItalic}}),
       R"(<Paragraph Type="Lyrics"><Text Style="Underline">a</Text><Text Style="Bold+Italic+Underline">b</Text><Text Style="Underline">c</Text><Text Style="Italic">d</Text></Paragraph>)"},
      {block(ElementKind::Transition, "a\r\f<&>\"'\tb\nc"),
       R"(<Paragraph Type="Transition"><Text>a&lt;&amp;&gt;&quot;')"
       "\tb\nc</Text></Paragraph>"},
      {block(ElementKind::Character, "ANNA"),
       R"(<Paragraph Type="Character"><Text>ANNA</Text></Paragraph>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(body_of({c.block}), "    " + std::string(c.line) + "\n");
  }
}

TEST(FdxWrite, MarksInsideACharacterDoNotSplitIt) {
  // "اب" (two bytes a letter) with a mark over bytes 1..3, inside both letters.
  const std::string line =
      body_of({block(ElementKind::Action, "\u0627\u0628", {{{1, 3}, core::emphasis::kBold}})});
  // Both ends of the mark move back to the start of the letter they fall in: 1 becomes 0 and 3
  // becomes 2. The first letter is therefore bold as a whole and the second plain, with no letter
  // cut in two.
  EXPECT_EQ(line,
            "    <Paragraph Type=\"Action\"><Text Style=\"Bold\">\u0627</Text><Text>\u0628"
            "</Text></Paragraph>\n");
}

TEST(FdxWrite, DualGroups) {
  const auto cue = [](std::string name, bool dual) {
    Block b = block(ElementKind::Character, std::move(name));
    b.dual = dual;
    return b;
  };
  // Kept without indentation because the same paragraph stands eight spaces deep inside a pair and
  // four outside it.
  const std::string a = R"(<Paragraph Type="Character"><Text>A</Text></Paragraph>)";
  const std::string b = R"(<Paragraph Type="Character"><Text>B</Text></Paragraph>)";
  const std::string d = R"(<Paragraph Type="Dialogue"><Text>d</Text></Paragraph>)";
  const std::string p = R"(<Paragraph Type="Parenthetical"><Text>(p)</Text></Paragraph>)";
  const std::string x = R"(<Paragraph Type="Action"><Text>x</Text></Paragraph>)";
  const Block dlg = block(ElementKind::Dialogue, "d");
  const Block par = block(ElementKind::Parenthetical, "(p)");
  const Block act = block(ElementKind::Action, "x");

  // The flag sits on the second cue only, so the writer has to reach back to the first cue and its
  // speech to open the group. The group then runs to the end of the second speech, and the action
  // closes it.
  EXPECT_EQ(body_of({cue("A", false), dlg, cue("B", true), par, dlg, act}),
            "    <Paragraph>\n      <DualDialogue>\n"
            "        " +
                a + "\n        " + d + "\n        " + b + "\n        " + p + "\n        " + d +
                "\n      </DualDialogue>\n    </Paragraph>\n    " + x + "\n");
  // An action between the cues breaks the pair; a lone dual flag is not written.
  EXPECT_EQ(body_of({cue("A", false), act, cue("B", true)}),
            "    " + a + "\n    " + x + "\n    " + b + "\n");
  // The flag has a meaning on cues only. On an action it neither opens a group nor changes the
  // line.
  Block dual_action = act;
  dual_action.dual = true;
  EXPECT_EQ(body_of({dual_action}), "    " + x + "\n");
}

TEST(FdxWrite, RevisionSets) {
  Script script;
  script.blocks = {block(ElementKind::Action, "x")};
  script.blocks[0].revision = 3;
  const std::string out = write(script);
  // No current revision is set, yet the block uses number 3, so sets 1 to 3 are all listed and
  // ActiveSet falls back to 1.
  EXPECT_NE(out.find("  </Content>\n"
                     "  <Revisions ActiveSet=\"1\" RevisionMode=\"No\" Location=\"7.75\">\n"
                     "    <Revision ID=\"1\" Name=\"Blue Rev.\" Mark=\"*\" Color=\"#6FA8DC\"/>\n"
                     "    <Revision ID=\"2\" Name=\"Pink Rev.\" Mark=\"*\" Color=\"#E89AB8\"/>\n"
                     "    <Revision ID=\"3\" Name=\"Yellow Rev.\" Mark=\"*\" Color=\"#E8C84A\"/>\n"
                     "  </Revisions>\n"
                     "</FinalDraft>\n"),
            std::string::npos)
      << out;

  Script current;
  // Here no block is revised: the current revision alone is enough to bring in the section and to
  // make the list reach 9.
  current.settings.revision = 9;
  current.settings.mark_revisions = true;
  const std::string nine = write(current);
  EXPECT_NE(nine.find("<Revisions ActiveSet=\"9\" RevisionMode=\"Yes\" Location=\"7.75\">"),
            std::string::npos);
  EXPECT_NE(nine.find("<Revision ID=\"9\" Name=\"Blue Rev.\" Mark=\"*\" Color=\"#6FA8DC\"/>"),
            std::string::npos);  // the colours cycle after eight
  current.settings.revision = 1;
  EXPECT_NE(write(current).find("ActiveSet=\"1\""), std::string::npos);
}

TEST(FdxWrite, DialogueBreakWords) {
  Script script;
  // One changed word is enough for the section to be written, and the other word then appears with
  // its default, "(CONT'D)".
  script.vocabulary.set(false, Keyword::More, "(MORE...)");
  EXPECT_NE(write(script).find(
                "  </Content>\n  <MoresAndContinueds>\n"
                "    <DialogueBreaks AutomaticCharacterContinueds=\"Yes\" BottomOfPage=\"Yes\" "
                "DialogueBottom=\"(MORE...)\" DialogueTop=\"(CONT'D)\" TopOfNext=\"Yes\"/>\n"
                "  </MoresAndContinueds>\n</FinalDraft>\n"),
            std::string::npos);
  // An Urdu script writes its right-to-left words, and only when it has own ones.
  script.settings.language = core::lang::ScriptLanguage::Urdu;
  // The word set above belongs to the left-to-right set, chosen by the false argument, so it does
  // not count for this language.
  EXPECT_EQ(write(script).find("MoresAndContinueds"), std::string::npos);
  script.vocabulary.set(true, Keyword::Continued, "\"جاری\"");
  script.settings.auto_continued = false;
  EXPECT_NE(write(script).find("AutomaticCharacterContinueds=\"No\" BottomOfPage=\"Yes\" "
                               "DialogueBottom=\"(مزید)\" DialogueTop=\"&quot;جاری&quot;\""),
            std::string::npos);
}

TEST(FdxWrite, TitlePage) {
  Script script;
  auto notes = TitleField::make("Notes", "Draft");
  notes.size = 14;
  auto title = TitleField::make("Title", "AB\nCD");
  // The range spans the line break at byte 2. Each line becomes its own paragraph, so the mark is
  // written twice, once for "AB" and once for "CD".
  title.marks = {{{0, 5}, core::emphasis::kBold}};
  // The newline at the end counts as a second, empty line and must give a second paragraph, or it
  // would be lost on reading.
  auto urdu = TitleField::make("Contact", "پتہ\n");
  // Start follows the direction of the field's text, so it is written as Right here. An alignment
  // set by hand also leaves out FieldPlaced, which marks fields placed by their key.
  urdu.align = core::script::TitleAlign::Start;
  urdu.hidden = true;  // the caller decides what reaches the writer
  auto end = TitleField::make("x", "");
  end.align = core::script::TitleAlign::End;
  script.title_page.fields = {notes, title, urdu, end};
  // Follows each field, the last one included, but never stands between two lines of the same
  // field.
  const std::string sep = "      <Paragraph Type=\"Action\"><Text></Text></Paragraph>\n";
  const std::string want =
      std::string(kHead) + std::string(kContentEnd) + "  <TitlePage>\n    <Content>\n" +
      "      <Paragraph Type=\"Action\" FieldKey=\"Notes\" FieldPlaced=\"Yes\"><Text "
      "Size=\"14\">Draft</Text></Paragraph>\n" +
      sep +
      "      <Paragraph Type=\"Action\" Alignment=\"Center\" FieldKey=\"Title\" "
      "FieldPlaced=\"Yes\"><Text Style=\"Bold\">AB</Text></Paragraph>\n"
      "      <Paragraph Type=\"Action\" Alignment=\"Center\" FieldKey=\"Title\" "
      "FieldPlaced=\"Yes\"><Text Style=\"Bold\">CD</Text></Paragraph>\n" +
      sep +
      "      <Paragraph Type=\"Action\" Alignment=\"Right\" FieldKey=\"Contact\"><Text>پتہ</Text>"
      "</Paragraph>\n"
      "      <Paragraph Type=\"Action\" Alignment=\"Right\" FieldKey=\"Contact\"><Text></Text>"
      "</Paragraph>\n" +
      sep +
      "      <Paragraph Type=\"Action\" Alignment=\"Right\" FieldKey=\"x\"><Text></Text>"
      "</Paragraph>\n" +
      sep + "    </Content>\n  </TitlePage>\n" + std::string(kTail);
  EXPECT_EQ(write(script), want);
}

// One file with every feature the format carries, to see the whole layout.
TEST(FdxWrite, Golden) {
  Script script;
  auto title = TitleField::make("Title", "THE LONG NIGHT");
  title.marks = {{{0, 14}, core::emphasis::kUnderline}};
  script.title_page.fields = {title, TitleField::make("Credit", "Written by"),
                              TitleField::make("Author", "A. Writer"),
                              TitleField::make("Contact", "1 Main St\nCity")};
  Block heading = block(ElementKind::SceneHeading, "INT. KITCHEN - NIGHT");
  heading.scene_number = "4A";
  Block b_cue = block(ElementKind::Character, "BEN");
  // Pairs BEN with ANNA, whose cue and speech come just before, so the golden file includes a dual
  // group.
  b_cue.dual = true;
  Block revised =
      block(ElementKind::Action, "The kettle screams.", {{{4, 10}, core::emphasis::kItalic}});
  revised.revision = 2;
  Block out = block(ElementKind::Transition, "CUT TO:");
  Block end = block(ElementKind::Centered, "THE END");
  end.page_break_before = true;
  script.blocks = {heading,
                   revised,
                   block(ElementKind::Character, "ANNA"),
                   block(ElementKind::Dialogue, "Tea?"),
                   b_cue,
                   block(ElementKind::Parenthetical, "(shouting)"),
                   block(ElementKind::Dialogue, "Coffee!"),
                   block(ElementKind::Shot, "CLOSE ON THE KETTLE"),
                   block(ElementKind::Lyric, "Whistle, whistle"),
                   out,
                   end};
  script.settings.revision = 2;
  script.settings.mark_revisions = true;
  script.vocabulary.set(false, Keyword::Continued, "(CONT.)");

  // Binary mode keeps line ends untouched, so the comparison is byte for byte. If the file cannot
  // be opened, golden stays empty and the test fails.
  std::ifstream in(std::string(VORLAN_TEST_DATA) + "/fdx/written.fdx", std::ios::binary);
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(write(script), golden.str());
}

}  // namespace
}  // namespace vorlan_formats::fdx
