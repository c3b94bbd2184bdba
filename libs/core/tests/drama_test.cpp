/*
 * Tests how a script is shown in the Urdu drama form. One group checks pieces, lists of text
 * ranges and inserted strings that shown joins into what the reader sees. The other runs a whole
 * script through the steps in order: directions feeds blocks, blocks feeds headings, and a
 * heading's entry goes into pieces. Ranges count UTF-8 bytes, so an Urdu letter takes two.
 */
#include <vorlan_core/drama.hpp>

#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::drama {
namespace {

using element::ElementKind;
using script::Block;
using script::Script;

// The two overloads let an expected list mix ranges of the text with inserted strings.
Piece piece(std::size_t start, std::size_t end) {
  return Text{{start, end}};
}
Piece piece(std::string text) {
  return Insert{std::move(text)};
}

// True when the pieces hold exactly one Text and it covers the whole text.
bool shows_whole_text_once(std::string_view text, const Pieces& pieces) {
  std::size_t count = 0;
  for (const Piece& p : pieces) {
    if (const auto* t = std::get_if<Text>(&p)) {
      ++count;
      // A shortened or shifted range is refused at once, and the count at the end refuses a
      // missing or doubled one. Empty text needs its piece too, with the range 0 to 0.
      if (t->range != text::Range{0, text.size()}) return false;
    }
  }
  return count == 1;
}

TEST(Drama, CuePieces) {
  struct Case {
    std::string_view text, shown;
  };
  const Case cases[] = {
      {"احمد", "احمد:"},
      {"احمد:", "احمد:"},
      {"احمد:  ", "احمد:  "},
      {"AHMED (V.O.)", "AHMED (V.O.):"},
      {"", ""},
      {"  ", "  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Pieces p = cue_pieces(c.text);
    EXPECT_TRUE(shows_whole_text_once(c.text, p));
    EXPECT_EQ(shown(c.text, p), c.shown);
  }
}

TEST(Drama, ActionPieces) {
  struct Case {
    std::string_view text, shown;
  };
  // A direction whose body is already bracketed stays as it is, with or without a number in front.
  // "1. he waits (long)" is wrapped because its bracket does not open the body, and blank text is
  // left alone.
  const Case cases[] = {
      {"وہ اندر آتا ہے", "(وہ اندر آتا ہے)"},
      {"(وہ اندر آتا ہے)", "(وہ اندر آتا ہے)"},
      {"  (وہ اندر آتا ہے) ", "  (وہ اندر آتا ہے) "},
      {"۱۔ (وہ اندر آتا ہے)", "۱۔ (وہ اندر آتا ہے)"},
      {"12- (he waits)", "12- (he waits)"},
      {"12 - (he waits)", "(12 - (he waits))"},  // a stop must follow the number directly
      {"1.", "(1.)"},                            // a number with no body is no bracketed direction
      {"1. he waits (long)", "(1. he waits (long))"},
      {"(", "(()"},
      {"", ""},
      {" \n", " \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Pieces p = action_pieces(c.text);
    EXPECT_TRUE(shows_whole_text_once(c.text, p));
    EXPECT_EQ(shown(c.text, p), c.shown);
  }
}

TEST(Drama, HeadingPiecesShowThePanelAndMapToTheText) {
  const std::string_view text = "اندرونی۔ گھر - رات";
  const Pieces p = heading_pieces(text, {}, "۳", "احمد، سارہ");
  // The prefix takes 14 bytes, its stop two and the space one, so the place starts at 17. Stop,
  // spaces and dash are in no range; the inserts stand in for them.
  EXPECT_EQ(p, (Pieces{piece("سین نمبر ۳\n"), piece("کردار: احمد، سارہ\n"), piece("مقام: "),
                       piece(0, 14), piece("، "), piece(17, 23), piece("\nوقت: "), piece(26, 32)}));
  EXPECT_EQ(shown(text, p), "سین نمبر ۳\nکردار: احمد، سارہ\nمقام: اندرونی، گھر\nوقت: رات");
  EXPECT_EQ(text.substr(17, 6), "گھر");
  EXPECT_EQ(text.substr(26, 6), "رات");
}

TEST(Drama, HeadingPiecesShownText) {
  lang::Vocabulary words;
  // The rows with other prefixes must still split with this word set. The prefix in the first row
  // begins with the same letters and has to be kept whole.
  words.set(true, lang::Keyword::Interior, "اندر");
  struct Case {
    std::string_view text, cast, shown;
  };
  // The time is what follows the last dash, so the row with two dashes keeps the first one in the
  // place. A dash with nothing after it stays in the place too, and an empty cast leaves out its
  // line.
  const Case cases[] = {
      {"اندرونی۔ گھر - رات", "", "سین نمبر 7\nمقام: اندرونی، گھر\nوقت: رات"},
      {"گھر - رات", "", "سین نمبر 7\nمقام: گھر\nوقت: رات"},
      {"  گھر \u2013 رات - شام  ", "", "سین نمبر 7\nمقام: گھر \u2013 رات\nوقت: شام"},
      {"گھر -", "", "سین نمبر 7\nمقام: گھر -"},
      {"INT.", "", "سین نمبر 7\nمقام: INT"},
      {"INT. - NIGHT", "", "سین نمبر 7\nمقام: INT\nوقت: NIGHT"},
      {" EXT. ROAD - DAY ", "ZARA", "سین نمبر 7\nکردار: ZARA\nمقام: EXT، ROAD\nوقت: DAY"},
      {"اندر کمرہ", "", "سین نمبر 7\nمقام: اندر، کمرہ"},  // the writer's own prefix
      {"   ", "", "سین نمبر 7\nمقام: "},
      {"", "", "سین نمبر 7\nمقام: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(c.text, heading_pieces(c.text, words, "7", c.cast)), c.shown);
  }
  // White space only: the place is the empty stretch at the end of the text.
  EXPECT_EQ(heading_pieces("   ", words, "7", "").back(), piece(3, 3));
}

TEST(Drama, ShownClampsStrayRanges) {
  // The text has 6 bytes, so 99 is cut to 6. The range 1 to 2 is the second half of a two-byte
  // letter and must add nothing, not a broken character.
  EXPECT_EQ(shown("گھر", {piece(0, 99), piece("!"), piece(1, 2)}), "گھر!");
}

TEST(Drama, EndAndBreakLines) {
  struct Case {
    ElementKind kind;
    std::string_view text;
    bool end, brk;
  };
  // The whole line has to match: FADE OUT TO BLACK starts like an end line but is none. Letter
  // case, outer blanks and a final stop or colon make no difference to an end line.
  const Case cases[] = {
      {ElementKind::Transition, "THE END.", true, false},
      {ElementKind::Centered, "(The End)", true, false},
      {ElementKind::Action, "— ختم شد —", true, false},
      {ElementKind::Transition, "FADE OUT:", true, false},
      {ElementKind::Transition, "  fade out.  ", true, false},
      {ElementKind::Centered, "END OF EPISODE", true, false},
      {ElementKind::Transition, "FADE OUT TO BLACK", false, false},
      {ElementKind::Centered, "[COMMERCIAL BREAK]", false, true},
      {ElementKind::Centered, "<وقفہ>", false, true},
      {ElementKind::Centered, "- Ad Break -", false, true},
      {ElementKind::Action, "BREAK", false, false},
      {ElementKind::Centered, "[END]", false, false},  // brackets are stripped for breaks only
      {ElementKind::Centered, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Block b = Block::make(c.kind, std::string(c.text));
    EXPECT_EQ(is_end(b), c.end);
    EXPECT_EQ(is_break(b), c.brk);
  }
}

// Three scenes of an Urdu drama: the second heading is English, so left to
// right and outside the form, yet it still counts for the scene numbers.
Script drama_script() {
  Script s;
  s.settings.language = lang::ScriptLanguage::Urdu;
  s.settings.urdu_format = lang::UrduFormat::Drama;
  s.settings.numerals = lang::NumeralStyle::Urdu;
  // Block 6 spells this other name Ahmad, so the match has to ignore case.
  s.profiles.push_back({"احمد", "", {"AHMAD"}, std::nullopt});
  // The tests below address these blocks by index, so a block added in the middle shifts their
  // numbers.
  const std::pair<ElementKind, std::string_view> blocks[] = {
      {ElementKind::SceneHeading, "اندرونی۔ گھر - رات"},  // 0
      {ElementKind::Action, "وہ اندر آتا ہے"},
      {ElementKind::Character, "احمد"},
      {ElementKind::Dialogue, "کیا حال ہے؟"},
      {ElementKind::Character, "احمد (V.O.)"},  // same speaker
      {ElementKind::Dialogue, "..."},           // 5: no strong character
      {ElementKind::Character, "Ahmad"},        // another name of the same speaker
      {ElementKind::Character, "سارہ"},
      {ElementKind::Dialogue, "ٹھیک"},
      {ElementKind::SceneHeading, "EXT. GARDEN - DAY"},  // 9
      {ElementKind::Character, "AHMED"},
      {ElementKind::Dialogue, "کیا حال ہے؟"},
      {ElementKind::Character, "ZARA"},  // 12: dual
      {ElementKind::Dialogue, "Fine."},
      {ElementKind::SceneHeading, "اندرونی۔ دفتر"},  // 14
  };
  for (const auto& [kind, text] : blocks) s.blocks.push_back(Block::make(kind, std::string(text)));
  s.blocks[12].dual = true;
  return s;
}

TEST(Drama, DirectionsBlocksAndHeadings) {
  const Script s = drama_script();
  const std::vector<bool> rtl = directions(s);
  // Block 10, a Latin cue before an Urdu line, is expected right to left. Block 6, a Latin cue
  // with no line, and block 12, before an English line, are not.
  EXPECT_EQ(rtl, (std::vector<bool>{true, true, true, true, true, true, false, true, true, false,
                                    true, true, false, false, true}));

  std::vector<bool> dual;
  for (const Block& b : s.blocks) dual.push_back(b.dual);
  dual.resize(13);  // a shorter list: the missing flags count as false
  const std::vector<bool> drama = blocks(s, rtl, dual);
  EXPECT_EQ(drama, (std::vector<bool>{true, true, true, true, true, true, false, true, true, false,
                                      true, true, false, false, true}));

  const auto info = headings(s, drama);
  ASSERT_EQ(info.size(), s.blocks.size());
  // Cues 2, 4 and 6 are one speaker, so the cast has two names, in the order of their first cues.
  EXPECT_EQ(info[0], (Heading{"۱", "احمد، سارہ"}));
  EXPECT_EQ(info[9], std::nullopt);
  // The number is 3 because heading 9 is counted without having an entry. No cue follows this
  // heading, hence the empty cast.
  EXPECT_EQ(info[14], (Heading{"۳", ""}));
  for (std::size_t i = 1; i < 14; ++i) {  // block 9 is checked above
    EXPECT_EQ(info[i], std::nullopt) << i;
  }

  EXPECT_EQ(shown(s.blocks[0].text, pieces(s, 0, info[0])),
            "سین نمبر ۱\nکردار: احمد، سارہ\nمقام: اندرونی، گھر\nوقت: رات");
  EXPECT_EQ(pieces(s, 9, info[9]), (Pieces{piece(0, s.blocks[9].text.size())}));
  EXPECT_EQ(shown(s.blocks[1].text, pieces(s, 1, std::nullopt)), "(وہ اندر آتا ہے)");
  EXPECT_EQ(shown(s.blocks[2].text, pieces(s, 2, std::nullopt)), "احمد:");
  EXPECT_EQ(pieces(s, 3, std::nullopt), (Pieces{piece(0, s.blocks[3].text.size())}));
  // An index just past the last block gives an empty list.
  EXPECT_TRUE(pieces(s, s.blocks.size(), std::nullopt).empty());
}

TEST(Drama, ScreenplayFormatTakesNoBlocks) {
  Script s = drama_script();
  s.settings.urdu_format = lang::UrduFormat::Screenplay;
  const std::vector<bool> rtl = directions(s);
  EXPECT_FALSE(rtl[10]);  // the cue keeps its own direction
  EXPECT_TRUE(rtl[5]);    // no strong character: the script's language
  const std::vector<bool> drama = blocks(s, rtl, {});
  // Right-to-left blocks alone are not enough: without the drama format none is taken, and
  // headings then returns an empty entry for each block.
  EXPECT_EQ(drama, std::vector<bool>(s.blocks.size(), false));
  EXPECT_EQ(headings(s, drama), std::vector<std::optional<Heading>>(s.blocks.size()));

  s.settings.language = lang::ScriptLanguage::Bilingual;
  // In a bilingual script the same block of dots falls back to left to right.
  EXPECT_FALSE(directions(s)[5]);
}

}  // namespace
}  // namespace vorlan_core::drama
