/*
 * Checks the script model from single blocks up to the whole document: alternate versions, scene
 * labels, story days, continued cues, speakers, the title page, dates and debug texts. Scripts are
 * built by hand from a few blocks, and what is derived from them, such as the labels, is compared
 * as a whole list. Many cases turn on the difference between a value that is absent and one that
 * is empty. A few checks of UTF-8 boundaries close the set.
 */
#include <vorlan_core/script.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace vorlan_core::script {
namespace {

using emphasis::kBold;
using emphasis::kItalic;

// No number means that the scene is counted; an empty string counts as a locked number.
Block heading(std::optional<std::string> number = std::nullopt) {
  Block b = Block::make(ElementKind::SceneHeading, "INT. HOUSE - DAY");
  b.scene_number = std::move(number);
  return b;
}

Script with_blocks(std::vector<Block> blocks) {
  Script s;
  s.blocks = std::move(blocks);
  return s;
}

TEST(Block, VersionsKeepTheLiveTextInPlace) {
  Block b = Block::make(ElementKind::Dialogue, "live");
  ASSERT_EQ(b.versions().size(), 1u);
  EXPECT_EQ(b.versions()[0], (Alternate{"live", {}}));

  b.alternates = {{"a", {}}, {"b", {{{0, 1}, kBold}}}};
  // The position of the live text in the full list, so 1 puts it between "a" and "b".
  b.alternate_at = 1;
  EXPECT_EQ(b.versions(),
            (std::vector<Alternate>{{"a", {}}, {"live", {}}, {"b", {{{0, 1}, kBold}}}}));
  Block beyond = b;
  // A position past the end places the live text last.
  beyond.alternate_at = 9;
  EXPECT_EQ(beyond.versions().back().text, "live");

  // Swaps the live text for another version: "live" goes back among the alternates at its old
  // position, so the list as a whole stays the same.
  const Block third = b.with_version(2);
  EXPECT_EQ(third.text, "b");
  EXPECT_EQ(third.alternate_at, 2u);
  EXPECT_EQ(third.versions(), b.versions());  // same list, same order
  EXPECT_EQ(b.with_version(3).text, "a");     // modulo the count
  // 1 + 3 * 7 is 22, and 22 % 3 is 1, the version already live.
  EXPECT_EQ(b.with_version(1 + 3 * 7), b);    // the live index gives the block back
}

TEST(Block, PrintsLikeIgnoresAnnotations) {
  Block a = Block::make(ElementKind::Action, "He runs.");
  Block b = a;
  b.note = "cut?";
  b.revision = 2;
  b.comments.push_back({"runs", "walks", "me", "2026-01-01", false});
  // Equality takes in the note, the revision and the comments, which printing does not.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.prints_like(b));
  Block c = a, d = a;
  c.marks = {{{0, 2}, kBold}};
  d.marks = {{{0, 2}, emphasis::Emphasis{true, true, false}}};
  // The marks cover the same range, but a difference in style alone changes the print.
  EXPECT_FALSE(c.prints_like(d));
}

TEST(Block, Direction) {
  struct Case {
    std::string_view text;
    bool fallback, expected;
  };
  // True stands for right to left. The fallback is used only if the first line has no letter or
  // mark with a direction, so the Urdu after the line break does not help.
  const Case cases[] = {
      {"", true, true},         {"12, 3.", false, false}, {"سلام", false, true},
      {"Hi سلام", true, false}, {"\u200F", false, true},  {"12\nسلام", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Block::make(ElementKind::Action, std::string(c.text)).direction(c.fallback),
              c.expected);
  }
}

TEST(SceneTag, Codes) {
  // Several codes lead to one tag, but each must match exactly, with no change of case and no
  // trimming.
  EXPECT_EQ(scene_tag_from_code("rani"), SceneTag::Rose);
  EXPECT_EQ(scene_tag_from_code("goldenrod"), SceneTag::Orange);
  EXPECT_EQ(scene_tag_from_code("peacock"), SceneTag::Blue);
  EXPECT_EQ(scene_tag_from_code("Rose"), std::nullopt);
  EXPECT_EQ(scene_tag_from_code(" rose"), std::nullopt);
  EXPECT_EQ(scene_tag_from_code(""), std::nullopt);
  const TitleField f = TitleField::make("title", "");
  EXPECT_TRUE(f.value.empty());
  EXPECT_FALSE(f.hidden);
}

TEST(Scenes, Labels) {
  struct Case {
    std::string name;
    std::vector<std::optional<std::string>> locked;
    std::vector<std::string> expected;
  };
  // Unlocked scenes take their label from the locked one before, or put a letter in front of the
  // first locked one: "A5" before "5". A locked number that was already used is not repeated: in
  // "5", none, "5" the middle scene becomes 5A and the last 5B.
  const Case cases[] = {
      {"none locked", {std::nullopt, std::nullopt, std::nullopt}, {"1", "2", "3"}},
      {"before the first", {std::nullopt, "5", "6"}, {"A5", "5", "6"}},
      {"repeated", {"5", std::nullopt, "5"}, {"5", "5A", "5B"}},
      {"all empty", {"", "", ""}, {"A1", "B1", "C1"}},
      {"letters run on", {"12", std::nullopt, std::nullopt}, {"12", "12A", "12B"}},
      {"hyphenated", {"3-4", std::nullopt}, {"3-4", "4A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Block> blocks;
    for (const auto& n : c.locked) {
      blocks.push_back(heading(n));
      // Stands between the headings to show that only headings get a label.
      blocks.push_back(Block::make(ElementKind::Action, "x"));
    }
    EXPECT_EQ(with_blocks(blocks).scene_labels(), c.expected);
  }
  // The 27 scenes before "1" use up A to Z and go on with AA.
  std::vector<Block> many(27, heading());
  many.push_back(heading("1"));
  const auto labels = with_blocks(many).scene_labels();
  EXPECT_EQ(labels[25], "Z1");
  EXPECT_EQ(labels[26], "AA1");
  EXPECT_EQ(labels[27], "1");
  EXPECT_TRUE(with_blocks({}).scene_labels().empty());
}

TEST(Scenes, NextAndCombinedLabels) {
  // A range such as "10-12" continues from its last number. Only a capital letter is counted up;
  // after Z, or after a lower-case letter, an A is added.
  const std::pair<std::string_view, std::string_view> next[] = {
      {"12", "12A"},    {"12A", "12B"}, {"9Y", "9Z"},    {"9Z", "9ZA"}, {"A1", "A1A"},
      {"10-12", "12A"}, {"3-4C", "4D"}, {"12b", "12bA"}, {"", "A"},
  };
  for (const auto& [in, out] : next) EXPECT_EQ(next_label(in), out) << in;
  EXPECT_EQ(combined_label("12", "13"), "12-13");
  // The result runs from the start of the first label to the end of the second, dropping what lies
  // between.
  EXPECT_EQ(combined_label("12-13", "15"), "12-15");
  EXPECT_EQ(combined_label("4-5", "7-8"), "4-8");
  EXPECT_EQ(combined_label("4", "4"), "4");
}

TEST(Scenes, StoryDaysCarryForward) {
  Block a = heading(), b = heading(), c = heading(), d = heading();
  b.story_day = 2;
  d.story_day = 5;
  // A scene without a day takes the last one set, and scenes before the first set day have none.
  EXPECT_EQ(with_blocks({a, b, c, d}).story_days(),
            (std::vector<std::optional<std::uint16_t>>{std::nullopt, 2, 2, 5}));
}

TEST(Scenes, ContinuedCues) {
  auto block = [](ElementKind k, std::string t) { return Block::make(k, std::move(t)); };
  using K = ElementKind;
  struct Case {
    std::string name;
    std::vector<Block> between;
    std::string second;
    bool expected;
  };
  // A cue is continued when the same speaker goes on within a scene after an interruption. Case
  // does not matter, but an extension on the second cue, a transition or another speaker prevents
  // it.
  const Case cases[] = {
      {"after action", {block(K::Action, "He sits.")}, "BOB", true},
      {"lower case", {block(K::Action, "x")}, "bob", true},
      {"extension", {block(K::Action, "x")}, "BOB (V.O.)", false},
      {"new scene", {heading()}, "BOB", false},
      {"transition", {block(K::Transition, "CUT TO:")}, "BOB", false},
      {"other speaker", {block(K::Character, "ANN"), block(K::Dialogue, "Hi")}, "BOB", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Block> blocks = {heading(), block(K::Character, "BOB"), block(K::Dialogue, "Hi")};
    blocks.insert(blocks.end(), c.between.begin(), c.between.end());
    blocks.push_back(block(K::Character, c.second));
    Script s = with_blocks(blocks);
    // The list has one entry for each block, not for each cue, so the last entry is the second cue
    // and index 1 the first.
    EXPECT_EQ(s.continued_cues().back(), c.expected);
    EXPECT_FALSE(s.continued_cues()[1]);  // the first cue of a scene
    s.settings.auto_continued = false;
    // Switched off, the list keeps its full length and is false throughout.
    EXPECT_EQ(s.continued_cues(), std::vector<bool>(blocks.size(), false));
  }
  Script dual =
      with_blocks({block(K::Character, "BOB"), block(K::Action, "x"), block(K::Character, "BOB")});
  dual.blocks[2].dual = true;
  // A dual cue is not marked as continued even though the speaker is the same.
  EXPECT_FALSE(dual.continued_cues()[2]);
}

TEST(Scenes, NamesSpeakersAndProfiles) {
  // A trailing caret and a part in brackets are not part of the name.
  EXPECT_EQ(character_name("MARY ^ "), "MARY");
  EXPECT_EQ(character_name("(V.O.)"), "");
  EXPECT_EQ(character_name("  BOB (O.S.)"), "BOB");
  Script s;
  EXPECT_EQ(s.who("Ali"), "Ali");
  s.profiles = {{"ROBERT", "", {"bob", "bobby"}, std::nullopt}, {"ÉLISE", "", {}, std::nullopt}};
  // The extension is removed first, then the name is found among the also-names regardless of
  // case.
  EXPECT_EQ(s.who("BOBBY (V.O.)"), "ROBERT");
  EXPECT_EQ(s.who("ROBERT"), "ROBERT");
  EXPECT_EQ(s.who("ANN"), "ANN");
  ASSERT_NE(s.profile("élise"), nullptr);  // full Unicode upper-casing
  EXPECT_EQ(s.profile("élise")->name, "ÉLISE");
  EXPECT_EQ(s.profile("bob"), nullptr);  // also-names are not profiles
}

TEST(Scenes, LocksAndWordCount) {
  // The heading's number is empty but present, and that is enough to lock the numbers.
  Script s = with_blocks({heading(""), Block::make(ElementKind::Action, "INT.  HOUSE - DAY")});
  EXPECT_TRUE(s.numbers_locked());
  EXPECT_FALSE(s.pages_locked());
  s.blocks[1].page_lock = PageLock{"3", false};
  EXPECT_TRUE(s.pages_locked());
  // Words are split at white space, so the single hyphen counts as one and the double space adds
  // none.
  EXPECT_EQ(s.word_count(), 4u + 4u);
  EXPECT_EQ(with_blocks({Block::make(ElementKind::Action, "   ")}).word_count(), 0u);
}

TEST(TitlePage, Lookups) {
  Script s;
  // Field names are looked up without regard to case, and of two with the same name the first one
  // is used.
  s.title_page.fields = {TitleField::make("Title", ""), TitleField::make("Source", "Pilot"),
                         TitleField::make("source", "Episode 2"),
                         TitleField::make("Episode title", "   ")};
  EXPECT_EQ(s.title(), "");
  EXPECT_EQ(s.title_page.episode_line(), std::nullopt);  // only the first field counts
  // A blank value counts as missing here, while get() below returns it untouched.
  EXPECT_EQ(s.title_page.episode_title(), std::nullopt);
  EXPECT_EQ(s.title_page.get("EPISODE TITLE"), "   ");
  s.title_page.fields[1].value = "  Ep. 12 ";
  EXPECT_EQ(s.title_page.episode_line(), "Ep. 12");
}

TEST(TitlePage, EpisodeLines) {
  // The line must be the word, an optional Urdu word for "number", and then digits only, with
  // spaces between. Urdu and Western digits may not be mixed in one number.
  const std::pair<std::string_view, bool> cases[] = {
      {"Episode 3", true},  {"  episode   4 ", true}, {"EP. 12", true},
      {"قسط \u06F5", true}, {"قسط نمبر 7", true},     {"Episode 3A", false},
      {"Episode", false},   {"Episode three", false}, {"Chapter 3", false},
      {"Ep.4", false},      {"قسط \u06F12", false},   {"Episode -3", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_episode_line(text), expected) << text;
}

TEST(Dates, DayNumbers) {
  // Days are counted from 1970-01-01. A day beyond the month's end runs on: 2024-02-30 is 29 days
  // after February 1, day 19754, and so gives 19783. Whatever follows a third dash is ignored, but
  // other trailing characters make the date invalid, as does an overflow.
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"1970-01-01", 0},
      {"2000-03-01", 11017},
      {"1969-12-31", -1},
      {"2024-01-01", 19723},
      {"2024-1-5", 19727},
      {"+2024-01-05", 19727},
      {"2024-02-30", 19783},
      {"2024-01-05-x", 19727},
      {"2024-01", std::nullopt},
      {"", std::nullopt},
      {"2024-01-05 ", std::nullopt},
      {"2024/01/05", std::nullopt},
      {"99999999999999999999-01-01", std::nullopt},  // beyond 64 bits
      {"9223372036854775807-01-01", std::nullopt},   // the arithmetic overflows
      {"2024-9223372036854775807-01", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(day_number(text), expected) << text;
  EXPECT_EQ(day_number("2024-03-01"), day_number("2024-02-30"));
}

TEST(Dates, DayStrings) {
  EXPECT_EQ(day_string(0), "1970-01-01");
  EXPECT_EQ(day_string(19723), "2024-01-01");
  // The first day of year 0; the loop below runs from here up to 9999-12-31, the day before
  // 2932897.
  EXPECT_EQ(day_string(-719528), "0000-01-01");
  EXPECT_EQ(day_string(std::numeric_limits<std::int64_t>::max()), "");
  EXPECT_FALSE(day_string(std::numeric_limits<std::int64_t>::min()).empty());
  // Every day of years 0 to 9999 round-trips; step through them sparsely.
  for (std::int64_t d = -719528; d < 2932897; d += 37) {
    const std::string text = day_string(d);
    ASSERT_EQ(day_number(text), d) << text;
  }
}

TEST(Debug, EveryFieldTakesPart) {
  Block a = Block::make(ElementKind::Action, "x");
  const std::string base = debug_text(a);
  // Each copy differs from the block in one field, so a field left out of the debug text makes two
  // texts equal.
  std::vector<Block> changed(6, a);
  changed[0].note = "n";
  changed[1].comments.push_back({});
  changed[2].alternates.push_back({});
  changed[3].alternate_at = 1;
  // A lock with default values must still read differently from no lock.
  changed[4].page_lock = PageLock{};
  changed[5].marks.push_back({{0, 1}, kItalic});
  for (const Block& b : changed) EXPECT_NE(debug_text(b), base);
  EXPECT_EQ(debug_text(a), base);
  EXPECT_NE(debug_text(ScriptSettings{}), "");
  lang::Vocabulary v;
  v.set(false, lang::Keyword::Day, "MORNING");
  EXPECT_NE(debug_text(v), debug_text(lang::Vocabulary{}));

  // A word holding a quote must not read as the end of one word and the
  // start of the next.
  lang::Vocabulary one, two;
  // Printed without escaping, this single word would look just like the two entries set below.
  one.set(false, lang::Keyword::Day, "A\", (0, Night): \"B");
  two.set(false, lang::Keyword::Day, "A");
  two.set(false, lang::Keyword::Night, "B");
  EXPECT_NE(debug_text(one), debug_text(two));
}

}  // namespace
}  // namespace vorlan_core::script

namespace vorlan_core::text {
namespace {
TEST(Text, BoundariesSkipStrayContinuationBytes) {
  // Seven bytes: a letter, five continuation bytes and a letter. None of the five starts a
  // character, so going back from 5 ends at 0 and going on from 2 ends at 6.
  const std::string stray = "a\x80\x80\x80\x80\x80z";
  EXPECT_EQ(floor_boundary(stray, 5), 0u);
  EXPECT_EQ(ceil_boundary(stray, 2), 6u);
  // These letters take two bytes each, so 3 lies inside the second one.
  EXPECT_EQ(floor_boundary("سلام", 3), 2u);
  // A position past the end is brought back to the length.
  EXPECT_EQ(floor_boundary("abc", 99), 3u);
}
}  // namespace
}  // namespace vorlan_core::text
