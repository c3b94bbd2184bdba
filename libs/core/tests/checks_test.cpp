/*
 * Tests check, which turns a script and its scene lengths into a list of findings. A table covers
 * headings, cues, speeches, scene lengths and story time; two further tests cover names that look
 * alike and the order of the merged list. Whole lists are compared, so a surplus finding or a
 * changed order fails a test just as a missing finding does.
 */
#include <vorlan_core/checks.hpp>

#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>

#include <string>

namespace vorlan_core::checks {
namespace {

using element::ElementKind;
using K = ElementKind;
using script::Block;
using script::Script;

struct Case {
  const char* name;
  std::vector<std::pair<K, std::string>> blocks;
  std::vector<Finding> expected;
  // Lengths go by scene, not by block: in the row with 5.0 and 5.01 the second value belongs to
  // the heading at block 2. The list may be shorter than the number of scenes.
  std::vector<float> lengths = {};
  std::vector<std::pair<std::size_t, std::uint16_t>> story_days = {};  // (block, day)
};

// Single spaces between the words and none at the end: words(3) is "word word word".
std::string words(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += k ? " word" : "word";
  return out;
}

// The scene around a speech, so that only the speech can give findings.
std::vector<std::pair<K, std::string>> speech(std::vector<std::pair<K, std::string>> lines) {
  // The two blocks go in front, so the cue of a speech is block 2 and what follows it starts at
  // block 3, the numbers used in the expected findings.
  lines.insert(lines.begin(), {{K::SceneHeading, "INT. HOUSE - DAY"}, {K::Action, "Hm."}});
  return lines;
}

// The first number in a finding is the index of its block, blank blocks included. Limits are
// tested on both sides: 80 words pass and 40 + 41 = 81 are reported, a length of 5.0 passes and
// 5.01 is reported. SUNDAY MORNING after DAY must be reported, which fails if the DAY inside
// SUNDAY is taken for the time.
const Case kCases[] = {
    {"empty script", {}, {}},
    {"heading without time",
     {{K::SceneHeading, "INT. HOUSE"}, {K::Action, "Hm."}},
     {NoTimeOfDay{0}}},
    {"prefix alone names no place", {{K::SceneHeading, "INT."}, {K::Action, "Hm."}}, {}},
    {"no prefix is no heading by the grammar",
     {{K::SceneHeading, "HOUSE"}, {K::Action, "Hm."}},
     {}},
    {"time of blanks", {{K::SceneHeading, "INT. HOUSE -  "}, {K::Action, "Hm."}}, {NoTimeOfDay{0}}},
    {"two headings in a row, the last ends the script",
     {{K::SceneHeading, "INT. A - DAY"}, {K::Action, "  "}, {K::SceneHeading, "INT. B - DAY"}},
     {EmptyScene{0}, EmptyScene{2}}},
    {"blank heading",
     {{K::SceneHeading, "  "}, {K::SceneHeading, "INT. B - DAY"}, {K::Action, "Hm."}},
     {}},
    {"cue with lines after a blank block",
     speech({{K::Character, "SARA"}, {K::Dialogue, ""}, {K::Dialogue, "Hi."}}),
     {}},
    {"cue followed by action",
     speech({{K::Character, "SARA (V.O.)"}, {K::Action, "She goes."}}),
     {CueWithoutLines{2, "SARA"}}},
    {"cue ends the script", speech({{K::Character, "SARA"}}), {CueWithoutLines{2, "SARA"}}},
    {"empty cue name is ignored", speech({{K::Character, "(V.O.)"}}), {}},
    {"parenthetical before another cue",
     speech({{K::Character, "SARA"},
             {K::Parenthetical, "(beat)"},
             {K::Character, "AHMED"},
             {K::Dialogue, "Yes."}}),
     {LoneParenthetical{3}}},
    {"empty parenthetical",
     speech({{K::Character, "SARA"}, {K::Parenthetical, " "}, {K::Action, "Hm."}}),
     {CueWithoutLines{2, "SARA"}}},
    {"speech of 80 words", speech({{K::Character, "SARA"}, {K::Dialogue, words(80)}}), {}},
    {"speech of 81 words over two lines, parentheticals not counted",
     speech({{K::Character, "SARA"},
             {K::Dialogue, words(40)},
             {K::Parenthetical, words(9)},
             {K::Lyric, words(41)}}),
     {LongSpeech{2, "SARA", 81}}},
    {"speech closed by the end of the script",
     speech({{K::Character, "SARA"}, {K::Dialogue, words(90)}}),
     {LongSpeech{2, "SARA", 90}}},
    {"scene lengths",
     {{K::SceneHeading, "INT. A - DAY"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. B - DAY"},
      {K::Action, "b"},
      {K::SceneHeading, "INT. C - DAY"},
      {K::Action, "c"}},
     {LongScene{2, 5.01f}},
     {5.0f, 5.01f}},  // the third scene has no length
    {"time goes back on one story day",
     {{K::SceneHeading, "INT. A - NIGHT"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. B - LATER"},
      {K::Action, "b"},
      {K::SceneHeading, "INT. C - MORNING"},
      {K::Action, "c"}},
     {TimeGoesBack{4, 1}},
     {},
     {{0, 1}}},
    {"a heading that sets its own day",
     {{K::SceneHeading, "INT. A - NIGHT"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. C - MORNING"},
      {K::Action, "c"}},
     {},
     {},
     {{0, 1}, {2, 1}}},
    {"a new day",
     {{K::SceneHeading, "INT. A - NIGHT"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. C - MORNING"},
      {K::Action, "c"}},
     {},
     {},
     {{0, 1}, {2, 2}}},
    {"without story days time never goes back",
     {{K::SceneHeading, "INT. A - NIGHT"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. C - DAWN"},
      {K::Action, "c"}},
     {}},
    {"SUNDAY MORNING is morning, before DAY",
     {{K::SceneHeading, "INT. A - DAY"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. C - SUNDAY MORNING"},
      {K::Action, "c"}},
     {TimeGoesBack{2, 3}},
     {},
     {{0, 3}}},
    {"Urdu times",
     {{K::SceneHeading, "اندرونی۔ گھر - رات"},
      {K::Action, "a"},
      {K::SceneHeading, "اندرونی۔ گھر - فجر"},
      {K::Action, "b"}},
     {TimeGoesBack{2, 1}},
     {},
     {{0, 1}}},
    {"findings on one heading in pass order",
     {{K::SceneHeading, "INT. A - NIGHT"},
      {K::Action, "a"},
      {K::SceneHeading, "INT. B - DAWN"},
      {K::SceneHeading, "INT. C"}},
     {TimeGoesBack{2, 1}, EmptyScene{2}, LongScene{2, 6.0f}, NoTimeOfDay{3}, EmptyScene{3}},
     {1.0f, 6.0f},
     {{0, 1}}},
};

TEST(Checks, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script s;
    for (const auto& [kind, text] : c.blocks) s.blocks.push_back(Block::make(kind, text));
    // Set after the blocks exist, since the pairs address them by index. A heading without a day
    // of its own takes over the earlier one: with day 1 on block 0 alone, the finding at block 4
    // still names day 1.
    for (const auto& [block, day] : c.story_days) s.blocks[block].story_day = day;
    EXPECT_EQ(check(s, c.lengths), c.expected);
  }
}

// Characters in the order of `stats::characters`: the one with more speeches first.
TEST(Checks, NameVariants) {
  struct Pair {
    std::string_view first, second;
    bool variants;
  };
  // A single added or changed letter can make a variant, but short names are held apart, as ALI
  // and ALIA, and so are MAYA and AMYA, where two letters swap places.
  const Pair pairs[] = {
      {"SARA", "SARAH", true},     {"DR. KHAN", "DR KHAN", true}, {"ALI", "ALIA", false},
      {"JOHN", "JOAN", true},      {"MARK", "MIKE", false},       {"SARAH", "SARA^", true},
      {"MAYA", "AMYA", false},     {"احمد", "AHMED", false},      {"عائشہ", "عایشہ", true},
      {"سارہ", "سارَہ", true},  // a vowel mark is no letter
      {"ROBERT", "ROBBERT", true}, {"ROBERT", "ROBERTOS", false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.first) + " / " + std::string(p.second));
    Script s;
    // The first name speaks twice and the second once, which fixes their order. The cues fall on
    // blocks 0, 2 and 4, so the finding for the second name belongs to block 4.
    for (const auto& [name, times] : {std::pair{p.first, 2}, std::pair{p.second, 1}}) {
      for (int k = 0; k < times; ++k) {
        s.blocks.push_back(Block::make(K::Character, std::string(name)));
        // Without a line after it a cue would be reported as well, and the comparison below would
        // fail.
        s.blocks.push_back(Block::make(K::Dialogue, "Hi."));
      }
    }
    std::vector<Finding> expected;
    if (p.variants) {
      expected.push_back(
          NameVariants{4, std::string(script::character_name(p.second)), std::string(p.first)});
    }
    EXPECT_EQ(check(s, {}), expected);
  }
}

// Name findings sort in among the others by block, after them on one block.
TEST(Checks, SortedByBlock) {
  Script s;
  // SARAH at block 3 draws two findings, a cue without lines and a name close to SARA. The last
  // heading draws two more, for the missing time and the empty scene, so blocks 3 and 5 each have
  // a tie to order.
  s.blocks = {Block::make(K::SceneHeading, "INT. HOUSE - DAY"),
              Block::make(K::Character, "SARA"),
              Block::make(K::Dialogue, "Hi."),
              Block::make(K::Character, "SARAH"),
              Block::make(K::Action, "She goes."),
              Block::make(K::SceneHeading, "INT. X")};
  EXPECT_EQ(check(s, {}),
            (std::vector<Finding>{CueWithoutLines{3, "SARAH"}, NameVariants{3, "SARAH", "SARA"},
                                  NoTimeOfDay{5}, EmptyScene{5}}));
  EXPECT_EQ(block_of(Finding{LongScene{7, 1.0f}}), 7u);
}

}  // namespace
}  // namespace vorlan_core::checks
