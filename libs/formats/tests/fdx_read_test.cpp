#include <vorlan_formats/fdx.hpp>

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

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VORLAN_TEST_DATA) + "/fdx/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Script parsed(std::string_view text) {
  auto script = parse(text);
  EXPECT_TRUE(script.has_value()) << (script ? "" : message(script.error()));
  return script.value_or(Script{});
}

std::string body(std::string_view paragraphs) {
  return "<FinalDraft><Content>" + std::string(paragraphs) + "</Content></FinalDraft>";
}

Block block(ElementKind kind, std::string text, Marks marks = {}) {
  return Block::make(kind, std::move(text)).with_marks(std::move(marks));
}

TEST(FdxRead, BodyFixture) {
  const Script script = parsed(fixture("body.fdx"));
  std::vector<Block> want = {
      block(ElementKind::SceneHeading, "INT. HOUSE - DAY"),
      block(ElementKind::Action, "Plain general text."),
      block(ElementKind::Centered, "THE END?"),
      block(ElementKind::Transition, "CUT TO:"),
      block(ElementKind::Action, "lower-case type is action"),
      block(ElementKind::Action, "Hello world", {{{0, 6}, {true, false, true}}}),
      block(ElementKind::Action, "tiltno", {{{0, 4}, core::emphasis::kItalic}}),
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
  want[13].dual = want[16].dual = true;
  ASSERT_EQ(script.blocks.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(script.blocks[i], want[i]);
  }
  EXPECT_TRUE(script.title_page.fields.empty());
  EXPECT_EQ(script.settings, core::script::ScriptSettings{});
  EXPECT_EQ(script.vocabulary, core::lang::Vocabulary{});
}

TEST(FdxRead, TitlePageSettingsAndWords) {
  const Script script = parsed(fixture("title.fdx"));
  using core::script::TitleField;
  auto field = [](std::string_view key, std::string_view value, Marks marks = {}) {
    auto f = TitleField::make(key, value);
    f.marks = std::move(marks);
    return f;
  };
  const std::vector<TitleField> want = {
      field("Title", "MY FILM", {{{0, 7}, core::emphasis::kBold}}),
      field("Credit", "Written by"),
      field("Author", "The Writer"),
      field("Notes", "Draft 2"),
      field("Contact", "1 Main St\nCity", {{{10, 14}, core::emphasis::kItalic}}),
  };
  EXPECT_EQ(script.title_page.fields, want);

  // 1, none, 3: sequential, so the numbers are dropped.
  ASSERT_EQ(script.blocks.size(), 3u);
  for (const Block& b : script.blocks) EXPECT_FALSE(b.scene_number);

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
    bool any = false;
    for (const Block& b : script.blocks) any |= b.scene_number.has_value();
    EXPECT_EQ(any, c.kept);
  }
}

TEST(FdxRead, TitleCreditRules) {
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
  EXPECT_EQ(script.title_page.fields[1].value, " by \nScreenplay By\nتحریر");
  EXPECT_EQ(script.title_page.fields[2].key, "Author");
  EXPECT_EQ(script.title_page.fields[2].value, "Someone");
  EXPECT_EQ(script.title_page.fields[3].key, "Contact");
  EXPECT_EQ(script.title_page.fields[3].value, "Later");
}

TEST(FdxRead, RevisionSets) {
  struct Case {
    std::string_view revisions;
    std::uint8_t revision;
    bool marking;
  };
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

TEST(FdxRead, LenientAboutTheRest) {
  // A namespaced root, no Content, unknown elements and an undeclared entity.
  const Script empty = parsed("<?xml version=\"1.0\"?><fd:FinalDraft xmlns:fd=\"urn:x\"/>");
  EXPECT_TRUE(empty.blocks.empty());
  EXPECT_TRUE(empty.title_page.fields.empty());
  EXPECT_FALSE(empty.settings.scene_numbers);
  EXPECT_TRUE(empty.settings.auto_continued);

  const Script odd = parsed(
      body("<Unknown/><Paragraph Type=\"Nope\"><Text>a &amp; &unknown; b</Text><Font>x</Font>"
           "<Text><Inner>skipped</Inner>c</Text></Paragraph>"));
  ASSERT_EQ(odd.blocks.size(), 1u);
  EXPECT_EQ(odd.blocks[0].kind, ElementKind::Action);
  EXPECT_EQ(odd.blocks[0].text, "a & &unknown; bc");
}

}  // namespace
}  // namespace vorlan_formats::fdx
