/*
 * Checks the breakdown report made from a script. Headings are first classified by setting and
 * light, with built-in and then with own words. A small sample script is then turned into scene
 * rows, and these rows are passed on with the script to build the cast totals. Scripts without
 * headings and with locked scene numbers are covered last.
 */
#include <vorlan_core/report.hpp>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::report {
namespace {

using element::ElementKind;
using K = ElementKind;
using lang::Keyword;
using script::Block;
using script::Script;

TEST(Report, LightAndSetting) {
  struct Case {
    std::string_view heading;
    Setting setting;
    Light light;
  };
  // The light comes from the time part only, by looking for known words in it. Night words are
  // tried before day words, since "sunday night" contains both. Dusk and later fall under neither.
  const Case cases[] = {
      {"INT. HOUSE - NIGHT", Setting::Interior, Light::Night},
      {"EXT. ROOF - LATER", Setting::Exterior, Light::Other},
      {"I/E. CAR - EARLY MORNING", Setting::Both, Light::Day},
      {"INT./EXT. CAR - DUSK", Setting::Both, Light::Other},
      {"EST. CITY - AFTERNOON", Setting::Exterior, Light::Day},
      {"int. house - sunday night", Setting::Interior, Light::Night},  // night before day
      {"اندرونی۔ گھر - شام", Setting::Interior, Light::Night},
      {"بیرونی۔ سڑک - دوپہر", Setting::Exterior, Light::Day},
      {"اندرونی/بیرونی گاڑی - سہ پہر", Setting::Both, Light::Day},
      {"INT. HOUSE", Setting::Interior, Light::Other},
      {"HOUSE - DAY", Setting::Other, Light::Other},  // no prefix, so no parts at all
      {"", Setting::Other, Light::Other},
  };
  const lang::Vocabulary none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(setting_of_in(c.heading, none), c.setting);
    EXPECT_EQ(light_of_in(c.heading, none), c.light);
  }
}

TEST(Report, OwnWords) {
  lang::Vocabulary words;
  words.set(false, Keyword::Interior, "ANDAR.");
  EXPECT_EQ(setting_of_in("ANDAR. GHAR - RAAT", words), Setting::Interior);
  // The prefix is known by now but RAAT is not yet a time word.
  EXPECT_EQ(light_of_in("ANDAR. GHAR - RAAT", words), Light::Other);
  // Stored as an Urdu word in lower case, yet found in a Latin heading in upper case: case and
  // language do not limit the search.
  words.set(true, Keyword::Night, "raat");
  EXPECT_EQ(light_of_in("ANDAR. GHAR - RAAT", words), Light::Night);
  words.set(false, Keyword::Day, "DIN");
  EXPECT_EQ(light_of_in("EXT. HALL - DINNER", words), Light::Day);  // by containment
  // Own words come first: a time holding an own day word and a built-in
  // night word is day.
  EXPECT_EQ(light_of_in("EXT. HALL - DIN AT NIGHT", words), Light::Day);
  words.set(false, Keyword::InteriorExterior, "BOTH");
  EXPECT_EQ(setting_of_in("BOTH. CAR - DAY", words), Setting::Both);
}

// Three scenes, where the second heading has no prefix and is padded with spaces. SARA is cued in
// three spellings, one with an extension, so that names have to be folded together.
Script sample() {
  Script s;
  const std::pair<K, std::string_view> blocks[] = {
      {K::SceneHeading, "INT. HOUSE - NIGHT"},
      {K::Character, "SARA"},
      {K::Dialogue, "One two three."},
      {K::Character, "AHMED"},
      {K::Dialogue, "Four."},
      {K::Character, "Sara"},
      {K::Dialogue, "Five six."},
      {K::SceneHeading, "  HOUSE - DAY  "},
      {K::Character, "SARA"},
      {K::Dialogue, "Seven."},
      {K::SceneHeading, "EXT. ROOF - KITCHEN - LATER"},
      {K::Character, "sara (V.O.)"},
      {K::Dialogue, "Eight."},
  };
  for (const auto& [kind, text] : blocks) s.blocks.push_back(Block::make(kind, std::string(text)));
  return s;
}

TEST(Report, SceneRows) {
  const Script s = sample();
  // The number in each expected row is the index of the heading's block: 0, 7 and 10. Names appear
  // as first cued in their scene, without the extension. Over the script SARA has 3 scenes, 4
  // speeches and 3 + 2 + 1 + 1 = 7 words.
  const auto rows = scenes(s);
  EXPECT_EQ(
      rows,
      (std::vector<SceneRow>{
          {"1", "INT.", "HOUSE", "NIGHT", {"SARA", "AHMED"}, 0, Light::Night, Setting::Interior},
          {"2", "", "HOUSE - DAY", "", {"SARA"}, 7, Light::Other, Setting::Other},
          {"3", "EXT.", "ROOF - KITCHEN", "LATER", {"sara"}, 10, Light::Other, Setting::Exterior},
      }));
  // A character is counted once per scene, whatever the case of its cues.
  EXPECT_EQ(cast(s, rows), (std::vector<CastRow>{{"SARA", 3, 4, 7}, {"AHMED", 1, 1, 1}}));
}

TEST(Report, ScriptWithoutHeadings) {
  Script s;
  // The tab and the no-break space both separate words, so this counts as three.
  s.blocks = {Block::make(K::Character, "SARA"), Block::make(K::Dialogue, "Hi\tthere\u00a0you")};
  const auto rows = scenes(s);
  EXPECT_TRUE(rows.empty());
  // Speeches before any heading still count, but belong to no scene.
  EXPECT_EQ(cast(s, rows), (std::vector<CastRow>{{"SARA", 0, 1, 3}}));
}

TEST(Report, LockedLabels) {
  Script s = sample();
  // A number set on the heading replaces the counted label.
  s.blocks[0].scene_number = "4A";
  const auto rows = scenes(s);
  // Stops the test here if the count is off, before a row is indexed.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "4A");
}

}  // namespace
}  // namespace vorlan_core::report
