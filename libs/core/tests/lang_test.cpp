/*
 * Checks the language helpers, which are text direction, numerals, keyword codes and the user's
 * vocabulary, together with the revision colours. A vocabulary holds only words that differ from
 * the built-in ones, so looking a word up falls back to the default and clearing one restores it.
 * Words are kept per language, with the flag true for Urdu.
 */
#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::lang {
namespace {

TEST(Lang, DetectDirection) {
  struct Case {
    std::string_view text;
    Direction expected;
  };
  // The first letter with a direction decides, and digits and punctuation have none. The search
  // ends at the line break, and text inside an isolate (U+2067 to U+2069) is passed over. A lone
  // right-to-left mark is enough to decide.
  const Case cases[] = {
      {"", Direction::None},
      {"123", Direction::None},
      {"...!", Direction::None},
      {"Hello سلام", Direction::LeftToRight},
      {"سلام Hello", Direction::RightToLeft},
      {"12\nسلام", Direction::None},
      {"\u2067سلام\u2069 Hello", Direction::LeftToRight},
      {"\u200F", Direction::RightToLeft},
      {"(42) Bob", Direction::LeftToRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detect_direction(c.text), c.expected);
  }
}

TEST(Lang, Numerals) {
  EXPECT_EQ(format(NumeralStyle::Urdu, 0), "\u06F0");
  EXPECT_EQ(format(NumeralStyle::Urdu, 2026), "\u06F2\u06F0\u06F2\u06F6");
  EXPECT_EQ(format(NumeralStyle::Western, 4294967295u), "4294967295");
  EXPECT_EQ(format_label(NumeralStyle::Urdu, "A1"), "A\u06F1");
  // Only digits are replaced; the dash and the letter stay.
  EXPECT_EQ(format_label(NumeralStyle::Urdu, "3-4C"), "\u06F3-\u06F4C");
  EXPECT_EQ(format_label(NumeralStyle::Urdu, ""), "");
  EXPECT_EQ(format_label(NumeralStyle::Western, "12A"), "12A");
}

TEST(Lang, KeywordCodes) {
  // Codes are matched exactly, in lower case and with an underscore between words.
  EXPECT_EQ(keyword_from_code("Day"), std::nullopt);
  EXPECT_EQ(keyword_from_code("cut to"), std::nullopt);
  EXPECT_EQ(keyword_from_code("interior_exterior"), Keyword::InteriorExterior);
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    // The cast relies on the enumerators running from 0 without gaps.
    const auto k = static_cast<Keyword>(i);
    EXPECT_EQ(keyword_from_code(code(k)), k);
  }
}

TEST(Lang, VocabularyKeepsOnlyOwnWords) {
  Vocabulary v;
  EXPECT_EQ(v.word(true, Keyword::CutTo), "کٹ:");
  EXPECT_EQ(v.word(false, Keyword::Continued), "(CONT'D)");
  // Trimmed, this equals the built-in word, so nothing is stored.
  v.set(false, Keyword::Night, "  NIGHT ");
  EXPECT_TRUE(v.words.empty());
  v.set(false, Keyword::Night, " EVENING ");
  EXPECT_EQ(v.word(false, Keyword::Night), "EVENING");
  EXPECT_EQ(v.own(false, Keyword::Night), "EVENING");
  EXPECT_EQ(v.own(true, Keyword::Night), std::nullopt);
  v.set(true, Keyword::Night, "شب");
  // An empty word removes the own one, and the built-in night word shows again.
  v.set(true, Keyword::Night, "");
  EXPECT_EQ(v.word(true, Keyword::Night), "رات");
  EXPECT_EQ(v.words.size(), 1u);
}

TEST(Revision, ColorsAndLabels) {
  EXPECT_EQ(revision::color(0).english, "Blue");
  EXPECT_EQ(revision::color(1).english, "Blue");
  EXPECT_EQ(revision::color(8).english, "Cherry");
  EXPECT_EQ(revision::color(9).english, "Blue");
  // Revision numbers count from 1 through eight colours and then wrap: 254 % 8 is 6, which is the
  // seventh colour. Zero is treated as 1.
  EXPECT_EQ(revision::color(255).english, "Salmon");
  EXPECT_EQ(revision::page_label(1, false), "BLUE REVISION");
  EXPECT_EQ(revision::page_label(5, false), "GOLDENROD REVISION");
  EXPECT_EQ(revision::page_label(2, true), "گلابی ترمیم");
}

}  // namespace
}  // namespace vorlan_core::lang
