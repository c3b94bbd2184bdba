/*
 * Checks the undo history, both through an editor and on its own. Applying a change to the blocks
 * returns its inverse, and recorded inverses form the undo steps; undoing one yields the step for
 * redo. Consecutive typing merges into one step until a pause or another action ends it. Steps can
 * also carry a tag or a profile rename, and the last test follows which blocks were touched
 * between two requests. Time comes from the fixture's clock, so pauses are exact.
 */
#include <vorlan_editor/history.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using vorlan_core::script::Profile;
using K = ElementKind;

TEST(History, TypingWithShortPausesIsOneStep) {
  Fixture f({block(K::Action, "ab")});
  f.editor.set_focus(0, 1, false);
  for (const char* letter : {"x", "y", "z"}) {
    f.editor.insert_text(letter);
    // Just under the 1.5 second limit. The pause is measured from the latest letter, not the
    // first: "z" comes 2998 ms after "x" and still joins the step.
    f.time.advance(1499ms);
  }
  EXPECT_EQ(f.at(0).text, "axyzb");
  ASSERT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(0).text, "ab");
  EXPECT_EQ(f.editor.selection, caret(0, 1));
  EXPECT_TRUE(f.editor.redo());
  EXPECT_EQ(f.at(0).text, "axyzb");
  EXPECT_EQ(f.editor.selection, caret(0, 4));
}

TEST(History, WhatEndsMerging) {
  struct Case {
    const char* name;
    // Runs between typing "ab" and typing "c". The lambdas capture nothing, which lets them
    // convert to a plain function pointer.
    void (*between)(Fixture&);
  };
  const Case cases[] = {
      {"a pause of 1.5 s", [](Fixture& f) { f.time.advance(1500ms); }},
      {"a click", [](Fixture& f) { f.editor.set_focus(0, 0, false); }},
      {"a click on the caret", [](Fixture& f) { f.editor.set_focus(0, 2, false); }},
      {"a deletion", [](Fixture& f) { f.editor.backspace(); }},
      {"an undo and redo",
       [](Fixture& f) {
         f.editor.undo();
         f.editor.redo();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f({block(K::Action, "")});
    f.editor.insert_text("a");
    f.editor.insert_text("b");
    c.between(f);
    // Counted after the interruption, because a deletion adds a step of its own.
    const std::size_t steps = f.editor.history.undo.size();
    f.editor.insert_text("c");
    EXPECT_EQ(f.editor.history.undo.size(), steps + 1);
  }
}

TEST(History, AClockGoingBackMerges) {
  Fixture f({block(K::Action, "")});
  f.editor.insert_text("a");
  // The elapsed time is now negative, which counts as a short pause and not as a long one.
  f.time.advance(-10s);
  f.editor.insert_text("b");
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
}

TEST(History, KeepsTheNewest1000) {
  Fixture f({block(K::Action, "")});
  // One edit more than the limit of 1000, so the oldest step has to be dropped.
  for (int i = 0; i < 1001; ++i) f.editor.soft_break();  // never merges
  EXPECT_EQ(f.editor.history.undo.size(), history::kMaxUndo);
  int undone = 0;
  while (f.editor.undo()) ++undone;
  EXPECT_EQ(undone, 1000);
  EXPECT_EQ(f.at(0).text, "\n");  // the first edit is gone for good
}

TEST(History, ANewEditEmptiesRedo) {
  Fixture f({block(K::Action, "")});
  f.editor.insert_text("a");
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.history.redo.size(), 1u);
  f.editor.insert_text("b");
  EXPECT_FALSE(f.editor.redo());
  // A new editor has nothing to undo and says so by returning false.
  EXPECT_FALSE(Fixture({block(K::Action, "")}).editor.undo());
}

TEST(History, UndoCountsAndKeepsTypingStyle) {
  Fixture f({block(K::Action, "")});
  f.editor.insert_text("a");
  f.editor.typing_style = vorlan_core::emphasis::kBold;
  f.editor.goal_x = 2.0f;
  const auto before = f.editor.revision;
  f.editor.undo();
  // Undo raises the revision like any other edit instead of going back to an earlier number, so a
  // revision noted before never matches different content.
  EXPECT_EQ(f.editor.revision, before + 1);
  EXPECT_FALSE(f.editor.goal_x);
  EXPECT_TRUE(f.editor.typing_style);
  EXPECT_FALSE(f.editor.history.mergeable);
}

TEST(History, ARenameRidesAlongWithTheChange) {
  Fixture f({block(K::Character, "SARA"), block(K::Dialogue, "Hi.")});
  f.editor.script.profiles = {Profile{"Sara", "", {}, std::nullopt}};
  // A rename as the rename feature does it: cues and profile, then attach.
  f.editor.replace(0, 1, {block(K::Character, "ZARA")}, 0, 4, ChangeKind::Edit);
  f.editor.script.profiles[0].name = "Zara";
  f.editor.history.rename_profile_with_last("Sara", "Zara");
  // Merging has to end here, or later typing could join the step that carries the rename.
  EXPECT_FALSE(f.editor.history.mergeable);

  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(0).text, "SARA");
  EXPECT_EQ(f.editor.script.profiles[0].name, "Sara");
  // The stored name is "Sara" while the profile now reads "SARA", and redo must still find it.
  f.editor.script.profiles[0].name = "SARA";  // matched whatever the case
  EXPECT_TRUE(f.editor.redo());
  EXPECT_EQ(f.at(0).text, "ZARA");
  EXPECT_EQ(f.editor.script.profiles[0].name, "Zara");
}

TEST(History, RenameBackMatchesByUpperCase) {
  std::vector<Profile> profiles = {Profile{"ahmed", "", {}, {}}, Profile{"straße", "", {}, {}}};
  // The upper case of "straße" is "STRASSE", so the two names match although their lengths in
  // letters differ. A name that no profile has, or no rename at all, changes nothing.
  Editor::rename_profile_back(profiles, history::Rename{"STRASSE", "Lena"});
  EXPECT_EQ(profiles[1].name, "Lena");
  Editor::rename_profile_back(profiles, history::Rename{"nobody", "x"});
  Editor::rename_profile_back(profiles, std::nullopt);
  EXPECT_EQ(profiles[0].name, "ahmed");
}

TEST(History, TaggedSteps) {
  Fixture f({block(K::Action, "")});
  // 0 stands for no tag, which is also the answer when there is no step.
  EXPECT_EQ(f.editor.undo_tag(), 0u);
  EXPECT_EQ(f.editor.redo_tag(), 0u);

  // Something changed since the noted revision: the change itself is tagged.
  auto since = f.editor.revision;
  f.editor.insert_text("a");
  f.editor.tag_step(7, since);
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_EQ(f.editor.undo_tag(), 7u);
  // Ending the merge keeps later typing out of the tagged step.
  EXPECT_FALSE(f.editor.history.mergeable);

  // Nothing changed: an empty step, even though the newest is tagged already.
  f.editor.set_selection(0, 0, 0, 1);
  since = f.editor.revision;
  // The revision still equals since, so tag 8 gets a step of its own and does not overwrite tag 7.
  // Adding that step raises the revision by one.
  f.editor.tag_step(8, since);
  ASSERT_EQ(f.editor.history.undo.size(), 2u);
  EXPECT_EQ(f.editor.revision, since + 1);
  EXPECT_EQ(f.editor.undo_tag(), 8u);
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Structure);

  // Undoing the empty step changes no block but restores its selection.
  f.editor.set_focus(0, 1, false);
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(0).text, "a");
  EXPECT_EQ(f.editor.selection, sel(0, 0, 0, 1));
  EXPECT_EQ(f.editor.revision, since + 2);
  // The tag moves to the redo side with its step, and the older tag 7 shows again for undo.
  EXPECT_EQ(f.editor.redo_tag(), 8u);
  EXPECT_EQ(f.editor.undo_tag(), 7u);
}

TEST(History, TagStepWithoutAnyChangeTagsNothing) {
  Fixture f({block(K::Action, "")});
  f.editor.revision = 5;  // a title-page edit, outside the history
  // Revision 5 is past 4, so something did change, but there is no undo step to carry the tag, and
  // none is made.
  f.editor.tag_step(3, 4);
  EXPECT_TRUE(f.editor.history.undo.empty());
}

// Builds a change that differs from others by its tag and text, so the lists below can be compared
// step by step.
history::Change tagged(std::uint64_t tag, std::string text) {
  history::Change c;
  c.blocks = {block(K::Action, std::move(text))};
  c.count = 1;
  c.tag = tag;
  return c;
}

TEST(History, ForgetCrossings) {
  history::History h;
  // The oldest step comes first. The newest tagged one is "d", so it goes with all before it: the
  // untagged "c" could be reached only by undoing "d" first.
  h.undo = {tagged(0, "a"), tagged(4, "b"), tagged(0, "c"),
            tagged(5, "d"), tagged(0, "e"), tagged(0, "f")};
  h.redo = {tagged(0, "r")};
  h.mergeable = true;
  h.forget_crossings();
  EXPECT_EQ(h.undo, (std::deque{tagged(0, "e"), tagged(0, "f")}));
  EXPECT_TRUE(h.redo.empty());
  EXPECT_FALSE(h.mergeable);

  history::History untagged;
  untagged.undo = {tagged(0, "a")};
  untagged.redo = {tagged(0, "r")};
  untagged.forget_crossings();
  EXPECT_EQ(untagged.undo.size(), 1u);
  // Redo is emptied even when no step has a tag.
  EXPECT_TRUE(untagged.redo.empty());
}

TEST(History, ApplyReturnsTheInverse) {
  std::vector<Block> blocks = {block(K::Action, "a"), block(K::Action, "b"), block(K::Action, "c")};
  history::Change c;
  c.blocks = {block(K::Dialogue, "x"), block(K::Dialogue, "y"), block(K::Dialogue, "z")};
  // Replaces the one block at index 1 with three, giving a, x, y, z, c. The inverse therefore
  // replaces three blocks at index 1 with "b", with before and after swapped and the rename turned
  // round; the tag stays the same.
  c.index = 1;
  c.count = 1;
  c.before = caret(1, 0);
  c.after = caret(3, 1);
  c.rename = history::Rename{"A", "B"};
  c.tag = 9;
  const history::Change inverse = history::apply(c, blocks);
  EXPECT_EQ(blocks.size(), 5u);
  EXPECT_EQ(inverse.blocks, std::vector<Block>{block(K::Action, "b")});
  EXPECT_EQ(inverse.index, 1u);
  EXPECT_EQ(inverse.count, 3u);
  EXPECT_EQ(inverse.before, c.after);
  EXPECT_EQ(inverse.after, c.before);
  EXPECT_EQ(inverse.rename, (history::Rename{"B", "A"}));
  EXPECT_EQ(inverse.tag, 9u);
  history::apply(inverse, blocks);
  EXPECT_EQ(blocks, (std::vector<Block>{block(K::Action, "a"), block(K::Action, "b"),
                                        block(K::Action, "c")}));

  history::Change beyond;
  beyond.index = 2;
  // With index 2 and the largest count, a sum of the two would wrap round to 1 and seem to fit.
  // The range must be refused all the same.
  beyond.count = std::numeric_limits<std::uint64_t>::max();
  EXPECT_DEATH(history::apply(beyond, blocks), "beyond");
}

// Two edits in place merged into one step: undoing it gives the text before both, wherever the
// second lies against the first, and it keeps only the stretch they span.
TEST(History, MergedEditsInPlacePutTheTextBack) {
  // Replaces length bytes at offset at with text.
  struct Edit {
    std::uint64_t at, length;
    std::string text;
  };
  struct Case {
    const char* name;
    Edit first, second;
  };
  // The second edit's offsets refer to the text the first one left. In "over the first's end",
  // "abc" at 2 gives "01abc23456789", and replacing 3 bytes at 4 gives "01abZ456789". The merged
  // undo then has to put "23" back in place of "abZ".
  const Case cases[] = {
      {"typed on", {3, 0, "ab"}, {5, 0, "c"}},
      {"typed over a selection, then on", {2, 4, "xy"}, {4, 0, "z"}},
      {"typed before", {6, 0, "ab"}, {1, 0, "c"}},
      {"over the first's end", {2, 0, "abc"}, {4, 3, "Z"}},
      {"after a gap", {1, 2, "q"}, {7, 1, "rs"}},
      {"around the first", {4, 1, "uvw"}, {2, 7, ""}},
  };
  const std::string original = "0123456789";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Block> blocks = {block(K::Action, "head"), block(K::Action, original)};
    // The bold marks, and the kind that the edits change below, let the comparison of whole blocks
    // check more than the text.
    blocks[1].marks = {{{0, 3}, vorlan_core::emphasis::kBold}};
    const std::vector<Block> before = blocks;
    history::History h;
    history::Instant time{};
    for (const Edit& e : {c.first, c.second}) {
      history::Change change;
      change.index = 1;
      change.count = 1;
      change.edit = history::TextEdit{e.at, e.length, e.text, {}, K::Dialogue, 2};
      history::Change inverse = history::apply(std::move(change), blocks);
      // The edits are 100 ms apart, well within the pause that still merges.
      inverse.time = time += 100ms;
      inverse.before = inverse.after = caret(1, 0);  // each ends where the next begins
      // The inverse is recorded after the change was applied, together with the blocks as they now
      // stand.
      h.record(std::move(inverse), blocks);
    }
    ASSERT_EQ(h.undo.size(), 1u);
    const auto& merged = *h.undo.back().edit;
    EXPECT_LE(merged.text.size(), original.size());
    history::apply(h.undo.back(), blocks);
    EXPECT_EQ(blocks, before);
  }
}

// The blocks changed since the layout last asked: a new editor promises
// nothing, each replace and undo widens the span, and asking starts afresh.
TEST(History, TouchedBlocksSinceTheLastTake) {
  using vorlan_layout::typeset::Touched;
  std::vector<Block> blocks;
  for (const char* text : {"one", "two", "three", "four", "five", "six"})
    blocks.push_back(block(ElementKind::Action, text));
  Fixture f(std::move(blocks));
  EXPECT_EQ(f.editor.take_touched(), Touched{});
  // The second request comes with no edit in between, so it reports that nothing was touched.
  EXPECT_EQ(f.editor.take_touched(), Touched::none());

  f.editor.set_focus(2, 1, false);
  f.editor.insert_text("x");
  // The two numbers count the untouched blocks at the start and at the end: an edit in block 2 of
  // six leaves 2 before it and 3 after it.
  EXPECT_EQ(f.editor.take_touched(), (Touched{2, 3}));

  f.time.advance(10s);
  f.editor.set_focus(4, 1, false);
  f.editor.enter();  // block 4 split in two: seven blocks
  ASSERT_EQ(f.editor.script.blocks.size(), 7u);
  f.time.advance(10s);
  f.editor.set_focus(1, 0, false);
  f.editor.insert_text("y");
  // The split touched blocks 4 and 5 of seven and the typing touched block 1. The span covering
  // both leaves one block untouched at each end.
  EXPECT_EQ(f.editor.take_touched(), (Touched{1, 1}));

  ASSERT_TRUE(f.editor.undo());  // the "y" again
  EXPECT_EQ(f.editor.take_touched(), (Touched{1, 5}));
  ASSERT_TRUE(f.editor.undo());  // the split: blocks 4 and 5 become one
  ASSERT_TRUE(f.editor.redo());
  // Undo and redo of the split both count, and the numbers fit the seven blocks there are now: 4
  // before the split pair and 1 after it.
  EXPECT_EQ(f.editor.take_touched(), (Touched{4, 1}));

  // A block changed in place with only the revision raised, then an edit
  // elsewhere: the span cannot be known, so nothing is promised; a step that
  // changes no block keeps what was known.
  f.editor.script.blocks[0].text = "changed in place";
  ++f.editor.revision;
  f.time.advance(10s);
  f.editor.set_focus(3, 0, false);
  f.editor.insert_text("z");
  EXPECT_EQ(f.editor.take_touched(), Touched{});
  f.time.advance(10s);
  f.editor.set_focus(3, 0, false);
  f.editor.insert_text("w");
  // Passing the current revision makes this an empty step. It raises the revision but must not
  // lose the span known from typing in block 3.
  f.editor.tag_step(7, f.editor.revision);
  EXPECT_EQ(f.editor.take_touched(), (Touched{3, 3}));
}

}  // namespace
}  // namespace vorlan_editor
