/*
 * Pins the plain-text export character by character, on a page 60 columns wide. The helpers build
 * small scripts and the expected padding, so a test reads as the columns it expects. Width and
 * wrapping come first, since the indents and line breaks of the later tests rest on them; then the
 * title page, the screenplay columns, page breaks and revision marks, and the Urdu drama form with
 * the case where it gives way to the screenplay layout. The last test feeds in broken UTF-8.
 */
#include <vorlan_formats/text.hpp>

#include <vorlan_core/utf8.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan_formats::text {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
using K = ElementKind;

std::string sp(std::size_t n) {
  return std::string(n, ' ');
}

Block block(K kind, std::string text) {
  return Block::make(kind, std::move(text));
}

Script script_of(std::vector<Block> blocks) {
  Script script;
  script.blocks = std::move(blocks);
  return script;
}

Script drama_of(std::vector<Block> blocks) {
  Script script = script_of(std::move(blocks));
  script.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  script.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  return script;
}

// One space goes between words and none at the ends, so n words of length k take n * k + n - 1
// columns: seven of "abcd" take 34.
std::string repeat(std::string_view word, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + std::string(word);
  return out;
}

TEST(PlainText, WidthAndWrap) {
  EXPECT_EQ(width("abc"), 3u);
  EXPECT_EQ(width("کَیا"), 3u);  // the zabar takes no column
  EXPECT_EQ(width("a\u200Bb"), 2u);
  EXPECT_EQ(wrap("", 10), std::vector<std::string>{""});
  EXPECT_EQ(wrap(" \t ", 10), std::vector<std::string>{""});
  EXPECT_EQ(wrap("  a   b ", 3), (std::vector<std::string>{"a b"}));
  // A word wider than the limit stays whole on its own line, and "bb c" needs 4 columns, so it
  // splits.
  EXPECT_EQ(wrap("aaaa bb c", 3), (std::vector<std::string>{"aaaa", "bb", "c"}));
  EXPECT_EQ(wrap("aa bb", 5), (std::vector<std::string>{"aa bb"}));
  // Vowel marks do not count, so four marked words fit where the bytes would not.
  EXPECT_EQ(wrap("کَیا کَیا", 7), (std::vector<std::string>{"کَیا کَیا"}));

  std::string out;
  // The padding is (60 - width) / 2, rounded down: 53 / 2 gives 26 for "THE END", and an empty
  // line still gets its 30. centre() appends to the string, hence the clear() before the next
  // call.
  centre(out, "THE END\n\n  x  ");
  EXPECT_EQ(out, sp(26) + "THE END\n" + sp(30) + "\n" + sp(29) + "x\n");
  out.clear();
  centre(out, "مَیں");
  EXPECT_EQ(out, sp(28) + "مَیں\n");
}

TEST(PlainText, NothingToWrite) {
  EXPECT_EQ(write(Script{}), "\n");
  Script hidden = script_of({block(K::Action, "   ")});
  hidden.title_page.fields.push_back(TitleField::make("Title", "Secret"));
  hidden.title_page.fields.back().hidden = true;
  EXPECT_EQ(write(hidden), "\n");
}

TEST(PlainText, TitlePage) {
  Script other;
  other.title_page.fields = {TitleField::make("Contact", " 1 Main St \nTown"),
                             TitleField::make("Draft date", "2024")};
  EXPECT_EQ(write(other), "\n1 Main St\nTown\n\n2024\n\n\n" + std::string(60, '=') + "\n");

  Script full;
  // The fields are out of order on purpose: the title leads, the episode title follows the source,
  // and the draft date goes last. "TITLE" shows that the key's case does not matter.
  full.title_page.fields = {TitleField::make("Draft date", "2024"),
                            TitleField::make("TITLE", "Big Fish"),
                            TitleField::make("Episode Title", "Pilot"),
                            TitleField::make("Author", "Me"), TitleField::make("Source", "A book")};
  EXPECT_EQ(write(full), sp(26) + "Big Fish\n\n" + sp(29) + "Me\n\n" + sp(27) + "A book\n" +
                             sp(27) + "Pilot\n\n\n\n2024\n\n\n" + std::string(60, '=') + "\n");
}

TEST(PlainText, ScreenplayColumns) {
  const Script script = script_of({
      block(K::SceneHeading, "int. house - day"),
      block(K::Action, "He sits."),
      block(K::Character, "bob"),
      block(K::Parenthetical, "(quietly)"),
      block(K::Dialogue, "Hello there."),
      block(K::Lyric, "la la"),
      block(K::Shot, "angle on bob"),
      block(K::Transition, "CUT TO:"),
      block(K::Centered, "twenty characters!!!"),
  });
  // The transition ends at column 60 (53 + 7), and the centred line has 20 columns left on either
  // side. Headings, cues and shots come out in capitals.
  EXPECT_EQ(write(script), "INT. HOUSE - DAY\n\nHe sits.\n\n" + sp(22) + "BOB\n" + sp(16) +
                               "(quietly)\n" + sp(10) + "Hello there.\n" + sp(10) + "la la\n\n" +
                               "ANGLE ON BOB\n\n" + sp(53) + "CUT TO:\n\n" + sp(20) +
                               "twenty characters!!!\n");
}

TEST(PlainText, WrapsByKind) {
  const std::string forty = repeat("abcd", 8);  // 39 columns
  const Script script = script_of(
      {block(K::Character, "ANN"), block(K::Dialogue, forty + "\n" + std::string(40, 'x'))});
  // Seven words fill 34 columns and the eighth would make 39, too wide for dialogue, so it wraps.
  // The 40 letters without a space run over the limit uncut.
  EXPECT_EQ(write(script), sp(22) + "ANN\n" + sp(10) + repeat("abcd", 7) + "\n" + sp(10) +
                               "abcd\n" + sp(10) + std::string(40, 'x') + "\n");
}

TEST(PlainText, PagesContinuedAndRevisions) {
  Block revised = block(K::Action, "He sits.");
  revised.revision = 1;
  Block long_revised = block(K::Action, std::string(60, 'y'));
  long_revised.revision = 2;
  Block broken = block(K::Action, "Next page.");
  broken.page_break_before = true;
  const Script script = script_of(
      {block(K::Character, "BOB"), block(K::Dialogue, "Hi."), block(K::Action, "  "), revised,
       long_revised, block(K::Character, "BOB"), block(K::Dialogue, "Again."), broken,
       block(K::Centered, "[COMMERCIAL BREAK]"), block(K::SceneHeading, "INT. CAR")});
  // The star stands after 62 columns whatever the line's length (8 + 54, 60 + 2), and revisions 1
  // and 2 get the same one. The blank action adds no line, the returning speaker gets (CONT'D),
  // and a page break is three empty lines, which the commercial break also causes after itself.
  EXPECT_EQ(write(script), sp(22) + "BOB\n" + sp(10) + "Hi.\n\n" + "He sits." + sp(54) + "*\n\n" +
                               std::string(60, 'y') + sp(2) + "*\n\n" + sp(22) + "BOB (CONT'D)\n" +
                               sp(10) + "Again.\n\n\n\nNext page.\n\n" + sp(21) +
                               "[COMMERCIAL BREAK]\n\n\n\nINT. CAR\n");

  Script per_page = script_of({block(K::SceneHeading, "INT. A"), block(K::SceneHeading, "INT. B")});
  per_page.settings.scene_per_page = true;
  // The first heading gets no break, so the text does not open with empty lines.
  EXPECT_EQ(write(per_page), "INT. A\n\n\n\nINT. B\n");
}

TEST(PlainText, DramaForm) {
  const std::string words = repeat("لفظ", 20);
  const Script script = drama_of({block(K::Character, "احمد"), block(K::Dialogue, words),
                                  block(K::Character, "احمد"), block(K::Dialogue, "جی")});
  // The cue leads the speech's first line; the rest hangs under the text.
  EXPECT_EQ(write(script), "احمد: " + repeat("لفظ", 13) + "\n" + sp(6) + repeat("لفظ", 7) +
                               "\n\nاحمد: جی\n\n\n" + sp(27) + "ختم شد\n");

  // A script that already closes with the end mark does not get a second one.
  const Script ended = drama_of({block(K::Action, "وہ آتا ہے"), block(K::Centered, "ختم شد")});
  EXPECT_EQ(write(ended), "(وہ آتا ہے)\n\n" + sp(27) + "ختم شد\n");

  // A cue with nothing of its speech after it is written on its own line.
  const Script lone = drama_of({block(K::Character, "سارہ"), block(K::Action, "خاموشی")});
  EXPECT_EQ(write(lone), "\nسارہ:\n\n(خاموشی)\n\n\n" + sp(27) + "ختم شد\n");
}

TEST(PlainText, DramaBreakStartsOnePage) {
  const Script script = drama_of({block(K::Centered, "وقفہ"), block(K::Character, "احمد"),
                                  block(K::Dialogue, "جی"), block(K::Centered, "ختم")});
  // The break gives a single gap of three empty lines, and the centred "ختم" counts as an ending,
  // so no end mark is added.
  EXPECT_EQ(write(script), sp(28) + "وقفہ\n\n\n\nاحمد: جی\n\n" + sp(28) + "ختم\n");
}

TEST(PlainText, DualPairKeepsScreenplayLayout) {
  Block second = block(K::Character, "سارہ");
  second.dual = true;
  const Script script = drama_of(
      {block(K::Character, "احمد"), block(K::Dialogue, "سلام"), second, block(K::Dialogue, "جی")});
  // One dual cue turns the whole script to screenplay columns, without the colon after the cue or
  // the end mark, although the settings still ask for drama.
  EXPECT_EQ(write(script),
            sp(22) + "احمد\n" + sp(10) + "سلام\n\n" + sp(22) + "سارہ\n" + sp(10) + "جی\n");
}

TEST(PlainText, RepairsTextThatIsNotUtf8) {
  // FF and C0 never occur in UTF-8, and E2 82 is a three-byte character cut short. The cut pair
  // becomes one U+FFFD, not two, as the line end right after it shows.
  Script script = script_of({block(K::Action, "a\xFF b\xE2\x82")});
  script.title_page.fields.push_back(TitleField::make("Title", "Big\xC0"));
  const std::string written = write(script);
  EXPECT_TRUE(vorlan_core::utf8::is_valid(written)) << written;
  EXPECT_NE(written.find("a\uFFFD b\uFFFD\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Big\uFFFD\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace vorlan_formats::text
