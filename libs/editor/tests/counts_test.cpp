// The word count and the character and place lists follow the edits from
// the blocks they change; after any run of edits, undos and redos they equal
// a count of the whole script.
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <vorlan_core/stats.hpp>

#include <gtest/gtest.h>

#include <random>

namespace vorlan_editor {
namespace {

using namespace testing;
using K = ElementKind;
namespace stats = vorlan_core::stats;

Script cast_script() {
  Script s = script_of({
      block(K::SceneHeading, "INT. HOUSE - DAY"),
      block(K::Action, "Rain on the glass."),
      block(K::Character, "SARA"),
      block(K::Parenthetical, "(softly)"),
      block(K::Dialogue, "Stay here."),
      block(K::Character, "ASIF (V.O.)"),
      block(K::Dialogue, "I can't."),
      block(K::Lyric, "la la la"),
      block(K::SceneHeading, "EXT. ROAD - NIGHT"),
      block(K::Character, "MRS. KHAN"),
      block(K::Dialogue, "Who is there?"),
      block(K::SceneHeading, "INT. HOUSE - NIGHT"),
      block(K::Character, "sara"),
      block(K::Dialogue, "Me."),
  });
  s.profiles.push_back({"ASIF", "", {"MR. ASIF"}, std::nullopt});
  return s;
}

const char* const kTyped[] = {"a", " ", "word ", "SARA", "(", ")", "INT. ", " - DAY", "\n"};
const char* const kPasted[] = {"MR. ASIF\nHello there", "EXT. ROAD - NIGHT\nA car.", "one two"};

void random_edit(Editor& e, std::mt19937& rng) {
  auto& blocks = e.script.blocks;
  const std::size_t b = rng() % blocks.size();
  e.set_focus(b, rng() % 2 ? blocks[b].text.size() : 0, false);
  if (rng() % 5 == 0) e.set_focus(rng() % blocks.size(), 0, true);
  switch (rng() % 12) {
    case 0:
    case 1:
    case 2:
      e.insert_text(kTyped[rng() % std::size(kTyped)]);
      break;
    case 3:
      e.backspace();
      break;
    case 4:
      e.delete_word_backward();
      break;
    case 5:
      e.enter();
      break;
    case 6:
      e.paste(kPasted[rng() % std::size(kPasted)]);
      break;
    case 7:
      e.set_kind(vorlan_core::element::kAllKinds[rng() % 9]);
      break;
    case 8:
      (void)e.move_scene(rng() % 2 == 0);
      break;
    case 9:
      (void)(rng() % 2 ? e.undo() : e.redo());
      break;
    case 10:
      // Changes that come without a range of blocks: a profile, a renamed character.
      if (rng() % 2)
        e.link_name("SARA", rng() % 2 ? "MRS. KHAN" : "ASIF");
      else
        (void)e.rename_character(rng() % 2 ? "SARA" : "ASIF", rng() % 2 ? "SAIRA" : "SARA");
      break;
    case 11:
      (void)e.cut();
      break;
  }
}

TEST(Counts, FollowEditsUndoAndRedoLikeAWholeCount) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Editor e(cast_script());
    for (int step = 0; step < 400; ++step) {
      random_edit(e, rng);
      // Several edits may pass between two counts, and one list may be read
      // while the others are not.
      const unsigned ask = rng() % 4;
      if (ask == 0) continue;
      SCOPED_TRACE(step);
      if (ask & 1) {
        ASSERT_EQ(e.word_count(), e.script.word_count());
      }
      if (ask & 2) {
        ASSERT_EQ(*e.characters(), stats::characters(e.script));
      }
      if (ask != 2) {
        ASSERT_EQ(*e.locations(), stats::locations(e.script));
      }
    }
  }
}

// Keys in a paragraph long enough to be counted around the edit, several between two counts,
// with undo, a change of kind and the paragraph split and joined on the way.
TEST(Counts, KeysInALongParagraphCountLikeAWholeCount) {
  const char* const keys[] = {"a", " ", "ab cd", "\xd8\xaa", "\xc2\xa0", "  "};
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::string paragraph;
    while (paragraph.size() < 6000) paragraph += rng() % 3 ? "word " : "two  words\t";
    Script s = cast_script();
    s.blocks.insert(s.blocks.begin() + 2, block(K::Action, paragraph));
    s.blocks.insert(s.blocks.begin() + 6, block(K::Dialogue, paragraph));
    Editor e(std::move(s));
    ASSERT_EQ(e.word_count(), e.script.word_count());
    for (int step = 0; step < 300; ++step) {
      const std::size_t b = rng() % 2 ? 2 : 6;
      const std::size_t at = rng() % (e.script.blocks[b].text.size() + 1);
      switch (rng() % 16) {
        case 0:
          (void)e.undo();
          break;
        case 1:
          e.set_focus(b, at, false);
          e.set_kind(rng() % 2 ? K::Action : K::Dialogue);
          break;
        case 2:
          e.set_focus(b, at, false);
          e.enter();
          break;
        case 3:
          e.set_focus(b, e.script.blocks[b].text.size(), false);
          e.delete_forward();
          break;
        default:
          e.replace_text(b, at, at + rng() % 4, keys[rng() % std::size(keys)]);
      }
      if (rng() % 3 == 0) continue;
      SCOPED_TRACE(step);
      ASSERT_EQ(e.word_count(), e.script.word_count());
      if (rng() % 4 == 0) {
        ASSERT_EQ(*e.characters(), stats::characters(e.script));
      }
    }
  }
}

TEST(Counts, ListsUntouchedByAnEditStayTheSameList) {
  Editor e(cast_script());
  const auto cast = e.characters();
  const auto places = e.locations();
  // Typing in an action line changes neither list.
  e.set_focus(1, 4, false);
  e.insert_text(" more words");
  EXPECT_EQ(e.characters(), cast);
  EXPECT_EQ(e.locations(), places);
  EXPECT_EQ(e.word_count(), e.script.word_count());

  // A word more in a speech reorders the cast without a new place list.
  e.set_focus(6, 0, false);
  e.insert_text("No, ");
  const auto later = e.characters();
  EXPECT_NE(later, cast);
  EXPECT_EQ(*later, stats::characters(e.script));
  EXPECT_EQ(e.locations(), places);
}

// Letters typed into headings move their scenes from place to place: to a place of its own, to
// one another heading names, to none, and back; a heading made action leaves its place. Places
// of as many scenes keep the order of their first scene.
TEST(Counts, APlaceTypedIntoAHeadingFollowsTheWholeCount) {
  Editor e(script_of({
      block(K::SceneHeading, "INT. BARN - DAY"),
      block(K::Action, "Hay."),
      block(K::SceneHeading, "EXT. FIELD - DAY"),
      block(K::SceneHeading, "INT. KITCHEN - DAY"),
      block(K::SceneHeading, "EXT. FIELD - NIGHT"),
      block(K::SceneHeading, "INT. ATTIC - NIGHT"),
  }));
  ASSERT_EQ(*e.locations(), stats::locations(e.script));
  // A letter typed at the offset, or with none the letter before it taken back.
  const struct {
    std::size_t block, offset;
    const char* typed;
  } steps[] = {
      {3, 13, "S"},     // INT. KITCHENS: a place of its own
      {0, 0, "x"},      // xINT. BARN: no place, the barn gone
      {0, 1, nullptr},  // back to the barn, now last of the ties
      {5, 10, "X"},     // INT. ATTICX
      {3, 6, nullptr},  // INT. ITCHENS
      {2, 15, "S"},     // EXT. FIELDS: the field of one scene
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.block);
    e.set_focus(step.block, step.offset, false);
    if (step.typed)
      e.insert_text(step.typed);
    else
      e.backspace();
    ASSERT_EQ(*e.locations(), stats::locations(e.script));
  }
  e.set_focus(4, 0, false);
  e.set_kind(K::Action);
  EXPECT_EQ(*e.locations(), stats::locations(e.script));
}

TEST(Counts, MergedSplicesCoverBothChanges) {
  struct Case {
    Splice first, second, expected;
  };
  const Case cases[] = {
      {{5, 1, 1}, {5, 1, 1}, {5, 1, 1}},  // the same block twice
      {{5, 1, 1}, {0, 0, 3}, {0, 6, 9}},  // blocks put in before the first change
      {{2, 1, 3}, {8, 2, 0}, {2, 6, 6}},  // blocks taken out after it
      {{4, 2, 0}, {3, 2, 2}, {3, 4, 2}},  // overlapping ranges
  };
  for (const auto& c : cases) EXPECT_EQ(merged(c.first, c.second), c.expected);
}

}  // namespace
}  // namespace vorlan_editor
