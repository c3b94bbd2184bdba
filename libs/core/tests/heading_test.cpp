/*
 * Checks how a scene heading is recognised and cut into prefix, place and time, in English and
 * Urdu. One table runs each text through the plain and the vocabulary-taking functions, and an
 * empty vocabulary must give the built-in results. Further tests look at the prefix length and the
 * word matching beneath, then add the user's own words to a vocabulary.
 */
#include <vorlan_core/heading.hpp>

#include <vorlan_core/lang.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::heading {
namespace {

using lang::Keyword;
using lang::Vocabulary;

const std::nullopt_t none = std::nullopt;

struct Case {
  std::string_view text;
  bool heading;                         // is_scene_heading
  // The place keeps its inner dashes and the case it was typed in; the time is what follows the
  // last separating dash.
  std::optional<Parts> parts;           // parts
  // The upper-cased place up to its first separating dash, or nothing when the place is empty.
  std::optional<std::string> location;  // location_in
};

// In "INT. HOUSE - KITCHEN - DAY" the last dash splits off DAY, the place is "HOUSE - KITCHEN" and
// the location is HOUSE. A dash with nothing after it stays in the place, as in "HOUSE -". An
// ASCII stop stays in the prefix part, but the Urdu full stop is left out.
const Case kCases[] = {
    {"INT. HOUSE - DAY", true, Parts{"INT.", "HOUSE", "DAY"}, "HOUSE"},
    {"int. house \u2013 night", true, Parts{"int.", "house", "night"}, "HOUSE"},
    {"INT./EXT. CAR - MOVING", true, Parts{"INT./EXT.", "CAR", "MOVING"}, "CAR"},
    {"int/ext car", true, Parts{"int/ext", "car", none}, "CAR"},
    {"I/E STREET", true, Parts{"I/E", "STREET", none}, "STREET"},
    {"E/I. STREET", true, Parts{"E/I.", "STREET", none}, "STREET"},
    {"est. sky - dusk", true, Parts{"est.", "sky", "dusk"}, "SKY"},
    {"EXT-ROAD", true, Parts{"EXT", "", "ROAD"}, none},
    {"INT", false, none, none},
    {"INT.", true, Parts{"INT.", "", none}, none},
    {"INT. ", true, Parts{"INT.", "", none}, none},
    {"INT ", true, none, none},  // only the leading white space goes before the test
    {"  EXT. FIELD", true, Parts{"EXT.", "FIELD", none}, "FIELD"},
    {"INTERIOR HOUSE", false, none, none},
    {"EXT\tFIELD", false, none, none},  // a tab is no word end
    {"INT:HOUSE", false, none, none},
    {"\u0130NT. HOUSE", false, none, none},  // only ASCII letters fold
    {"INT. - NIGHT", true, Parts{"INT.", "", "NIGHT"}, none},
    {"INT. \u2013 NIGHT", true, Parts{"INT.", "", "NIGHT"}, none},
    {"INT. -", true, Parts{"INT.", "", none}, none},
    {"INT. HOUSE -", true, Parts{"INT.", "HOUSE -", none}, "HOUSE -"},
    {"INT. HOUSE - KITCHEN - DAY", true, Parts{"INT.", "HOUSE - KITCHEN", "DAY"}, "HOUSE"},
    {"EXT. ROAD \u2013 DAWN - LATER", true, Parts{"EXT.", "ROAD \u2013 DAWN", "LATER"}, "ROAD"},
    {"EXT. ROAD - DAWN \u2013 LATER", true, Parts{"EXT.", "ROAD - DAWN", "LATER"}, "ROAD"},
    {"INT.. .HALL  -  NOON ", true, Parts{"INT.", "HALL", "NOON"}, "HALL"},
    {"EXT. stra\u00dfe - day", true, Parts{"EXT.", "stra\u00dfe", "day"}, "STRASSE"},
    {"اندرونی۔ گھر - رات", true, Parts{"اندرونی", "گھر", "رات"}, "گھر"},
    {"بیرونی. باغ", true, Parts{"بیرونی.", "باغ", none}, "باغ"},
    {"اندرونی/بیرونی گاڑی", true, Parts{"اندرونی/بیرونی", "گاڑی", none}, "گاڑی"},
    {"اندرونی/بیرونی", false, none, none},  // falls through to "اندرونی", then "/"
    {"", false, none, none},
    {"INT\x80 X", false, none, none},
};

TEST(Heading, Grammar) {
  const Vocabulary empty;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_scene_heading(c.text), c.heading);
    // With no own words stored, this must agree with the plain function above on every row.
    EXPECT_EQ(is_scene_heading_in(c.text, empty), c.heading);
    EXPECT_EQ(parts(c.text), c.parts);
    EXPECT_EQ(location_in(c.text, empty), c.location);
  }
}

TEST(Heading, PrefixLengthIsFirstMatchNotTrimmed) {
  // The length is in bytes and leaves out the closing stop: "INT./EXT" is 8. The Urdu pair below
  // has 7 and 6 letters of two bytes each and a slash, so 27.
  EXPECT_EQ(prefix_len("INT./EXT. CAR", nullptr), 8u);
  EXPECT_EQ(prefix_len("INT/EXT CAR", nullptr), 7u);
  EXPECT_EQ(prefix_len("INT.CAR", nullptr), 3u);
  EXPECT_EQ(prefix_len("اندرونی/بیرونی گاڑی", nullptr), 27u);
  EXPECT_EQ(prefix_len("اندرونی - گھر", nullptr), 14u);
  // White space is not skipped here; callers have to strip it first.
  EXPECT_EQ(prefix_len("  INT. CAR", nullptr), none);
}

TEST(Heading, StartsWithWord) {
  struct WordCase {
    std::string_view text, word;
    bool expected;
  };
  // A match needs a word end after the word, so "INSIDE" alone fails and an empty word matches
  // only before a space. Case folding goes beyond ASCII: "Straße" and "STRASSE" both take 7 bytes
  // and share an upper case.
  const WordCase cases[] = {
      {"inside. x", "INSIDE", true},
      {"INSIDE", "inside", false},
      {"insider x", "INSIDE", false},
      {"Stra\u00dfe x", "STRASSE", true},
      {"STRASSE x", "stra\u00dfe", true},  // same byte length, same upper case
      {" x", "", true},
      {"", "", false},
      {"x", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.word));
    EXPECT_EQ(starts_with_word(c.text, c.word), c.expected);
  }
}

TEST(Heading, OwnWords) {
  Vocabulary words;
  // The stop stored with the word is not required in the heading, so "INTERIOR HOUSE" matches with
  // a length of 8.
  words.set(false, Keyword::Interior, "INTERIOR.");
  EXPECT_FALSE(is_scene_heading("INTERIOR HOUSE"));  // own words only where asked for
  EXPECT_TRUE(is_scene_heading_in("  interior house", words));
  EXPECT_EQ(prefix_len("INTERIOR HOUSE", &words), 8u);
  EXPECT_EQ(parts_in("INTERIOR HOUSE", words), (Parts{"INTERIOR", "HOUSE", none}));
  EXPECT_EQ(parts_in("INTERIOR. HOUSE - DAY", words), (Parts{"INTERIOR.", "HOUSE", "DAY"}));
  EXPECT_EQ(location_in("interior house", words), "HOUSE");

  words.set(false, Keyword::Interior, "INSIDE");
  // Own words of both languages are tried together, and the longer match wins whichever language
  // holds it.
  words.set(true, Keyword::Exterior, "INSIDE THE");
  EXPECT_EQ(prefix_len("INSIDE THE HOUSE", &words), 10u);  // the longest own word
  EXPECT_EQ(prefix_len("INSIDE HOUSE", &words), 6u);

  words.set(true, Keyword::Interior, "اندر۔");
  EXPECT_EQ(parts_in("اندر۔ کمرہ", words), (Parts{"اندر", "کمرہ", none}));

  // The built-in prefixes win even over a longer own word.
  words.set(false, Keyword::Exterior, "EXT TERRACE");
  EXPECT_EQ(prefix_len("EXT TERRACE - DAY", &words), 3u);

  // A stored word made only of stops would match any text; it is skipped.
  Vocabulary stops;
  // Written straight into the map, going around set().
  stops.words[{false, Keyword::InteriorExterior}] = "..";
  EXPECT_EQ(prefix_len(". HOUSE", &stops), none);
  EXPECT_FALSE(is_scene_heading_in("- HOUSE", stops));
}

}  // namespace
}  // namespace vorlan_core::heading
