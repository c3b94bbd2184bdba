/*
 * Checks how a range of script blocks becomes the lines to be read aloud: which blocks are spoken,
 * in whose voice, with what text and in which direction. The tests build small scripts with
 * script_of and compare the result with lines made by said, where the block index ties each line
 * back to its source.
 */
#include "readthrough/lines.hpp"

#include <gtest/gtest.h>

#include <vorlan_core/script.hpp>

namespace vorlan::readthrough::lines {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using K = ElementKind;

// Takes the blocks by value so that their texts can be moved into the script. No profiles are set;
// a test that needs one adds it afterwards.
Script script_of(std::vector<std::pair<ElementKind, std::string>> blocks) {
  Script script;
  for (auto& [kind, text] : blocks) script.blocks.push_back(Block::make(kind, std::move(text)));
  return script;
}

Line said(std::size_t block, std::string text, Speaker speaker = Narrator{}, bool rtl = false) {
  return Line{std::move(text), std::move(speaker), block, rtl};
}

// Expected lines name these indexes, so a block inserted in the middle shifts all the numbers
// after it.
const Script& scene() {
  static const Script s = script_of({
      {K::SceneHeading, "INT. HOUSE - DAY"},  // 0
      {K::Action, "Rain."},                   // 1
      {K::Character, "ALI (V.O.)"},           // 2
      {K::Parenthetical, "(softly)"},         // 3
      {K::Dialogue, "First."},                // 4
      {K::Centered, "THE END?"},              // 5
      {K::Dialogue, "Second."},               // 6
      {K::Transition, "CUT TO:"},             // 7
      {K::Dialogue, "Still Ali."},            // 8
      {K::Character, "(CONT'D)"},             // 9
      {K::Dialogue, "Nobody's."},             // 10
      {K::SceneHeading, "EXT. ROOF"},         // 11
      {K::Action, " - … "},                   // 12
      {K::Lyric, "La la."},                   // 13
  });
  return s;
}

TEST(Lines, WholeScene) {
  const Character ali{"ALI"};
  // The end, 99, is cut to the 14 blocks. Neither the centered text nor the transition ends Ali's
  // speech, so 6 and 8 are still his, while the nameless cue at 9 hands block 10 to the narrator.
  // Block 12 holds only punctuation and gives no line.
  EXPECT_EQ(lines(scene(), 0, 99), (std::vector<Line>{
                                       said(0, "HOUSE. DAY."),
                                       said(1, "Rain."),
                                       said(4, "First.", ali),
                                       said(5, "THE END?"),
                                       said(6, "Second.", ali),
                                       said(8, "Still Ali.", ali),
                                       said(10, "Nobody's."),
                                       said(11, "ROOF."),
                                       said(13, "La la."),
                                   }));
}

TEST(Lines, StartingInsideASpeechKeepsItsVoice) {
  // The range leaves out its end, so only block 4 is read; its speaker is found from the cue at 2,
  // before the start.
  EXPECT_EQ(lines(scene(), 4, 5), (std::vector<Line>{said(4, "First.", Character{"ALI"})}));
  // An action above the dialogue gives the narrator.
  const Script s = script_of({{K::Action, "Door."}, {K::Dialogue, "Who?"}});
  EXPECT_EQ(lines(s, 1, 2), (std::vector<Line>{said(1, "Who?")}));
  // A start at the block count, 14, or past it gives no lines.
  EXPECT_TRUE(lines(scene(), 14, 99).empty());
  EXPECT_TRUE(lines(scene(), 99, 99).empty());
}

TEST(Lines, SpeakersAreCanonical) {
  Script s = script_of({{K::Character, "Ali"},
                        {K::Dialogue, "One."},
                        {K::Character, "sunny ^"},
                        {K::Dialogue, "Two."},
                        {K::Character, "zoë"},
                        {K::Dialogue, "Three."}});
  // "sunny ^" loses its dual-dialogue mark, matches the alias SUNNY and takes the profile's name
  // in capitals. Names without a profile are put in capitals too, beyond ASCII as well: ë becomes
  // Ë.
  s.profiles.push_back({"Sohail", "", {"SUNNY"}, std::nullopt});
  const auto got = lines(s, 0, 6);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].speaker, Speaker(Character{"ALI"}));
  EXPECT_EQ(got[1].speaker, Speaker(Character{"SOHAIL"}));
  EXPECT_EQ(got[2].speaker, Speaker(Character{"ZOË"}));
}

TEST(Lines, UrduHeadingsAndDirection) {
  const Script s = script_of({
      {K::SceneHeading, "اندرونی۔ گھر - دن"},
      {K::SceneHeading, "اندرونی۔ Lahore Fort - رات"},
      {K::Action, "\u2067علی\u2069 says \u200Fhi\u200E"},
  });
  const auto got = lines(s, 0, 3);
  ASSERT_EQ(got.size(), 3u);
  // The Urdu word for an interior is dropped just as INT. is, and the parts end in the Urdu full
  // stop.
  EXPECT_EQ(got[0], said(0, "گھر۔ دن۔", Narrator{}, true));
  // The place is in Latin letters, so the line runs left to right with Latin full stops, though
  // its time of day is Urdu.
  EXPECT_EQ(got[1], said(1, "Lahore Fort. رات.", Narrator{}, false));
  // The invisible direction marks are taken out of the text. The line starts in Urdu and is right
  // to left, though most of its letters are Latin.
  EXPECT_EQ(got[2], said(2, "علی says hi", Narrator{}, true));
}

TEST(Lines, Spoken) {
  EXPECT_EQ(spoken("  two \n\t  words  "), "two words");
  // No-break and em spaces collapse like plain ones.
  EXPECT_EQ(spoken("a\u00A0\u2003b"), "a b");
  EXPECT_EQ(spoken("\u200E\u200F\u061C"), "");
}

}  // namespace
}  // namespace vorlan::readthrough::lines
