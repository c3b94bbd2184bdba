#include <vorlan_core/stats.hpp>

#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::stats {
namespace {

using element::ElementKind;
using K = ElementKind;
using script::Block;
using script::Script;

Script script_of(std::vector<std::pair<K, std::string>> blocks) {
  Script s;
  for (auto& [kind, text] : blocks) s.blocks.push_back(Block::make(kind, std::move(text)));
  return s;
}

using Indices = std::vector<std::uint64_t>;
using Names = std::vector<std::string>;

TEST(Stats, EmptyScript) {
  const Script s;
  EXPECT_TRUE(characters(s).empty());
  EXPECT_TRUE(speech_blocks(s, "SARA").empty());
  EXPECT_TRUE(speeches(s, "SARA").empty());
  EXPECT_TRUE(outline(s).empty());
  EXPECT_TRUE(locations(s).empty());
}

TEST(Stats, CasesAndExtensionsAreOneCharacter) {
  const Script s = script_of({{K::Character, "SARA"},
                              {K::Dialogue, "One two."},
                              {K::Character, "Sara"},
                              {K::Parenthetical, "(quietly, and more)"},
                              {K::Dialogue, "Three."},
                              {K::Character, "SARA (V.O.)"},
                              {K::Lyric, "La la"}});
  const auto stats = characters(s);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0], (CharacterStats{"SARA", {0, 2, 5}, {}, 3, 5}));
}

TEST(Stats, ProfileAliases) {
  Script s = script_of({{K::Character, "Sarah"},
                        {K::Dialogue, "Hi."},
                        {K::Character, "SARA"},
                        {K::Dialogue, "Hi again."},
                        {K::Character, "SARAH"},
                        {K::Dialogue, "Once more."}});
  s.profiles.push_back({"SARA", "", {"SARAH"}, std::nullopt});
  const auto stats = characters(s);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0], (CharacterStats{"SARA", {0, 2, 4}, {"Sarah"}, 3, 5}));
  // Any of a character's names finds its speeches.
  EXPECT_EQ(speech_blocks(s, "sarah"), (Indices{0, 1, 2, 3, 4, 5}));
}

TEST(Stats, SpeechesEndAtOtherKinds) {
  const Script s = script_of({{K::Character, "(V.O.)"},  // an empty name counts for nobody
                              {K::Dialogue, "Lost words."},
                              {K::Character, "AHMED"},
                              {K::Parenthetical, "(quietly)"},
                              {K::Dialogue, "I am here."},
                              {K::Transition, "CUT TO:"},
                              {K::Dialogue, "Not counted."},
                              {K::Character, "AHMED"},
                              {K::Action, "He leaves."},
                              {K::Dialogue, "Nor this."}});
  const auto stats = characters(s);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0], (CharacterStats{"AHMED", {2, 7}, {}, 2, 3}));
  EXPECT_EQ(speech_blocks(s, "Ahmed"), (Indices{2, 3, 4, 7}));
  EXPECT_EQ(speeches(s, "AHMED"),
            (std::vector<Speech>{
                {{{K::Parenthetical, "(quietly)"}, {K::Dialogue, "I am here."}}, 2}, {{}, 7}}));
}

TEST(Stats, CharacterOrder) {
  const Script s = script_of({{K::Character, "ZED"},
                              {K::Dialogue, "a"},
                              {K::Character, "AMY"},
                              {K::Dialogue, "a b c"},
                              {K::Character, "BEA"},
                              {K::Dialogue, "a"},
                              {K::Character, "CAL"},
                              {K::Dialogue, "a"},
                              {K::Character, "CAL"},
                              {K::Dialogue, ""}});
  Names order;
  for (const auto& c : characters(s)) order.push_back(c.name);
  // Most speeches, then most words, then who spoke first.
  EXPECT_EQ(order, (Names{"CAL", "AMY", "ZED", "BEA"}));
}

TEST(Stats, Outline) {
  Script s = script_of({{K::Action, "Before any scene."},
                        {K::Character, "NOBODY"},
                        {K::SceneHeading, "INT. HOUSE - DAY"},
                        {K::Action, "   "},
                        {K::Action, "  Rain.  "},
                        {K::Action, "Later action."},
                        {K::Character, "Maya"},
                        {K::Character, "MAYA (O.S.)"},
                        {K::Character, "DAN"},
                        {K::SceneHeading, "HOUSE - DAY"}});
  EXPECT_EQ(outline(s), (std::vector<SceneOutline>{{"Rain.", {"Maya", "DAN"}, 2}, {"", {}, 9}}));
}

TEST(Stats, Locations) {
  Script s = script_of({{K::SceneHeading, "INT. garden - DAY"},
                        {K::SceneHeading, "INT. HOUSE - DAY"},
                        {K::SceneHeading, "HOUSE - DAY"},  // no prefix: no place
                        {K::SceneHeading, "EXT. HOUSE - NIGHT"},
                        {K::SceneHeading, "INT. - NIGHT"},  // names no place
                        {K::SceneHeading, "اندرونی۔ گھر - رات"}});
  EXPECT_EQ(locations(s),
            (std::vector<LocationStats>{{"HOUSE", {1, 3}}, {"GARDEN", {0}}, {"گھر", {5}}}));
  // The writer's own prefix word opens a heading too; GARDEN, now as frequent
  // as HOUSE, came first.
  s.vocabulary.set(false, lang::Keyword::Interior, "INSIDE");
  s.blocks.push_back(Block::make(K::SceneHeading, "INSIDE garden"));
  EXPECT_EQ(locations(s)[0], (LocationStats{"GARDEN", {0, 6}}));
}

}  // namespace
}  // namespace vorlan_core::stats
