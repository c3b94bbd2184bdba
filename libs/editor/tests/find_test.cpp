/*
 * Checks searching, replacing and renaming across the blocks of a script. A search yields matches,
 * each a block index with a start and an end in UTF-8 bytes, and replacing takes such a list and
 * applies it as one undo step. Renaming a character builds on the same whole-word and case rules
 * and carries the character's profile along. The last test edits scripts at random and checks that
 * a match list updated after each edit equals a fresh search.
 */
#include <vorlan_editor/find.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

#include <random>

namespace vorlan_editor::find {
namespace {

using namespace testing;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Profile;
using K = ElementKind;

constexpr FindOptions kPlain{};
// The fields are, in order, whole words, matching case and scope.
constexpr FindOptions kWords{true, false, FindScope::All};
constexpr FindOptions kCase{false, true, FindScope::All};

// Urdu with its vowel marks: "he read the book of the heart" with a zer
// (U+0650) after the book, and a word with pesh and shadda.
const std::string kBook = "کتاب";
// The book word occurs twice: first with the zer attached, then bare. Tests for whole words rely
// on that difference.
const std::string kUrdu = "اس نے کتابِ دل پڑھی، کتاب اور مُحبّت";

// Byte offset of the first occurrence of part at or after from. The part must occur in the text,
// since otherwise this gives npos and the sums built on it mean nothing.
std::size_t at(const std::string& text, const std::string& part, std::size_t from = 0) {
  return text.find(part, from);
}

TEST(FindAll, Cases) {
  struct Case {
    const char* name;
    std::string text, query;
    FindOptions options;
    // Start and end of each match in bytes, with the end not included.
    std::vector<std::pair<std::size_t, std::size_t>> expected;
  };
  // Starting one byte past the first hit may land inside a letter. That does no harm, as a UTF-8
  // sequence cannot match from the middle of another letter.
  const std::size_t second_book = at(kUrdu, kBook, at(kUrdu, kBook) + 1);
  const std::string love = "مُحبّت";
  // The numbers follow from letter sizes. "Straße" takes 7 bytes because ß takes 2, and each
  // letter of the book word takes 2, so the word spans 8 bytes, or 10 with its zer. A lone ß folds
  // to two s, yet a search for "s" lists it once, as {0, 2}, because a match covers whole letters
  // of the original text.
  const Case cases[] = {
      {"never overlapping", "aaa", "aa", kPlain, {{0, 2}}},
      {"empty query", "abc", "", kPlain, {}},
      {"query longer than the text", "ab", "abc", kPlain, {}},
      {"whole word", "art artist art", "art", kWords, {{0, 3}, {11, 14}}},
      {"in any case", "Ali ALI ali", "ali", kPlain, {{0, 3}, {4, 7}, {8, 11}}},
      {"case must match", "Ali ALI ali", "ALI", kCase, {{4, 7}}},
      {"an accented capital finds its small form",
       "ÉCOLE école",
       "École",
       kPlain,
       {{0, 6}, {7, 13}}},
      {"full folding: ß is ss", "Straße", "STRASSE", kPlain, {{0, 7}}},
      {"one s of ß takes the whole letter once", "ß", "s", kPlain, {{0, 2}}},
      {"ASCII query beside Urdu", "ali علی Ali", "ali", kPlain, {{0, 3}, {11, 14}}},
      {"Urdu",
       kUrdu,
       kBook,
       kPlain,
       {{at(kUrdu, kBook), at(kUrdu, kBook) + 8}, {second_book, second_book + 8}}},
      {"Urdu, case must match",
       kUrdu,
       kBook,
       kCase,
       {{at(kUrdu, kBook), at(kUrdu, kBook) + 8}, {second_book, second_book + 8}}},
      {"a vowel mark after the match is part of the word",
       kUrdu,
       kBook,
       kWords,
       {{second_book, second_book + 8}}},
      {"with the vowel mark", kUrdu, "کتابِ", kWords, {{at(kUrdu, kBook), at(kUrdu, kBook) + 10}}},
      {"marks inside a word", kUrdu, love, kWords, {{at(kUrdu, love), kUrdu.size()}}},
      {"marks are not ignored", kUrdu, "محبت", kPlain, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Script s = script_of({block(K::Action, c.text)});
    std::vector<Match> expected;
    // Each script here has a single block, so the block index is 0 throughout.
    for (const auto& [start, end] : c.expected) expected.push_back({0, start, end});
    EXPECT_EQ(find_all(s, c.query, c.options), expected);
  }
}

TEST(FindAll, Scopes) {
  const Script s = script_of({
      block(K::SceneHeading, "INT. ALI'S ROOM"),  // 0
      block(K::Action, "Ali sits."),              // 1
      block(K::Character, "ALI"),                 // 2
      block(K::Parenthetical, "(to Ali)"),        // 3
      block(K::Dialogue, "Ali!"),                 // 4
      block(K::Lyric, "ali, ali"),                // 5
      block(K::Shot, "ON ALI"),                   // 6
  });
  // Gives the block index of each match in order, so a block with two matches appears twice, as
  // block 5 does.
  const auto blocks = [&](FindScope scope) {
    std::vector<std::size_t> out;
    for (const Match& m : find_all(s, "ali", {false, false, scope})) out.push_back(m.block);
    return out;
  };
  EXPECT_EQ(blocks(FindScope::All), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 5, 6}));
  EXPECT_EQ(blocks(FindScope::Names), std::vector<std::size_t>{2});
  // Dialogue takes in parentheticals and lyrics besides the speeches, and the Action scope below
  // takes in shots as well.
  EXPECT_EQ(blocks(FindScope::Dialogue), (std::vector<std::size_t>{3, 4, 5, 5}));
  EXPECT_EQ(blocks(FindScope::Action), (std::vector<std::size_t>{1, 6}));
  EXPECT_EQ(blocks(FindScope::Headings), std::vector<std::size_t>{0});
}

TEST(FindOptions, Packing) {
  const FindOptions options{true, false, FindScope::Names};
  // The lowest byte holds the whole-word flag, the next one the case flag and the third the scope,
  // so 0x040001 is whole words within Names.
  EXPECT_EQ(options.packed(), 0x040001u);
  EXPECT_EQ(FindOptions::unpack(0x040001u), options);
  // A flag byte of 2 reads as true as well.
  EXPECT_EQ(FindOptions::unpack(0x000200u), (FindOptions{false, true, FindScope::All}));
  // Scope 5 names no known scope, so unpacking gives nothing rather than a scope that does not
  // exist.
  EXPECT_EQ(FindOptions::unpack(0x050000u), std::nullopt);
  EXPECT_EQ(label(FindScope::Dialogue), "Dialogue");
}

TEST(FollowCase, Cases) {
  // A match all in capitals makes the replacement all capitals, a leading capital gives a leading
  // capital with the rest lowered, and small letters give small letters. A single "A" counts as a
  // leading capital, so "omar" becomes "Omar" and not "OMAR". Text without letter case, such as
  // Urdu or digits, leaves the replacement as it was typed.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"ALI", "omar", "OMAR"}, {"Ali", "OMAR", "Omar"}, {"ali", "Omar", "omar"},
      {"علی", "Omar", "Omar"}, {"A", "omar", "Omar"},   {"ÉCOLE", "école", "ÉCOLE"},
      {"Ali", "élan", "Élan"}, {"42", "Omar", "Omar"},
  };
  for (const auto& [matched, replacement, expected] : cases) {
    SCOPED_TRACE(matched);
    EXPECT_EQ(follow_case(matched, replacement), expected);
  }
}

TEST(SelectMatch, Clamps) {
  Fixture f({block(K::Action, "x"), block(K::Action, "Nür")});
  // Set beforehand so that the test can see the selection clear it.
  f.editor.typing_style = kBold;
  const std::uint64_t revision = f.editor.revision;
  // Block 7 is held to the last block, 1. In "Nür" the ü takes bytes 1 and 2, so start 2 goes back
  // to 1, and end 99 is held to the length, 4. Selecting is not an edit, so neither the revision
  // nor the history changes.
  f.editor.select_match({7, 2, 99});  // inside "ü", past the end
  EXPECT_EQ(f.editor.selection, sel(1, 1, 1, 4));
  EXPECT_EQ(f.editor.typing_style, std::nullopt);
  EXPECT_EQ(f.editor.revision, revision);
  EXPECT_TRUE(f.editor.history.undo.empty());
}

TEST(ReplaceMatches, OneUndoableStepAcrossBlocks) {
  Block bold = block(K::Action, "the cat and the cat");
  bold.marks = {{{16, 19}, kBold}};
  Fixture f({block(K::Action, "a cat"), block(K::Action, "no"), bold, block(K::Action, "end")});
  const std::vector<Block> original = f.editor.script.blocks;
  // A selection across all the blocks, so that the undo below can be seen to bring it back.
  f.editor.set_selection(0, 0, 3, 1);
  const auto matches = find_all(f.editor.script, "cat", kWords);
  ASSERT_EQ(matches.size(), 3u);
  // The offsets belong to the text before any replacement. In block 2 the first "tiger" is two
  // bytes longer than "cat" and moves the second match from 16 to 18, and that match must still be
  // replaced correctly.
  f.editor.replace_matches(matches, "tiger");
  EXPECT_EQ(f.texts(),
            (std::vector<std::string>{"a tiger", "no", "the tiger and the tiger", "end"}));
  EXPECT_EQ(f.at(2).marks, Marks{});  // the bold matched text went with it
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
  ASSERT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, original);
  EXPECT_EQ(f.editor.selection, sel(0, 0, 3, 1));
}

TEST(ReplaceMatches, MarksAfterTheMatchShift) {
  Block b = block(K::Action, "cat sat");
  b.marks = {{{4, 7}, kBold}};
  Fixture f({b});
  f.editor.replace_matches(find_all(f.editor.script, "cat", kPlain), "tiger");
  EXPECT_EQ(f.at(0).text, "tiger sat");
  // "tiger" is two bytes longer than "cat", so the bold on "sat" moves from {4, 7} to {6, 9}.
  EXPECT_EQ(f.at(0).marks, (Marks{{{6, 9}, kBold}}));
}

TEST(ReplaceMatches, UrduWithVowelMarks) {
  Block b = block(K::Dialogue, kUrdu);
  const std::size_t tail = at(kUrdu, "اور");
  b.marks = {{{tail, kUrdu.size()}, kBold}};
  Fixture f({b});
  // Only the bare word: the one carrying a zer is another word.
  f.editor.replace_matches(find_all(f.editor.script, kBook, kWords), "کتابِ");
  const std::string expected = "اس نے کتابِ دل پڑھی، کتابِ اور مُحبّت";
  EXPECT_EQ(f.at(0).text, expected);
  // The added zer takes two bytes, and the bold that began at the following word moves by as much.
  EXPECT_EQ(f.at(0).marks, (Marks{{{at(expected, "اور"), expected.size()}, kBold}}));
  EXPECT_EQ(find_all(f.editor.script, "کتابِ", kWords).size(), 2u);
}

TEST(ReplaceMatches, WhatIsSkipped) {
  Fixture f({block(K::Action, "Nür")});
  f.editor.replace_matches(std::vector<Match>{{3, 0, 1}}, "x");  // no such block
  EXPECT_TRUE(f.editor.history.undo.empty());
  // Stale offsets: inside "ü", reversed, past the end. Still one step.
  f.editor.replace_matches(std::vector<Match>{{0, 2, 3}, {0, 2, 1}, {0, 3, 9}, {0, 0, 1}}, "M");
  // The first three matches are skipped, and the last one, covering the "N", is still replaced.
  EXPECT_EQ(f.at(0).text, "Mür");
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
}

// The cast shared by the rename tests. Five places can be renamed: two in block 0, where
// "Alistair" is a different word, and one each in blocks 1, 2 and 4. The cue in block 3 is left
// alone.
std::vector<Block> cast() {
  return {
      block(K::Action, "Ali enters. ALI! Alistair waits."),  // 0
      block(K::Character, "ALI (V.O.)"),                     // 1
      block(K::Dialogue, "I am ali."),                       // 2
      block(K::Character, "SANA AND ALI"),                   // 3: names two people
      block(K::Character, "  ali"),                          // 4
  };
}

TEST(RenameCharacter, FollowsCaseAndKeepsExtensions) {
  Fixture f(cast());
  f.editor.script.profiles = {Profile{"Ali", "Her brother.", {}, std::nullopt}};
  const std::vector<Block> original = f.editor.script.blocks;
  // Spaces around the old name are ignored. The result counts replacements in the blocks, and the
  // profile is not part of it.
  EXPECT_EQ(f.editor.rename_character(" Ali ", "Omar"), 5u);
  EXPECT_EQ(f.texts(),
            (std::vector<std::string>{"Omar enters. OMAR! Alistair waits.", "OMAR (V.O.)",
                                      "I am omar.", "SANA AND ALI", "  omar"}));
  EXPECT_EQ(f.editor.script.profiles[0].name, "Omar");
  EXPECT_EQ(f.editor.history.undo.size(), 1u);

  // The profile's name goes back and forth with the blocks, although it lies outside them.
  ASSERT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, original);
  EXPECT_EQ(f.editor.script.profiles[0].name, "Ali");
  ASSERT_TRUE(f.editor.redo());
  EXPECT_EQ(f.editor.script.profiles[0].name, "Omar");
  EXPECT_EQ(f.at(1).text, "OMAR (V.O.)");
}

TEST(RenameCharacter, AnExistingProfileForTheNewNameStays) {
  Fixture f(cast());
  const std::vector<Profile> profiles = {Profile{"ALI", "a", {}, std::nullopt},
                                         Profile{"OMAR", "o", {}, std::nullopt}};
  f.editor.script.profiles = profiles;
  EXPECT_EQ(f.editor.rename_character("ali", "omar"), 5u);
  EXPECT_EQ(f.editor.script.profiles, profiles);
  // With no rename attached to the change, undoing it leaves both profiles as they are.
  EXPECT_FALSE(f.editor.history.undo.back().rename);
}

TEST(RenameCharacter, NothingToRename) {
  Fixture f(cast());
  // Four ways to do nothing: an empty old name, a blank new one, a new name equal to the old once
  // trimmed, and a name that does not occur. None of them leaves an undo step.
  EXPECT_EQ(f.editor.rename_character("", "Omar"), 0u);
  EXPECT_EQ(f.editor.rename_character("Ali", "  "), 0u);
  EXPECT_EQ(f.editor.rename_character("Ali", " Ali"), 0u);
  EXPECT_EQ(f.editor.rename_character("Zara", "Omar"), 0u);
  EXPECT_TRUE(f.editor.history.undo.empty());
}

TEST(RenameCharacter, InUrdu) {
  Fixture f({block(K::Character, "علی"), block(K::Dialogue, "میں علی ہوں، علیؑ نہیں۔")});
  EXPECT_EQ(f.editor.rename_character("علی", "عمر"), 2u);  // not the one with a mark after it
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"عمر", "میں عمر ہوں، علیؑ نہیں۔"}));
}

}  // namespace
}  // namespace vorlan_editor::find

namespace vorlan_editor::find {
namespace {

// Random edits of one block, each answered from the matches before it: always what a search of
// the whole script finds, for runs of the query, folded letters, Urdu marks, whole words and case.
TEST(FindAfter, FollowsAnEditAsASearchOfTheWholeScript) {
  // Pieces are chosen so that joining them makes runs, folded letters, stray marks and word edges.
  // Some literals are closed and reopened before "e", because "e" is a hex digit and would
  // otherwise be read as part of the escape.
  const std::string pieces[] = {"aa",
                                "a",
                                "A",
                                " ",
                                "ss",
                                "\xC3\x9F",
                                "Stra\xC3\x9F"
                                "e",
                                "x",
                                kBook,
                                "\xD9\x90",
                                " the ",
                                "The",
                                "-",
                                "\xC4\xB0"};
  // With "aa" an edit can reach far beyond its own place: "aaaa" matches at 0 and 2, but removing
  // the first letter leaves "aaa" with a single match at 0.
  const std::string queries[] = {"aa",
                                 "a",
                                 "ss",
                                 "the",
                                 kBook,
                                 "stra\xC3\x9F"
                                 "e",
                                 "x a"};
  // The last entry searches Action blocks alone, so edits in the middle Dialogue block must not
  // bring in matches.
  const FindOptions options[] = {kPlain, kWords, kCase, {false, false, FindScope::Action}};
  // The fixed seed repeats the same edits on each run, so a reported round and edit can be
  // reproduced.
  std::mt19937 rng(7);
  // Joins random pieces until the text has at least n bytes. The last piece may go past n, and 0
  // gives an empty text.
  const auto random_text = [&](std::size_t n) {
    std::string t;
    while (t.size() < n) t += pieces[rng() % std::size(pieces)];
    return t;
  };
  int followed = 0;
  for (int round = 0; round < 300; ++round) {
    Script script = script_of({block(K::Action, random_text(rng() % 40)),
                               block(K::Dialogue, random_text(rng() % 400)),
                               block(K::Action, random_text(rng() % 40))});
    // The query and options stay the same for all eight edits, since a match list can be carried
    // on only for the search that made it.
    const std::string& query = queries[rng() % std::size(queries)];
    const FindOptions& opts = options[rng() % std::size(options)];
    auto matches = find_all(script, query, opts);
    for (int edit = 0; edit < 8; ++edit) {
      const std::size_t b = rng() % script.blocks.size();
      std::string& t = script.blocks[b].text;
      // Both ends of the edit are moved back to letter boundaries to keep the text valid UTF-8. As
      // at is a boundary itself, end cannot fall before it, and end - at does not wrap.
      const std::size_t at = vorlan_core::text::floor_boundary(t, rng() % (t.size() + 1));
      const std::size_t end = vorlan_core::text::floor_boundary(t, at + rng() % 6);
      const std::string put = random_text(rng() % 5);
      t.replace(at, end - at, put);
      // The text is changed first; the call then gets the new script, the old matches and the edit
      // as block, offset, bytes removed and bytes put in. Its result feeds the next edit, so the
      // list is carried through all eight.
      matches = find_after(script, query, opts, matches, {b, at, end - at, put.size()});
      ASSERT_EQ(matches, find_all(script, query, opts))
          << "round " << round << " edit " << edit << " query " << query;
      ++followed;
    }
  }
  // 300 rounds of 8 edits, which confirms that the loops ran in full.
  EXPECT_EQ(followed, 2400);
}

}  // namespace
}  // namespace vorlan_editor::find
