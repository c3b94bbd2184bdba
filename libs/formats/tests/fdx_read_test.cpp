/*
 * Pins down how Final Draft XML becomes a Script. Two tests read whole fixture files, and the
 * others build small documents in place. Text goes through parse() and the resulting blocks, title
 * fields, settings and vocabulary are compared with what is wanted; refused input is checked
 * through message(). One test also writes a script and reads it again, and one uses parse_file(),
 * where positions have to refer to the original bytes.
 */
#include <vorlan_formats/fdx.hpp>

#include <vorlan_core/utf8.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorlan_formats::fdx {
namespace {

namespace core = vorlan_core;
using core::element::ElementKind;
using core::emphasis::Emphasis;
using core::emphasis::Mark;
using core::emphasis::Marks;
using core::lang::Keyword;
using core::script::Block;
using core::script::Script;

// A missing file gives an empty string, which parse() refuses, so parsed() reports the failure.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VORLAN_TEST_DATA) + "/fdx/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A refused text fails the test but does not stop it: the caller goes on with an empty Script.
// Callers therefore assert the number of blocks or fields before they index into them.
Script parsed(std::string_view text) {
  auto script = parse(text);
  EXPECT_TRUE(script.has_value()) << (script ? "" : message(script.error()));
  return script.value_or(Script{});
}

// The paragraphs go in as raw markup, so anything that needs escaping must already be escaped by
// the caller.
std::string body(std::string_view paragraphs) {
  return "<FinalDraft><Content>" + std::string(paragraphs) + "</Content></FinalDraft>";
}

// Sets only kind, text and marks. Blocks are compared whole, so any other property a test expects
// has to be assigned afterwards.
Block block(ElementKind kind, std::string text, Marks marks = {}) {
  return Block::make(kind, std::move(text)).with_marks(std::move(marks));
}

TEST(FdxRead, BodyFixture) {
  const Script script = parsed(fixture("body.fdx"));
  // Mark ranges are byte offsets with the end left out: {0, 6} covers "Hello " with its space. The
  // assignments after the list address blocks by position, so adding or removing a row shifts
  // those indices.
  std::vector<Block> want = {
      block(ElementKind::SceneHeading, "INT. HOUSE - DAY"),
      block(ElementKind::Action, "Plain general text."),
      block(ElementKind::Centered, "THE END?"),
      block(ElementKind::Transition, "CUT TO:"),
      block(ElementKind::Action, "lower-case type is action"),
      block(ElementKind::Action, "Hello world", {{{0, 6}, {true, false, true}}}),
      block(ElementKind::Action, "TILTno", {{{0, 4}, core::emphasis::kItalic}}),  // AllCaps
      block(ElementKind::Lyric, "la la"),
      block(ElementKind::Lyric, "lo lo"),
      block(ElementKind::Shot, "CLOSE ON!"),
      block(ElementKind::Action, "abcd"),
      block(ElementKind::Character, "ANNA"),
      block(ElementKind::Dialogue, "Left."),
      block(ElementKind::Character, "BEN"),
      block(ElementKind::Parenthetical, "(softly)"),
      block(ElementKind::Dialogue, "Right."),
      block(ElementKind::Character, "CARL"),
      block(ElementKind::Dialogue, "Third."),
      block(ElementKind::SceneHeading, "EXT. STREET - NIGHT"),
      block(ElementKind::Character, "ANNA"),
      // CR LF and a lone CR both become one line feed; the italic run keeps
      // covering the break it began with.
      block(ElementKind::Dialogue, "one\ntwo\nthree <four> five",
            {{{7, 13}, core::emphasis::kItalic}}),
  };
  want[0].scene_number = "1A";  // not sequential, so every number stays
  want[18].scene_number = "2";
  want[5].page_break_before = true;  // the blank page-break paragraph before it is gone
  want[9].revision = 3;
  want[10].revision = 7;
  // Of the three speakers side by side, ANNA at 11 carries no flag; BEN at 13 and CARL at 16 do.
  want[13].dual = want[16].dual = true;
  ASSERT_EQ(script.blocks.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(script.blocks[i], want[i]);
  }
  EXPECT_TRUE(script.title_page.fields.empty());
  // Starts from the defaults and changes one switch, so the comparison also proves that the
  // fixture alters no other setting.
  core::script::ScriptSettings numbered;
  numbered.scene_numbers = true;  // the headings bring numbers
  EXPECT_EQ(script.settings, numbered);
  EXPECT_EQ(script.vocabulary, core::lang::Vocabulary{});
}

TEST(FdxRead, TitlePageSettingsAndWords) {
  const Script script = parsed(fixture("title.fdx"));
  using core::script::TitleAlign;
  using core::script::TitleField;
  auto field = [](std::string_view key, std::string_view value, TitleAlign align,
                  Marks marks = {}) {
    auto f = TitleField::make(key, value);
    f.marks = std::move(marks);
    f.align = align;
    return f;
  };
  // The italic range of the last field starts at 10 because "1 Main St" fills bytes 0 to 8 and the
  // line break is byte 9; "City" then ends at 14.
  const std::vector<TitleField> want = {
      field("Title", "MY FILM", TitleAlign::Center, {{{0, 7}, core::emphasis::kBold}}),
      field("Credit", "Written by", TitleAlign::Center),
      field("Author", "The Writer", TitleAlign::Center),
      field("Notes", "Draft 2", TitleAlign::End),
      field("Contact", "1 Main St\nCity", TitleAlign::Start, {{{10, 14}, core::emphasis::kItalic}}),
  };
  EXPECT_EQ(script.title_page.fields, want);

  // 1, none, 3: sequential, so the numbers are dropped, but they print.
  ASSERT_EQ(script.blocks.size(), 3u);
  // A heading without a number does not break the sequence: 1 and 3 still match their positions
  // among the headings.
  for (const Block& b : script.blocks) EXPECT_FALSE(b.scene_number);
  EXPECT_TRUE(script.settings.scene_numbers);

  EXPECT_EQ(script.settings.revision, 3);
  EXPECT_TRUE(script.settings.mark_revisions);
  EXPECT_TRUE(script.settings.auto_continued);                // the file's switch is not read
  EXPECT_FALSE(script.vocabulary.own(false, Keyword::More));  // " (MORE) " is the built-in word
  EXPECT_EQ(script.vocabulary.own(false, Keyword::Continued), "(CONT'D...)");
}

TEST(FdxRead, SceneNumberRule) {
  struct Case {
    std::vector<std::string_view> numbers;  // "" = no Number attribute
    bool kept;
  };
  // Numbers are dropped only if each one present equals its heading's position, and a single
  // exception keeps them. "4" in third place is an exception, and so is "01", which is compared as
  // text and not as the number 1. In the last row 2 stands on the first heading, while the empty
  // and blank ones do not count.
  const Case cases[] = {
      {{"1", "2", "3"}, false}, {{"1", "2", "4"}, true},  {{"1", "1A", "3"}, true},
      {{"", "2", ""}, false},   {{"01", "2", "3"}, true}, {{" 2 ", "", " "}, true},
  };
  for (const Case& c : cases) {
    std::string paragraphs;
    for (const auto n : c.numbers) {
      paragraphs += "<Paragraph Type=\"Scene Heading\"";
      if (!n.empty()) paragraphs += " Number=\"" + std::string(n) + "\"";
      paragraphs += "><Text>INT. X</Text></Paragraph><Paragraph><Text>x</Text></Paragraph>";
    }
    SCOPED_TRACE(paragraphs);
    const Script script = parsed(body(paragraphs));
    // One number found is enough, since blank headings have none to keep even when the rule says
    // to keep them.
    bool any = false;
    for (const Block& b : script.blocks) any |= b.scene_number.has_value();
    EXPECT_EQ(any, c.kept);
  }
}

TEST(FdxRead, TitleCreditRules) {
  // The first line is the title. Credit phrases gather in one Credit field wherever they stand,
  // even after the author and with a different alignment. The first other line after a credit is
  // the author, and what follows goes to the contact.
  const Script script = parsed(
      "<FinalDraft><TitlePage><Content>"
      "<Paragraph><Text>Title</Text></Paragraph>"
      "<Paragraph Alignment=\"Center\"><Text> by </Text></Paragraph>"
      "<Paragraph><Text>Screenplay By</Text></Paragraph>"
      "<Paragraph><Text>Someone</Text></Paragraph>"
      "<Paragraph><Text>Later</Text></Paragraph>"
      "<Paragraph><Text>تحریر</Text></Paragraph>"
      "</Content></TitlePage></FinalDraft>");
  ASSERT_EQ(script.title_page.fields.size(), 4u);
  EXPECT_EQ(script.title_page.fields[1].key, "Credit");
  // The spaces around " by " do not stop it from being recognised, yet they stay in the value.
  EXPECT_EQ(script.title_page.fields[1].value, " by \nScreenplay By\nتحریر");
  EXPECT_EQ(script.title_page.fields[2].key, "Author");
  EXPECT_EQ(script.title_page.fields[2].value, "Someone");
  EXPECT_EQ(script.title_page.fields[3].key, "Contact");
  EXPECT_EQ(script.title_page.fields[3].value, "Later");
}

TEST(FdxRead, SceneNumbersPrintWhenHeadingsBringThem) {
  // The argument is the whole attribute with its leading space, so an empty string stands for a
  // heading that has no Number at all.
  const auto numbers_on = [](std::string_view number) {
    return parsed(body("<Paragraph Type=\"Scene Heading\"" + std::string(number) +
                       "><Text>INT. X</Text></Paragraph>"))
        .settings.scene_numbers;
  };
  // This number is sequential and so dropped from the block, but it still turns printing on.
  EXPECT_TRUE(numbers_on(" Number=\"1\""));
  EXPECT_TRUE(numbers_on(" Number=\"7B\""));
  EXPECT_FALSE(numbers_on(""));
  // A blank number counts as none.
  EXPECT_FALSE(numbers_on(" Number=\" \""));
}

// Title paragraphs after the author keep their own alignment: centred lines
// are not merged into right-aligned ones, and the Urdu side reads its sides
// mirrored. Writing and reading again gives the same fields.
TEST(FdxRead, TitleParagraphsKeepTheirAlignment) {
  using core::script::TitleAlign;
  // After the author, neighbouring paragraphs with the same alignment join into one field, and a
  // change of alignment starts a new one. That is why the key Notes appears twice in a row below.
  // "based on the novel by" is no credit phrase, although it ends in "by".
  const Script script = parsed(
      "<FinalDraft><TitlePage><Content>"
      "<Paragraph Alignment=\"Center\"><Text>MY FILM</Text></Paragraph>"
      "<Paragraph Alignment=\"Center\"><Text>Written by</Text></Paragraph>"
      "<Paragraph Alignment=\"Center\"><Text>The Writer</Text></Paragraph>"
      "<Paragraph Alignment=\"Center\"><Text>based on the novel by</Text></Paragraph>"
      "<Paragraph Alignment=\"Center\"><Text>Someone Else</Text></Paragraph>"
      "<Paragraph Alignment=\"Right\"><Text>\u0645\u0633\u0648\u062f\u06c1</Text></Paragraph>"
      "<Paragraph Alignment=\"Right\"><Text>Draft 2</Text></Paragraph>"
      "<Paragraph><Text>1 Main St</Text></Paragraph>"
      "</Content></TitlePage></FinalDraft>");
  struct Want {
    std::string_view key;
    std::string_view value;
    TitleAlign align;
  };
  const Want want[] = {
      {"Title", "MY FILM", TitleAlign::Center},
      {"Credit", "Written by", TitleAlign::Center},
      {"Author", "The Writer", TitleAlign::Center},
      {"Notes", "based on the novel by\nSomeone Else", TitleAlign::Center},
      // Right-aligned: the start of the Urdu line that leads the field.
      {"Notes", "\u0645\u0633\u0648\u062f\u06c1\nDraft 2", TitleAlign::Start},
      {"Contact", "1 Main St", TitleAlign::Start},
  };
  // A failed ASSERT leaves only this lambda, so the second call, on the script read back, still
  // runs.
  const auto check = [&](const Script& read) {
    ASSERT_EQ(read.title_page.fields.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(read.title_page.fields[i].key, want[i].key);
      EXPECT_EQ(read.title_page.fields[i].value, want[i].value);
      EXPECT_EQ(read.title_page.fields[i].align, want[i].align);
    }
  };
  check(script);
  // The writer has to turn Start back into Right for the field led by Urdu, or the second reading
  // would give another alignment.
  check(parsed(write(script)));
}

// Final Draft shows runs styled AllCaps in capitals whatever was typed.
TEST(FdxRead, AllCapsRunsReadInCapitals) {
  const Script script = parsed(
      "<FinalDraft><Content><Paragraph Type=\"Scene Heading\">"
      "<Text Style=\"AllCaps\">int. caf\u00e9 - </Text>"
      "<Text Style=\"Bold+AllCaps\">night</Text><Text> (later)</Text></Paragraph></Content>"
      "<TitlePage><Content><Paragraph Alignment=\"Center\"><Text Style=\"AllCaps\">my "
      "film</Text></Paragraph></Content></TitlePage></FinalDraft>");
  ASSERT_EQ(script.blocks.size(), 1u);
  EXPECT_EQ(script.blocks[0].text, "INT. CAF\u00c9 - NIGHT (later)");
  // The accented capital takes two bytes, so NIGHT begins at 13 and not 12. AllCaps itself leaves
  // no mark, only changed text.
  EXPECT_EQ(script.blocks[0].marks, (Marks{{{13, 18}, core::emphasis::kBold}}));
  ASSERT_EQ(script.title_page.fields.size(), 1u);
  EXPECT_EQ(script.title_page.fields[0].value, "MY FILM");

  // The element settings of a type make every paragraph of it capitals.
  const Script set = parsed(
      "<FinalDraft><Content><Paragraph Type=\"Scene Heading\"><Text>int. house</Text>"
      "</Paragraph><Paragraph Type=\"Action\"><Text>he waits.</Text></Paragraph></Content>"
      "<ElementSettings Type=\"Scene Heading\"><FontSpec Style=\"Bold+AllCaps\"/>"
      "</ElementSettings><ElementSettings Type=\"Action\"><FontSpec Style=\"\"/>"
      "</ElementSettings></FinalDraft>");
  ASSERT_EQ(set.blocks.size(), 2u);
  EXPECT_EQ(set.blocks[0].text, "INT. HOUSE");
  // Only the capitals are taken from the type's font; its Bold does not become a mark on the text.
  EXPECT_TRUE(set.blocks[0].marks.empty());
  EXPECT_EQ(set.blocks[1].text, "he waits.");
}

// References to surrogates or past U+10FFFF stand for no character: each
// reads as one U+FFFD, and the script holds only valid UTF-8.
TEST(FdxRead, CharacterReferencesGiveValidText) {
  struct Case {
    std::string_view text;
    std::string_view read;
  };
  // Each reference is judged by itself, so two surrogates in a row give two replacements. 56320 is
  // 0xDC00 in decimal. The last row holds the highest valid character, which must come through
  // unchanged.
  const Case cases[] = {
      {"a&#xD800;b", "a\uFFFDb"},
      {"a&#xDFFF;&#56320;b", "a\uFFFD\uFFFDb"},
      {"a&#x110000;b", "a\uFFFDb"},
      {"a&#x7FFFFFFF;b", "a\uFFFDb"},
      {"a&#x10FFFF;&#xE9;b", "a\U0010FFFF\u00e9b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text(c.text);
    // The same text goes into an attribute, a paragraph, the continued word and the title page,
    // because each of these places must end up with valid text.
    const Script script =
        parsed("<FinalDraft><Content><Paragraph Type=\"Scene Heading\" Number=\"" + text +
               "\"><Text>" + text +
               "</Text></Paragraph></Content><MoresAndContinueds>"
               "<DialogueBreaks DialogueTop=\"" +
               text +
               "\"/></MoresAndContinueds>"
               "<TitlePage><Content><Paragraph><Text>" +
               text + "</Text></Paragraph></Content></TitlePage></FinalDraft>");
    ASSERT_EQ(script.blocks.size(), 1u);
    EXPECT_EQ(script.blocks[0].text, c.read);
    // The number survives because it does not equal the heading's position.
    EXPECT_EQ(script.blocks[0].scene_number, std::string(c.read));
    EXPECT_EQ(script.vocabulary.word(false, Keyword::Continued), c.read);
    ASSERT_EQ(script.title_page.fields.size(), 1u);
    EXPECT_EQ(script.title_page.fields[0].value, c.read);
  }
}

TEST(FdxRead, RevisionSets) {
  struct Case {
    std::string_view revisions;
    std::uint8_t revision;
    bool marking;
  };
  // Marking needs both a usable set and the exact word "Yes"; "yes" leaves it off. 300 does not
  // fit in eight bits and reads as 0, not as the 44 that cutting it down would give.
  const Case cases[] = {
      {R"(<Revisions ActiveSet="3" RevisionMode="Yes"/>)", 3, true},
      {R"(<Revisions ActiveSet="3" RevisionMode="yes"/>)", 3, false},
      {R"(<Revisions ActiveSet="0" RevisionMode="Yes"/>)", 0, false},
      {R"(<Revisions ActiveSet="300" RevisionMode="Yes"/>)", 0, false},
      {R"(<Revisions RevisionMode="Yes"/>)", 0, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revisions);
    const Script script = parsed("<FinalDraft>" + std::string(c.revisions) + "</FinalDraft>");
    EXPECT_EQ(script.settings.revision, c.revision);
    EXPECT_EQ(script.settings.mark_revisions, c.marking);
  }
}

TEST(FdxRead, Failures) {
  struct Case {
    std::string_view text;
    std::string_view shown;  // empty: any reader message
  };
  // The first two rows are well-formed with the wrong root, which is named without its prefix. The
  // others fail as XML or for their document type, and there only the common opening of the
  // message is checked, so the XML reader's own wording can change.
  const Case cases[] = {
      {"<Script><Content/></Script>", "not a Final Draft file: root element is <Script>"},
      {"<x:Other xmlns:x=\"u\"/>", "not a Final Draft file: root element is <Other>"},
      {"<!DOCTYPE FinalDraft [<!ENTITY e \"boom\">]><FinalDraft/>", ""},
      {"<FinalDraft><Content>", ""},
      {"", ""},
      {"<FinalDraft/><FinalDraft/>", ""},
      {"just text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = parse(c.text);
    ASSERT_FALSE(result.has_value());
    const std::string shown = message(result.error());
    EXPECT_TRUE(shown.starts_with("not a Final Draft file: ")) << shown;
    if (!c.shown.empty()) {
      EXPECT_EQ(shown, c.shown);
    }
  }
}

// Ill-formed bytes read as U+FFFD (three bytes each), yet the error points into the file itself.
TEST(FdxRead, ErrorPositionCountsBytesOfTheFile) {
  // The fault is the end tag of Content arriving while Paragraph is still open.
  const std::string valid = "<FinalDraft><Content><Paragraph></Content></FinalDraft>";
  const auto plain = parse_file(valid);
  ASSERT_FALSE(plain.has_value());
  const std::string where = message(plain.error());
  // The offset is the last word of the message, so this test depends on the message ending in a
  // bare number.
  const std::string offset = where.substr(where.rfind(' ') + 1);

  // Two stray bytes before the fault: the file offset moves by two, not by six.
  const std::string stray = "<FinalDraft><Content><Paragraph>\xff\xfe</Content></FinalDraft>";
  const auto shifted = parse_file(stray);
  ASSERT_FALSE(shifted.has_value());
  const std::string text = message(shifted.error());
  EXPECT_EQ(text.substr(text.rfind(' ') + 1), std::to_string(std::stoul(offset) + 2)) << text;
  // Here the stray bytes are replaced before parsing, so the position counts six bytes for them
  // where the file has two, and the two messages must differ.
  EXPECT_NE(message(parse(core::utf8::lossy(stray)).error()), text);
}

TEST(FdxRead, LenientAboutTheRest) {
  // A namespaced root, no Content, unknown elements and an undeclared entity.
  const Script empty = parsed("<?xml version=\"1.0\"?><fd:FinalDraft xmlns:fd=\"urn:x\"/>");
  EXPECT_TRUE(empty.blocks.empty());
  EXPECT_TRUE(empty.title_page.fields.empty());
  EXPECT_FALSE(empty.settings.scene_numbers);
  EXPECT_TRUE(empty.settings.auto_continued);

  // An unknown type falls back to Action, and the undeclared entity stays as typed. Font and Inner
  // are skipped with their text, and the two Text runs join without a space, which gives "bc".
  const Script odd = parsed(
      body("<Unknown/><Paragraph Type=\"Nope\"><Text>a &amp; &unknown; b</Text><Font>x</Font>"
           "<Text><Inner>skipped</Inner>c</Text></Paragraph>"));
  ASSERT_EQ(odd.blocks.size(), 1u);
  EXPECT_EQ(odd.blocks[0].kind, ElementKind::Action);
  EXPECT_EQ(odd.blocks[0].text, "a & &unknown; bc");
}

}  // namespace
}  // namespace vorlan_formats::fdx
