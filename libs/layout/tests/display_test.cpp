#include <vorlan_layout/display.hpp>

#include <gtest/gtest.h>

namespace vorlan_layout::display {
namespace {

using vorlan_core::drama::Insert;
using vorlan_core::drama::Pieces;
using vorlan_core::drama::Text;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
using vorlan_core::text::Range;
using Pairs = std::vector<OffsetPair>;

constexpr Emphasis kBold{true, false, false};

struct Lookup {
  std::size_t from;
  std::size_t to;
};

void expect_to_display(const DisplayMap& map, std::initializer_list<Lookup> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "to_display " << c.from);
    EXPECT_EQ(map.to_display(c.from), c.to);
  }
}

void expect_to_source(const DisplayMap& map, std::initializer_list<Lookup> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "to_source " << c.from);
    EXPECT_EQ(map.to_source(c.from), c.to);
  }
}

TEST(Display, UpperCaseThatKeepsLengthsIsTheShiftedIdentity) {
  const Shown heading = display_text("int. house - day", {Mark{{5, 10}, kBold}}, true, {});
  EXPECT_EQ(heading.text, "INT. HOUSE - DAY");
  EXPECT_TRUE(heading.map.pairs.empty());
  EXPECT_EQ(heading.map.source_len, 16u);
  EXPECT_EQ(heading.marks, (Marks{Mark{{5, 10}, kBold}}));
  expect_to_display(heading.map, {{1, 4}, {16, 19}, {99, 19}});
  expect_to_source(heading.map, {{4, 1}, {0, 0}, {1, 0}, {3, 0}, {99, 16}});

  const std::string cue = "\u0627\u062D\u0645\u062F";  // Urdu has no case
  const Shown urdu = display_text(cue, {}, true, {});
  EXPECT_EQ(urdu.text, cue);
  EXPECT_TRUE(urdu.map.pairs.empty());
  EXPECT_TRUE(display_text("", {}, true, {}).map.pairs.empty());
  EXPECT_EQ(display_text("Mixed Case", {}, false, {}).text, "Mixed Case");
}

TEST(Display, UpperCaseThatGrowsGetsPairs) {
  const Shown street = display_text("stra\u00DFe", {Mark{{4, 6}, kBold}}, true, {});
  EXPECT_EQ(street.text, "STRASSE");
  EXPECT_EQ(street.map.pairs, (Pairs{{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {6, 9}, {7, 10}}));
  expect_to_display(street.map, {{5, 7}, {6, 9}, {100, 10}});
  expect_to_source(street.map, {{8, 4}, {9, 6}, {2, 0}, {10, 7}, {50, 7}});
  EXPECT_EQ(street.marks, (Marks{Mark{{4, 6}, kBold}}));  // "SS"

  // A two-byte letter whose capital is one byte also changes the map.
  EXPECT_FALSE(display_text("\u0131x", {}, true, {}).map.pairs.empty());  // dotless i -> I
}

TEST(Display, SuffixMapsBackToTheEndOfTheCue) {
  const Shown cue = display_text("Maya", {}, true, "(CONT'D)");
  EXPECT_EQ(cue.text, "MAYA (CONT'D)");
  for (std::size_t shown = 7; shown <= 16; ++shown) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(cue.map.to_source(shown), 4u);
  }
  const Shown grown = display_text("stra\u00DFe", {}, true, "(CONT'D)");
  EXPECT_EQ(grown.map.to_source(13), 7u);
}

TEST(Display, DramaPieces) {
  const Shown cue = display_pieces("Ali", {}, Pieces{Text{{0, 3}}, Insert{":"}});
  EXPECT_EQ(cue.text, "Ali:");
  // The end of the name keeps a place before the colon: the caret there is drawn before it.
  EXPECT_EQ(cue.map.pairs, (Pairs{{0, 3}, {1, 4}, {2, 5}, {3, 6}, {3, 7}}));
  expect_to_display(cue.map, {{3, 6}, {2, 5}});
  expect_to_source(cue.map, {{5, 2}, {6, 3}, {7, 3}, {0, 0}});

  // "ab[cd]ef" showing "ab" and "ef" with the middle hidden.
  const Shown cut = display_pieces("ab[cd]ef", {Mark{{3, 5}, kBold}, Mark{{0, 8}, kBold}},
                                   Pieces{Insert{"("}, Text{{0, 2}}, Text{{6, 8}}, Insert{")"}});
  EXPECT_EQ(cut.text, "(abef)");
  EXPECT_EQ(
      cut.map.pairs,
      (Pairs{{0, 4}, {1, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 7}, {8, 8}, {8, 9}}));
  expect_to_display(cut.map, {{3, 6}, {6, 6}, {8, 8}});
  // Before "e" is "e", not hidden; the closing parenthesis and before it are the end.
  expect_to_source(cut.map, {{6, 6}, {5, 1}, {3, 0}, {4, 0}, {8, 8}, {9, 8}});
  // A mark inside hidden text is an empty range where the next shown text begins; a mark over
  // the whole text stops before the inserted parenthesis.
  EXPECT_EQ(cut.marks, (Marks{Mark{{3, 3}, kBold}, Mark{{1, 5}, kBold}}));

  // Hidden text between a range and an inserted label: the source place after "b" is drawn
  // after "b", before the label, and the hidden "-" is reached from neither side.
  const Shown place = display_pieces("ab-c", {Mark{{2, 3}, kBold}, Mark{{0, 2}, kBold}},
                                     Pieces{Text{{0, 2}}, Insert{"|"}, Text{{3, 4}}});
  EXPECT_EQ(place.text, "ab|c");
  EXPECT_EQ(place.map.pairs, (Pairs{{0, 3}, {1, 4}, {2, 5}, {2, 6}, {3, 6}, {4, 7}}));
  expect_to_display(place.map, {{2, 5}, {3, 6}});
  expect_to_source(place.map, {{5, 2}, {6, 3}, {7, 4}});
  EXPECT_EQ(place.marks, (Marks{Mark{{3, 3}, kBold}, Mark{{0, 2}, kBold}}));

  // Hidden text at the end, ranges past the text, an empty text.
  const Shown tail = display_pieces("abcd", {}, Pieces{Text{{0, 2}}, Text{{1, 99}}});
  EXPECT_EQ(tail.text, "abcd");
  EXPECT_EQ(display_pieces("abcd", {}, Pieces{Text{{0, 1}}}).map.pairs,
            (Pairs{{0, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(display_pieces("", {}, Pieces{Insert{"x"}}).map.pairs, (Pairs{{0, 4}}));
}

TEST(Display, DramaPiecesKeepCharactersWhole) {
  const std::string text = "\u0627\u0628";                           // two 2-byte letters
  const Shown off = display_pieces(text, {}, Pieces{Text{{1, 3}}});  // bounds inside letters
  EXPECT_EQ(off.text, "\u0627");
  EXPECT_EQ(off.map.pairs, (Pairs{{0, 3}, {2, 5}, {4, 5}}));
  EXPECT_EQ(off.map.to_display(1), 3u);  // inside the first letter
}

}  // namespace
}  // namespace vorlan_layout::display
