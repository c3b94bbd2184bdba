/*
 * Checks what is offered for the block being typed: heading prefixes, places, times, cue names and
 * transitions, and the two functions that find where a heading's prefix and its time separator
 * end. Most tests put the typed block after a set of others, ask with the caret at the end of its
 * text and compare the suggestions in order, so ranking is checked too. An expected Completion
 * reads as the suggestions, the index of the typed block and the byte range the offer covers.
 */
#include <vorlan_editor/complete.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor::complete {
namespace {

using namespace testing;
using vorlan_core::lang::Keyword;
using K = ElementKind;
using Texts = std::vector<std::string>;

// The script's blocks, then the block being typed last; the offers for it.
std::optional<Completion> offers_for(std::vector<Block> others, Block typed,
                                     const vorlan_core::lang::Vocabulary& words = {}) {
  others.push_back(std::move(typed));
  Script s = script_of(std::move(others));
  s.vocabulary = words;
  // The typed block comes after the others, so with the three blocks of kHeadings its index is 3,
  // the number seen in the expected values below.
  const std::size_t last = s.blocks.size() - 1;
  return complete(s, last, s.blocks[last].text.size());
}

// No offer and an offer with an empty list both come out as an empty Texts; tests that need to
// tell them apart compare with std::nullopt.
Texts suggestions(const std::optional<Completion>& c) {
  return c ? c->suggestions : Texts{};
}

const std::vector<Block> kHeadings = {
    block(K::SceneHeading, "INT. HOUSE - DAY"),
    block(K::SceneHeading, "EXT. GARDEN – NIGHT"),
    block(K::SceneHeading, "اندرونی۔ گھر - رات"),
};

// A typed entry that is whole (a time, a place, a name seen elsewhere) says so; a part of one
// does not.
TEST(Complete, WholeEntries) {
  // HOUSEBOAT and ALIYA begin with HOUSE and ALI, so a whole entry is here also the start of a
  // longer one and must still count as exact.
  const std::vector<Block> others = {block(K::SceneHeading, "INT. HOUSE - DAY  [FLASHBACK]"),
                                     block(K::SceneHeading, "INT. HOUSEBOAT - NIGHT"),
                                     block(K::SceneHeading, "EXT. HOUSE - NIGHT"),
                                     block(K::Character, "ALIYA"), block(K::Character, "ALI")};
  struct Case {
    Block typed;
    bool exact;
  };
  // ROOM is in no other heading, so the first case is exact because of its time, DAY, alone.
  const Case cases[] = {{block(K::SceneHeading, "INT. ROOM - DAY"), true},
                        {block(K::SceneHeading, "INT. ROOM - DA"), false},
                        {block(K::SceneHeading, "INT. HOUSE"), true},
                        {block(K::SceneHeading, "INT. HOUS"), false},
                        {block(K::Character, "ALI"), true},
                        {block(K::Character, "AL"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.text);
    const auto offer = offers_for(others, c.typed);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->exact, c.exact);
  }
}

TEST(Complete, Gate) {
  const Script s = script_of(
      {block(K::SceneHeading, "INT"), block(K::Action, "INT"), block(K::SceneHeading, "   ")});
  EXPECT_EQ(complete(s, 0, 2), std::nullopt);  // the caret before the end
  EXPECT_EQ(complete(s, 1, 3), std::nullopt);  // an action block
  EXPECT_EQ(complete(s, 2, 3), std::nullopt);  // white space only
  EXPECT_EQ(complete(s, 3, 0), std::nullopt);  // no such block
  EXPECT_EQ(complete(s, 0, 3), (Completion{{"INT. ", "INT./EXT. "}, 0, {0, 3}}));
}

TEST(Complete, HeadingPrefixes) {
  EXPECT_EQ(suggestions(offers_for({}, block(K::SceneHeading, "e"))), (Texts{"EXT. "}));
  EXPECT_EQ(suggestions(offers_for({}, block(K::SceneHeading, "اندرونی"))),
            (Texts{"اندرونی۔ ", "اندرونی/بیرونی۔ "}));
  vorlan_core::lang::Vocabulary words;
  // The flag chooses the side the word joins: false for the English offers, true for the Urdu
  // ones. A word set here comes before the built-in ones and is offered with one full stop and a
  // space, whether it was given with a stop (INSIDE.) or without.
  words.set(false, Keyword::Interior, "INSIDE.");
  words.set(true, Keyword::Interior, "داخلی");
  EXPECT_EQ(suggestions(offers_for({}, block(K::SceneHeading, "i"), words)),
            (Texts{"INSIDE. ", "INT. ", "INT./EXT. ", "I/E. "}));
  EXPECT_EQ(suggestions(offers_for({}, block(K::SceneHeading, "دا"), words)), (Texts{"داخلی۔ "}));
}

TEST(Complete, APrefixAloneOffersNothing) {
  // kHeadings has places to offer, but none is offered until a letter of the place is typed.
  for (const char* t : {"INT.", "INT. ", "int. "}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(offers_for(kHeadings, block(K::SceneHeading, t)), std::nullopt);
  }
}

TEST(Complete, Places) {
  auto c = offers_for(kHeadings, block(K::SceneHeading, "INT. HO"));
  EXPECT_EQ(c, (Completion{{"HOUSE - "}, 3, {5, 7}}));
  // GARDEN is known from an EXT. heading and still offered after INT./EXT., with a plain hyphen
  // though its source has an en dash. "INT./EXT. " is 10 bytes, so "gar" covers 10 to 13.
  c = offers_for(kHeadings, block(K::SceneHeading, "INT./EXT. gar"));
  EXPECT_EQ(c, (Completion{{"GARDEN - "}, 3, {10, 13}}));
  // An Urdu heading gathers only from Urdu headings.
  EXPECT_EQ(suggestions(offers_for(kHeadings, block(K::SceneHeading, "بیرونی۔ گ"))),
            (Texts{"گھر - "}));
  EXPECT_EQ(offers_for(kHeadings, block(K::SceneHeading, "بیرونی۔ H")), std::nullopt);
}

TEST(Complete, Times) {
  // Nothing is typed after the separator, so the range is empty: 5 bytes of prefix, 5 of HOUSE and
  // 3 of separator put it at 13.
  auto c = offers_for(kHeadings, block(K::SceneHeading, "INT. HOUSE - "));
  EXPECT_EQ(c,
            (Completion{{"DAY", "NIGHT", "MORNING", "EVENING", "AFTERNOON", "DAWN"}, 3, {13, 13}}));
  EXPECT_EQ(suggestions(offers_for(kHeadings, block(K::SceneHeading, "INT. HOUSE - N"))),
            (Texts{"NIGHT"}));
  EXPECT_EQ(suggestions(offers_for(kHeadings, block(K::SceneHeading, "INT. HOUSE – mo"))),
            (Texts{"MORNING", "MOMENTS LATER"}));
  EXPECT_EQ(suggestions(offers_for(kHeadings, block(K::SceneHeading, "اندرونی۔ باغ - "))),
            (Texts{"رات", "دن", "صبح", "شام", "دوپہر", "مسلسل"}));
  // A heading that ends in its separator adds no empty time.
  EXPECT_EQ(suggestions(offers_for({block(K::SceneHeading, "INT. HALL - ")},
                                   block(K::SceneHeading, "INT. HOUSE - ")))[0],
            "DAY");
}

TEST(Complete, Cues) {
  const std::vector<Block> cues = {
      block(K::Character, "JOHN"),          block(K::Character, "JANE (V.O.)"),
      block(K::Character, "Jim"),           block(K::Character, "jane"),
      block(K::Character, "JOHN"),          block(K::Character, "JANE"),
      block(K::Character, "John (cont'd)"),
  };
  // Case and bracketed extensions are dropped, so the seven cues give three names: JOHN and JANE
  // three times each, JIM once. The range starts at 0 and so takes in the two leading spaces.
  const auto c = offers_for(cues, block(K::Character, "  j"));
  EXPECT_EQ(c, (Completion{{"JOHN", "JANE", "JIM"}, 7, {0, 3}}));
  // The typed cue is not counted, and a name typed out is not offered.
  EXPECT_EQ(suggestions(offers_for(cues, block(K::Character, "JIM"))), Texts{});
  EXPECT_EQ(suggestions(offers_for({block(K::Character, "ALI")}, block(K::Character, "ALI"))),
            Texts{});
}

TEST(Complete, Transitions) {
  EXPECT_EQ(suggestions(offers_for({}, block(K::Transition, "c"))), (Texts{"CUT TO:"}));
  EXPECT_EQ(suggestions(offers_for({}, block(K::Transition, "cut to:"))), Texts{});
  vorlan_core::lang::Vocabulary words;
  words.set(false, Keyword::CutTo, "CHANGE TO:");
  EXPECT_EQ(suggestions(offers_for({}, block(K::Transition, "c"), words)),
            (Texts{"CHANGE TO:", "CUT TO:"}));
  EXPECT_EQ(suggestions(offers_for({}, block(K::Transition, "f"))),
            (Texts{"FADE OUT.", "FADE IN:", "FADE TO BLACK."}));
}

TEST(Complete, NeverMoreThanSix) {
  std::vector<Block> cues;
  for (const char* name : {"AB", "AC", "AD", "AE", "AF", "AG", "AH"})
    cues.push_back(block(K::Character, name));
  EXPECT_EQ(suggestions(offers_for(cues, block(K::Character, "a"))).size(), kMaxSuggestions);
}

TEST(PrefixLen, Cases) {
  vorlan_core::lang::Vocabulary words;
  words.set(false, Keyword::Exterior, "OUTSIDE");
  Script s;
  s.vocabulary = words;
  // Lengths are in bytes and include the blanks after the prefix: "int.  HOUSE" gives 4 + 2 = 6.
  // The Urdu prefix has seven letters and a stop of two bytes each, then a space: 14 + 2 + 1 = 17.
  const std::pair<std::string, std::optional<std::size_t>> cases[] = {
      {"INT", std::nullopt},        {"INT.", 4},
      {"int.  HOUSE", 6},           {"INT./EXT. CAR", 10},
      {"INT/EXT CAR", 8},           {"INTERIOR", std::nullopt},
      {"outside. YARD", 9},         {"اندرونی۔ گھر", 17},
      {"ınt. HOUSE", std::nullopt},  // dotless ı is no I, though it upper-cases to one
  };
  for (const auto& [t, expected] : cases) {
    SCOPED_TRACE(t);
    EXPECT_EQ(prefix_len(s, t), expected);
  }
}

// The result is the byte offset just after the first separator found from the given start. An en
// dash takes three bytes, so " – " after A ends at 6 where " - " ends at 4. Starting at 2 is
// already past the separator's leading space, so none is found.
TEST(TimeSeparator, TheNearestEnd) {
  EXPECT_EQ(time_separator("A - B – C", 0), 4u);
  EXPECT_EQ(time_separator("A – B - C", 0), 6u);
  EXPECT_EQ(time_separator("A - B", 2), std::nullopt);
  EXPECT_EQ(time_separator("A - B", 9), std::nullopt);
}

}  // namespace
}  // namespace vorlan_editor::complete
