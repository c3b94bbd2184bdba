/*
 * Checks the editing primitives: how positions are clamped, what is read from a selection, what
 * block take_selection leaves once the selected text is gone, and how replace swaps a range of
 * blocks. A replace also records the undo step, raises the revision, places the caret, and looks
 * after page locks and revision marks, so its tests look well beyond the text. Word counts and
 * statistics lists are kept between edits and must be fresh after one. Several tests write editor
 * fields directly to plant a state before the call under test.
 */
#include <vorlan_editor/editor.hpp>

#include <vorlan_core/text.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::kItalic;
using vorlan_core::script::Alternate;
using vorlan_core::script::Comment;
using vorlan_core::script::PageLock;
using K = ElementKind;

TEST(Editor, NewOverAnEmptyScriptHasOneEmptyHeading) {
  const Editor e{Script{}};
  ASSERT_EQ(e.script.blocks.size(), 1u);
  EXPECT_EQ(e.script.blocks[0], Block::make(K::SceneHeading, ""));
  EXPECT_EQ(e.selection, caret(0, 0));
  // The heading is put in while the editor is built, not by an edit, so there is no revision and
  // nothing to undo.
  EXPECT_EQ(e.revision, 0u);
  EXPECT_TRUE(e.history.undo.empty());
  EXPECT_FALSE(e.history.mergeable);
}

TEST(Editor, SetSelectionClamps) {
  // "aé" is a, then two bytes; "\x80\x80\x80\x80" is a hostile run of stray
  // continuation bytes that a three-step walk would not leave.
  Fixture f({block(K::Action, "a\xC3\xA9z"), block(K::Action, "b\x80\x80\x80\x80")});
  struct Case {
    std::size_t block, offset;
    Position expected;
  };
  const Case cases[] = {
      {0, 2, {0, 1}},   // inside é
      {0, 99, {0, 4}},  // past the end
      {9, 0, {1, 0}},   // past the last block
      {1, 5, {1, 5}},   // the end is a boundary
      {1, 4, {1, 0}},   // back over every continuation byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.block << "," << c.offset);
    f.editor.set_selection(0, 0, c.block, c.offset);
    EXPECT_EQ(f.editor.selection.focus, c.expected);
  }
}

TEST(Editor, SelectionMovesClearStateAndMerging) {
  Fixture f({block(K::Action, "abc"), block(K::Dialogue, "de")});
  f.editor.typing_style = kBold;
  f.editor.history.mergeable = true;
  f.editor.goal_x = 3.0f;
  // Moving the caret drops the style waiting for the next typed text and stops later typing from
  // merging into the last undo step. goal_x survives here, whereas replace clears it.
  f.editor.set_focus(1, 1, false);
  EXPECT_EQ(f.editor.selection, caret(1, 1));
  EXPECT_FALSE(f.editor.typing_style);
  EXPECT_FALSE(f.editor.history.mergeable);
  EXPECT_EQ(f.editor.goal_x, 3.0f);
  f.editor.set_focus(0, 2, true);
  // Extending keeps the anchor at (1, 1) and moves the focus before it; start() puts the two in
  // document order.
  EXPECT_EQ(f.editor.selection, sel(1, 1, 0, 2));
  EXPECT_EQ(f.editor.selection.start(), (Position{0, 2}));
  EXPECT_EQ(f.editor.current_kind(), K::Action);
  f.editor.select_all();
  EXPECT_EQ(f.editor.selection, sel(0, 0, 1, 2));
}

TEST(Editor, SelectedText) {
  Fixture f({block(K::Action, "zero"), block(K::Action, "one"), block(K::Action, "two words"),
             block(K::Action, ""), block(K::Action, "four")});
  struct Case {
    Selection selection;
    std::string_view expected;
  };
  // Text comes out in document order even when the focus lies before the anchor, as in the second
  // case. Blocks are joined by one newline, and an empty block adds an empty piece.
  const Case cases[] = {
      {caret(2, 3), ""},
      {sel(2, 4, 2, 1), "wo "},
      {sel(2, 4, 4, 0), "words\n\n"},  // ends with an empty piece for block 4
      {sel(1, 1, 4, 2), "ne\ntwo words\n\nfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    f.editor.selection = c.selection;
    EXPECT_EQ(f.editor.selected_text(), c.expected);
  }
}

TEST(Editor, TakeSelectionWithinOneBlock) {
  Block b = block(K::Dialogue, "hello there");
  b.comments = {Comment{"hello", "why", "me", "2026-01-01", false}};
  b.marks = {{{0, 5}, kBold}, {{6, 11}, kItalic}};
  Fixture f({b});
  f.editor.selection = sel(0, 8, 0, 3);
  const Taken t = f.editor.take_selection();
  EXPECT_EQ(t.block.text, "helere");
  // Bytes 3 to 8 go, five in all. Bold 0-5 is cut to 0-3; italic 6-11 loses its first two bytes,
  // and the remaining 8-11 moves back by five to 3-6.
  EXPECT_EQ(t.block.marks, (vorlan_core::emphasis::Marks{{{0, 3}, kBold}, {{3, 6}, kItalic}}));
  EXPECT_EQ(t.block.comments.size(), 1u);
  // `first` and `end` give the blocks the result stands for, end excluded, and `offset` is where
  // the two remaining pieces meet.
  EXPECT_EQ(t.first, 0u);
  EXPECT_EQ(t.end, 1u);
  EXPECT_EQ(t.offset, 3u);
}

TEST(Editor, TakeSelectionAcrossBlocks) {
  std::vector<Block> blocks;
  for (int i = 0; i < 6; ++i) {
    Block b = block(i == 1 ? K::Character : K::Dialogue, "text " + std::to_string(i));
    b.comments = {Comment{"", "c" + std::to_string(i), "", "", false}};
    b.alternates = {Alternate{"alt " + std::to_string(i), {}}};
    b.note = "note " + std::to_string(i);
    blocks.push_back(b);
  }
  Fixture f(blocks);

  f.editor.selection = sel(1, 2, 3, 5);
  Taken t = f.editor.take_selection();
  // "te" is left of block 1 and "3" of block 3. The joined block takes its kind and note from the
  // first block, and has no alternates because its text is neither block's own.
  EXPECT_EQ(t.block.text, "te3");
  EXPECT_EQ(t.block.kind, K::Character);
  EXPECT_EQ(t.block.note, "note 1");
  ASSERT_EQ(t.block.comments.size(), 2u);  // block 2's went with it
  EXPECT_EQ(t.block.comments[1].text, "c3");
  EXPECT_TRUE(t.block.alternates.empty());
  EXPECT_EQ(t.first, 1u);
  EXPECT_EQ(t.end, 4u);

  // From the start of block 3 to the start of block 5: block 5's text and versions.
  f.editor.selection = sel(5, 0, 3, 0);
  // Block 5 is still at its index after the first call: take_selection works out a result and
  // leaves the script as it is.
  t = f.editor.take_selection();
  EXPECT_EQ(t.block.text, "text 5");
  EXPECT_EQ(t.block.alternates, blocks[5].alternates);
  EXPECT_EQ(t.block.note, "note 3");
}

TEST(Editor, SelectionHas) {
  Block a = block(K::Action, "bold");
  a.marks = {{{0, 4}, kBold}};
  Block b = block(K::Action, "half");
  b.marks = {{{0, 2}, kBold}};
  Fixture f({a, block(K::Action, ""), b});
  struct Case {
    Selection selection;
    bool bold;
  };
  // Every selected letter must have the style. In the fourth case the plain "l" at offset 2 of
  // "half" is enough to make the answer false.
  const Case cases[] = {
      {caret(0, 1), true},
      {sel(0, 0, 2, 0), true},  // the empty middle block and the empty end
                                // piece
      {sel(0, 0, 2, 2), true},
      {sel(0, 2, 2, 3), false},
      {sel(2, 0, 2, 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    f.editor.selection = c.selection;
    EXPECT_EQ(f.editor.selection_has(kBold), c.bold);
    // No block here has italics, yet a collapsed selection answers true, as it holds no letter
    // that lacks the style.
    EXPECT_EQ(f.editor.selection_has(kItalic), c.selection.is_collapsed());
  }
}

Block locked(std::string text, std::string label) {
  Block b = block(K::Action, std::move(text));
  b.page_lock = PageLock{std::move(label), false};
  return b;
}

TEST(Replace, MovesALostPageLockToTheNextBlock) {
  Fixture f({block(K::Action, "a"), locked("b", "12"), block(K::Action, "c")});
  f.editor.replace(1, 2, {block(K::Action, "B")}, 1, 1, ChangeKind::Edit);
  EXPECT_EQ(f.at(1).page_lock, std::nullopt);
  EXPECT_EQ(f.at(2).page_lock, (PageLock{"12", false}));
  // The step covers two blocks though one was replaced, because the label moved onto block 2.
  // Without that block in the step, undo would leave label 12 there as well as on block 1.
  const auto& change = f.editor.history.undo.back();
  EXPECT_EQ(change.index, 1u);
  EXPECT_EQ(change.count, 2u);
  f.editor.undo();
  EXPECT_EQ(f.at(1).page_lock, (PageLock{"12", false}));
  EXPECT_EQ(f.at(2).page_lock, std::nullopt);
}

TEST(Replace, JoinsALostPageLockToAnEarlierOne) {
  std::vector<Block> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(block(K::Action, std::to_string(i)));
  blocks[7].page_lock = PageLock{"10", true};
  blocks[8] = locked("8", "12");
  blocks[9] = locked("9", "13");
  Fixture f(blocks);
  // The next block has a label of its own, 13, so 12 cannot move forward. It joins the earlier
  // lock at block 7 as "10-12", which keeps that lock's flag, and the undo step starts at 7 to
  // cover it.
  f.editor.replace(8, 9, {block(K::Action, "eight")}, 8, 5, ChangeKind::Edit);
  EXPECT_EQ(f.at(7).page_lock, (PageLock{"10-12", true}));
  EXPECT_EQ(f.at(8).page_lock, std::nullopt);
  EXPECT_EQ(f.at(9).page_lock, (PageLock{"13", false}));
  EXPECT_EQ(f.editor.history.undo.back().index, 7u);
  EXPECT_EQ(f.editor.history.undo.back().count, 2u);
  EXPECT_EQ(f.editor.selection, caret(8, 5));
}

TEST(Replace, DropsALabelWithNowhereToGo) {
  Fixture f({block(K::Action, "a"), locked("b", "3")});
  // No block follows and no earlier one has a lock, so label 3 is dropped and no block is added to
  // carry it.
  f.editor.replace(1, 2, {block(K::Action, "b")}, 1, 0, ChangeKind::Edit);
  EXPECT_EQ(f.at(1).page_lock, std::nullopt);
  EXPECT_EQ(f.editor.script.blocks.size(), 2u);
}

TEST(Replace, MarksRevisedBlocksOnly) {
  for (const std::uint8_t level : {0, 2}) {
    SCOPED_TRACE(int(level));
    Fixture f({block(K::Action, "same"), block(K::Action, "old")});
    f.editor.script.settings.mark_revisions = true;
    f.editor.script.settings.revision = level;
    f.editor.replace(0, 2, {block(K::Action, "same"), block(K::Action, "new")}, 1, 0,
                     ChangeKind::Edit);
    // Block 0 comes back equal to what it replaced and gets no mark. Block 1 differs, but is
    // marked only at level 2: level 0 marks nothing even with mark_revisions on.
    EXPECT_EQ(f.at(0).revision, std::nullopt);
    EXPECT_EQ(f.at(1).revision, level ? std::optional<std::uint8_t>(level) : std::nullopt);
  }
}

TEST(Replace, PlacesTheCaretAndCounts) {
  Fixture f({block(K::Action, "abc")});
  f.editor.goal_x = 1.0f;
  f.editor.affinity = Affinity{0, 1, true};
  f.editor.typing_style = kBold;
  // The caret's block index counts in the script after the swap, and offset 99 is clamped to 2,
  // the end of "yz".
  f.editor.replace(0, 1, {block(K::Action, "x"), block(K::Action, "yz")}, 1, 99, ChangeKind::Edit);
  EXPECT_EQ(f.editor.selection, caret(1, 2));
  EXPECT_EQ(f.editor.revision, 1u);
  EXPECT_FALSE(f.editor.goal_x);
  EXPECT_FALSE(f.editor.affinity);
  EXPECT_EQ(f.editor.typing_style, kBold);
  const auto& change = f.editor.history.undo.back();
  EXPECT_EQ(change.blocks, std::vector<Block>{block(K::Action, "abc")});
  EXPECT_EQ(change.before, caret(0, 0));
  EXPECT_EQ(change.after, caret(1, 2));
  EXPECT_EQ(change.kind, ChangeKind::Edit);
}

TEST(Replace, OutsideTheBlocksStops) {
  Fixture f({block(K::Action, "a")});
  // A death test runs its statement in a child process, so the fixture here still has its one
  // block for the second call. That call names a valid range but would leave the script with no
  // block.
  EXPECT_DEATH(f.editor.replace(1, 2, {}, 0, 0, ChangeKind::Edit), "replace range");
  EXPECT_DEATH(f.editor.replace(0, 1, {}, 0, 0, ChangeKind::Edit), "no block");
}

TEST(Editor, WordCountIsCachedPerRevision) {
  Fixture f({block(K::Action, "one two three")});
  EXPECT_EQ(f.editor.word_count(), 3u);
  // A stale answer planted at the current revision is served from the cache.
  f.editor.word_count_cache = {f.editor.revision, 99};
  EXPECT_EQ(f.editor.word_count(), 99u);
  // The edit raises the revision, so the planted pair no longer matches; the answer must come from
  // the text, not from the planted 99.
  f.editor.replace(0, 1, {block(K::Action, "one")}, 0, 0, ChangeKind::Edit);
  EXPECT_EQ(f.editor.word_count(), 1u);
}

// The selection's words, counted from the blocks' tallies, are the words of its text, wherever
// it starts and ends (inside a word, across empty blocks, in one block) and after an edit.
TEST(Editor, SelectedWordsAreThoseOfTheSelectedText) {
  Fixture f({block(K::Action, "one two three"), block(K::Action, ""), block(K::Character, "SARA"),
             block(K::Dialogue, "Hi  there, you.")});
  // Each row is anchor block and offset, then focus block and offset. The second starts inside
  // "two" and takes "wo three", the empty block, SARA and "Hi  "; the sixth runs backwards; the
  // fourth holds only line breaks.
  const std::size_t ends[][4] = {{0, 0, 3, 15}, {0, 5, 3, 4},  {0, 2, 0, 9}, {0, 13, 2, 0},
                                 {1, 0, 3, 0},  {3, 15, 0, 4}, {2, 2, 2, 2}};
  for (const auto& e : ends) {
    SCOPED_TRACE(::testing::Message() << e[0] << ":" << e[1] << "-" << e[2] << ":" << e[3]);
    f.editor.set_selection(e[0], e[1], e[2], e[3]);
    EXPECT_EQ(f.editor.selected_word_count(),
              vorlan_core::text::word_count(f.editor.selected_text()));
  }
  f.editor.replace(0, 1, {block(K::Action, "just one")}, 0, 0, ChangeKind::Edit);
  f.editor.set_selection(0, 0, 3, 15);
  // "just one" gives 2, the empty block 0, SARA 1 and the last speech 3, so the edited block's
  // tally must have been renewed.
  EXPECT_EQ(f.editor.selected_word_count(), 6u);
}

TEST(Editor, StatisticsListsAreSharedUntilAChange) {
  Fixture f({block(K::SceneHeading, "INT. HOUSE - DAY"), block(K::Character, "SARA"),
             block(K::Dialogue, "Hi there.")});
  const auto cast = f.editor.characters();
  const auto places = f.editor.locations();
  ASSERT_EQ(cast->size(), 1u);
  EXPECT_EQ(cast->front().words, 2u);
  ASSERT_EQ(places->size(), 1u);
  EXPECT_EQ(places->front().location, "HOUSE");
  EXPECT_EQ(f.editor.characters(), cast);  // the same list, not a copy
  EXPECT_EQ(f.editor.locations(), places);

  f.editor.set_focus(2, 9, false);
  f.editor.insert_text(" Bye.");
  const auto later = f.editor.characters();
  // The lists are compared by identity: an edit makes a new list and does not write into one
  // already handed out.
  EXPECT_NE(later, cast);
  EXPECT_EQ(later->front().words, 3u);
  EXPECT_EQ(cast->front().words, 2u);  // what was handed out stays as it was
}

}  // namespace
}  // namespace vorlan_editor
