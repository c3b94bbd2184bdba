/*
 * Runs the operations that work on whole scenes and blocks: moving and omitting scenes, inserting
 * breaks and blocks, and then, in one table, the annotation, version, lock and revision operations
 * too. A scene is a heading with the blocks up to the next heading, and blocks before the first
 * heading belong to none. The tests start from a few shared scripts whose block indexes they use
 * as literals, so a change to a builder shifts the expected numbers. Each operation is judged by
 * the blocks it leaves, where the caret lands and what the history holds, and a refused one must
 * leave the history as it was.
 */
#include <vorlan_editor/structure.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using structure::PageAnchor;
using structure::SceneRange;
using vorlan_core::script::Alternate;
using vorlan_core::script::Comment;
using vorlan_core::script::PageLock;
using K = ElementKind;

// A heading carrying everything a scene can carry.
Block annotated_heading() {
  Block b = block(K::SceneHeading, "INT. HOUSE - DAY");
  b.note = "rewrite";
  b.tag = SceneTag::Green;
  b.bookmark = true;
  b.story_day = 3;
  b.comments = {Comment{"HOUSE", "which house?", "Sana", "2024-05-01", false}};
  b.alternates = {Alternate{"INT. FLAT - DAY", {}}};
  b.alternate_at = 1;
  b.page_lock = PageLock{"4", false};
  return b;
}

// A prologue line, then scenes A (3 blocks), B (2) and C (2).
std::vector<Block> three_scenes() {
  // The headings sit at 1, 4 and 6, and the tests below count on these places. Only the first
  // scene's heading is annotated, so a loss of any of its fields in a move shows up there.
  return {
      block(K::Action, "Before anything."),
      annotated_heading(),
      block(K::Action, "a1"),
      block(K::Action, "a2"),
      block(K::SceneHeading, "EXT. STREET - NIGHT"),
      block(K::Dialogue, "b1"),
      block(K::SceneHeading, "INT. CAR - DAY"),
      block(K::Action, "c1"),
  };
}

TEST(SceneRanges, OnePerHeading) {
  EXPECT_TRUE(structure::scene_ranges({block(K::Action, "x")}).empty());
  Fixture f(three_scenes());
  // The ranges are half open: the first scene is blocks 1, 2 and 3. Block 0 is in no range, and
  // the last range ends at the size of the script.
  EXPECT_EQ(f.editor.scene_ranges(), (std::vector<SceneRange>{{1, 4}, {4, 6}, {6, 8}}));
}

// A refused operation returns false, adds no undo step and leaves the revision count alone.
TEST(SceneStructure, WithoutHeadingsNothingMoves) {
  Fixture f({block(K::Action, "one"), block(K::Action, "two")});
  EXPECT_FALSE(f.editor.move_scene(true));
  EXPECT_FALSE(f.editor.move_scene_at(0, true));
  EXPECT_FALSE(f.editor.move_scene_to(0, 1));
  EXPECT_FALSE(f.editor.omit_scene(0, structure::kOmitted));
  EXPECT_TRUE(f.editor.history.undo.empty());
  EXPECT_EQ(f.editor.revision, 0u);
}

TEST(SceneStructure, AMovedSceneCarriesItsBlocksWholeAndUndoes) {
  Fixture f(three_scenes());
  const std::vector<Block> original = f.editor.script.blocks;
  f.editor.set_focus(2, 1, false);  // "a1", in the scene that moves
  // The scene with the caret trades places with the one after it. The two blocks of the street
  // scene pass in front, so everything in the moved scene shifts by two and the caret goes from
  // block 2 to block 4.
  ASSERT_TRUE(f.editor.move_scene(true));
  EXPECT_EQ(f.texts(),
            (std::vector<std::string>{"Before anything.", "EXT. STREET - NIGHT", "b1",
                                      "INT. HOUSE - DAY", "a1", "a2", "INT. CAR - DAY", "c1"}));
  EXPECT_EQ(f.at(3), original[1]);  // note, tag, bookmark, day, comments, versions, lock
  EXPECT_EQ(f.editor.selection, caret(4, 1));
  EXPECT_EQ(f.editor.revision, 1u);
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Structure);

  // Undo must bring the caret back to its old block as well as the blocks to their old order; redo
  // must land it where the move had left it.
  ASSERT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, original);
  EXPECT_EQ(f.editor.selection, caret(2, 1));
  ASSERT_TRUE(f.editor.redo());
  EXPECT_EQ(f.at(3), original[1]);
  EXPECT_EQ(f.editor.selection, caret(4, 1));
}

TEST(SceneStructure, TheCaretFollowsItsBlock) {
  struct Case {
    const char* name;
    std::size_t caret_block;
    bool (*move)(Editor&);
    std::size_t after;
  };
  // The expected places follow from the scene sizes 3, 2 and 2. When scene 1 moves up, its block 5
  // goes back by the three blocks of scene 0, to 2, while block 3 of scene 0 goes forward by two,
  // to 5. When scene 0 goes to the end, block 7 closes up by three, to 4, and the heading at 1
  // passes four blocks, to 5.
  const Case cases[] = {
      {"in the scene moving up", 5, [](Editor& e) { return e.move_scene_at(1, false); }, 2},
      {"in the scene trading places", 3, [](Editor& e) { return e.move_scene_at(1, false); }, 5},
      {"outside the moved range", 7, [](Editor& e) { return e.move_scene_at(1, false); }, 7},
      {"in a scene passed over", 7, [](Editor& e) { return e.move_scene_to(0, 3); }, 4},
      {"in the scene moved to the end", 1, [](Editor& e) { return e.move_scene_to(0, 3); }, 5},
      {"in the scene moved to the start", 6, [](Editor& e) { return e.move_scene_to(2, 0); }, 1},
      {"in the prologue", 0, [](Editor& e) { return e.move_scene_to(2, 0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(three_scenes());
    const std::string text = f.at(c.caret_block).text;
    f.editor.set_focus(c.caret_block, 1, false);
    ASSERT_TRUE(c.move(f.editor));
    EXPECT_EQ(f.editor.selection, caret(c.after, 1));
    // The index alone could be right by chance with the wrong block under it, so the text is
    // compared as well.
    EXPECT_EQ(f.at(c.after).text, text);
  }
}

TEST(SceneStructure, MovesThatMoveNothing) {
  Fixture f(three_scenes());
  f.editor.set_focus(0, 0, false);
  EXPECT_FALSE(f.editor.move_scene(true));  // the prologue is in no scene
  EXPECT_FALSE(f.editor.move_scene_at(0, false));
  EXPECT_FALSE(f.editor.move_scene_at(2, true));
  EXPECT_FALSE(f.editor.move_scene_at(3, false));
  // The target counts the gaps between scenes as they stand before the move. Gaps 1 and 2 are the
  // two sides of scene 1, so neither moves it. With three scenes the last gap is 3, which makes 4
  // out of range below, and there is no scene 3 to move.
  EXPECT_FALSE(f.editor.move_scene_to(1, 1));
  EXPECT_FALSE(f.editor.move_scene_to(1, 2));
  EXPECT_FALSE(f.editor.move_scene_to(3, 0));
  EXPECT_FALSE(f.editor.move_scene_to(0, 4));
  EXPECT_TRUE(f.editor.history.undo.empty());
  EXPECT_EQ(f.editor.revision, 0u);
}

TEST(SceneStructure, MoveToTheEndAndTheStart) {
  Fixture f(three_scenes());
  ASSERT_TRUE(f.editor.move_scene_to(0, 3));
  EXPECT_EQ(f.texts(),
            (std::vector<std::string>{"Before anything.", "EXT. STREET - NIGHT", "b1",
                                      "INT. CAR - DAY", "c1", "INT. HOUSE - DAY", "a1", "a2"}));
  // After the first move the house scene is number 2, so sending it to gap 0 restores the starting
  // order. Gap 0 lies after the prologue, which keeps its place at the top.
  ASSERT_TRUE(f.editor.move_scene_to(2, 0));
  EXPECT_EQ(f.texts(),
            (std::vector<std::string>{"Before anything.", "INT. HOUSE - DAY", "a1", "a2",
                                      "EXT. STREET - NIGHT", "b1", "INT. CAR - DAY", "c1"}));
  EXPECT_TRUE(f.editor.undo());
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, three_scenes());
}

TEST(SceneStructure, MovesAreNotRevisionMarked) {
  Fixture f(three_scenes());
  f.editor.script.settings.mark_revisions = true;
  f.editor.script.settings.revision = 2;
  // Marking is on, yet neither the moved blocks nor those they pass get a mark, since no text
  // changed. Inserted blocks do get one, as the break test further down shows.
  ASSERT_TRUE(f.editor.move_scene_at(0, true));
  for (const Block& b : f.editor.script.blocks) EXPECT_FALSE(b.revision) << b;
}

TEST(OmitScene, WithoutLockedNumbersTheBlocksGo) {
  Fixture f(three_scenes());
  const std::vector<Block> original = f.editor.script.blocks;
  f.editor.set_focus(5, 1, false);
  ASSERT_TRUE(f.editor.omit_scene(1, structure::kOmitted));
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"Before anything.", "INT. HOUSE - DAY", "a1", "a2",
                                                 "INT. CAR - DAY", "c1"}));
  EXPECT_EQ(f.editor.selection, caret(3, 2));  // end of the block before the scene
  // Taking a scene out is recorded as an edit, where a move is recorded as a change of structure.
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
  ASSERT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, original);
  EXPECT_EQ(f.editor.selection, caret(5, 1));
}

// The splice log names only the blocks that went: a neighbour that passed through the replace,
// or the start of a paragraph a selection ran from, is no part of it; scenes that trade places
// are logged as one move, twins or not.
TEST(OmitScene, TheLogLeavesOutWhatPassedThrough) {
  // The first two scenes are equal block for block, so comparing the script before and after could
  // not tell which of them went. The log has to get it from the operation itself.
  const std::vector<Block> twins = {
      block(K::SceneHeading, "INT. KITCHEN - DAY"), block(K::Action, "She waits."),
      block(K::SceneHeading, "INT. KITCHEN - DAY"), block(K::Action, "She waits."),
      block(K::SceneHeading, "INT. ROOF - DAWN")};
  Fixture f(twins);
  f.editor.splices.emplace();
  ASSERT_TRUE(f.editor.omit_scene(1, structure::kOmitted));
  EXPECT_EQ(f.editor.splices->back(), (Splice{2, 2, 0}));

  Fixture g(twins);
  g.editor.splices.emplace();
  // "She waits." is ten bytes long, so the selection runs from the end of block 1 to the end of
  // block 3. Block 1 keeps its whole text, and only blocks 2 and 3 are logged as gone: two out at
  // index 2, none in.
  g.editor.set_selection(1, 10, 3, 10);
  g.editor.backspace();
  ASSERT_EQ(g.editor.script.blocks.size(), 3u);
  EXPECT_EQ(g.editor.splices->back(), (Splice{2, 2, 0}));

  Fixture h(twins);
  h.editor.splices.emplace();
  ASSERT_TRUE(h.editor.move_scene_to(0, 2));
  // The two scenes cover blocks 0 to 3, so four go out and four come in at index 0. Each scene is
  // two blocks long, which the fourth value matches.
  EXPECT_EQ(h.editor.splices->back(), (Splice{0, 4, 4, 2}));
}

TEST(OmitScene, AtTheStartOfTheScript) {
  Fixture f(
      {block(K::SceneHeading, "INT. A"), block(K::Action, "a"), block(K::SceneHeading, "INT. B")});
  // There is no block before this scene to take the caret, so it goes to the start of what
  // follows.
  ASSERT_TRUE(f.editor.omit_scene(0, structure::kOmitted));
  EXPECT_EQ(f.texts(), std::vector<std::string>{"INT. B"});
  EXPECT_EQ(f.editor.selection, caret(0, 0));

  // The script must keep at least one block, so omitting its only scene leaves an empty heading in
  // its place.
  ASSERT_TRUE(f.editor.omit_scene(0, structure::kOmitted));  // the only scene
  EXPECT_EQ(f.kinds(), std::vector<K>{K::SceneHeading});
  EXPECT_EQ(f.texts(), std::vector<std::string>{""});
  EXPECT_EQ(f.editor.selection, caret(0, 0));
  EXPECT_TRUE(f.editor.undo());
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"INT. A", "a", "INT. B"}));
}

TEST(OmitScene, WithLockedNumbersTheHeadingStaysNumbered) {
  std::vector<Block> blocks = three_scenes();
  blocks[1].scene_number = "1";
  blocks[4].scene_number = "2";
  blocks[6].scene_number = "3";
  Fixture f(blocks);
  f.editor.set_focus(7, 1, false);
  ASSERT_TRUE(f.editor.omit_scene(0, structure::kOmitted));
  // The heading stays and the scene's other two blocks go, which takes the script from eight
  // blocks to six.
  ASSERT_EQ(f.editor.script.blocks.size(), 6u);
  // Only the kind and the number survive on the heading. The note, tag, bookmark, story day,
  // comments and versions go with the omitted text, and the page lock moves to the next block.
  Block expected = block(K::SceneHeading, "OMITTED");
  expected.scene_number = "1";
  EXPECT_EQ(f.at(1), expected);
  EXPECT_EQ(f.at(2).page_lock, (PageLock{"4", false}));  // carried on by the replace
  EXPECT_EQ(f.editor.script.scene_labels(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(f.editor.selection, caret(1, 0));

  // The heading already reads as asked and has no blocks under it, so this changes nothing and
  // adds no step to the history.
  EXPECT_FALSE(f.editor.omit_scene(0, structure::kOmitted));
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_TRUE(f.editor.omit_scene(0, structure::kOmittedRtl));  // another text is a change
}

TEST(OmitScene, KeepsAPageLockOfARemovedBlock) {
  std::vector<Block> blocks = three_scenes();
  blocks[5].page_lock = PageLock{"7", true};
  Fixture f(blocks);
  ASSERT_TRUE(f.editor.omit_scene(1, structure::kOmitted));
  // Block 5 held the lock and is gone. The car heading, which followed it at 6, is now at 4 and
  // takes over the lock's "7", with the flag cleared. Without this the locked page would lose its
  // start.
  EXPECT_EQ(f.at(4).text, "INT. CAR - DAY");
  EXPECT_EQ(f.at(4).page_lock, (PageLock{"7", false}));
}

TEST(InsertBreak, AfterTheLastBlock) {
  Fixture f(three_scenes());
  f.editor.script.settings.mark_revisions = true;
  f.editor.script.settings.revision = 1;
  f.editor.set_focus(7, 2, false);
  f.editor.insert_break(structure::kBreak);
  // A break adds two blocks after the caret's: the centered line and an empty heading, ready for
  // the next scene. The block that held the caret is left as it was, without a revision mark.
  ASSERT_EQ(f.editor.script.blocks.size(), 10u);
  EXPECT_EQ(f.at(7), three_scenes()[7]);
  EXPECT_EQ(f.at(8).kind, K::Centered);
  EXPECT_EQ(f.at(8).text, "BREAK");
  EXPECT_EQ(f.at(8).revision, 1);
  EXPECT_EQ(f.at(9).kind, K::SceneHeading);
  EXPECT_EQ(f.at(9).text, "");
  EXPECT_EQ(f.editor.selection, caret(9, 0));
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, three_scenes());
}

TEST(InsertBlocksAfter, PutsTheCaretAtTheEndOfTheLastBlock) {
  Fixture f(three_scenes());
  // Nothing to insert, or an index past the last block (here 7), leaves the script and history
  // alone.
  f.editor.insert_blocks_after(2, {});
  f.editor.insert_blocks_after(8, {block(K::Action, "lost")});
  EXPECT_TRUE(f.editor.history.undo.empty());

  f.editor.insert_blocks_after(2, {block(K::Character, "ALI"), block(K::Dialogue, "Salaam.")});
  EXPECT_EQ(f.texts()[3], "ALI");
  EXPECT_EQ(f.texts()[4], "Salaam.");
  EXPECT_EQ(f.texts()[5], "a2");
  // The new blocks sit at 3 and 4, and "Salaam." is seven bytes long.
  EXPECT_EQ(f.editor.selection, caret(4, 7));
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
}

// Everything the structure, annotation and lock operations touch, in one
// script: a prologue, a scene with speeches of two cues, and two more scenes.
std::vector<Block> rich_script() {
  // The table below needs something here for each operation to change: a resolved comment and a
  // revision mark on block 2, three versions on block 3 with the middle one in use, and a tag,
  // bookmark, story day and page lock on the heading.
  std::vector<Block> blocks = three_scenes();
  blocks[2].comments = {Comment{"a1", "tighten", "Sana", "2024-05-02", true}};
  blocks[2].revision = 1;
  blocks[3].alternates = {Alternate{"a2, shorter", {}}, Alternate{"a2, longer", {}}};
  blocks[3].alternate_at = 1;
  blocks.insert(blocks.begin() + 4, {block(K::Character, "ALI"), block(K::Dialogue, "Hello."),
                                     block(K::Character, "SANA"), block(K::Dialogue, "Hi.")});
  return blocks;  // scenes at 1..8, 8..10, 10..12
}

TEST(StructureUndo, EveryOperationUndoesAndRedoesExactly) {
  struct Case {
    const char* name;
    void (*run)(Editor&);
    bool locked = false;  // the headings carry locked numbers
  };
  // An operation that found nothing to do would pass an undo check without testing anything, so
  // each entry picks arguments that differ from what the script holds. For example, the bookmark
  // is cleared because the heading has one, and version 0 is chosen because version 1 is in use.
  const Case cases[] = {
      {"move_scene", [](Editor& e) { e.move_scene(true); }},
      {"move_scene_at", [](Editor& e) { e.move_scene_at(2, false); }},
      {"move_scene_to", [](Editor& e) { e.move_scene_to(2, 0); }},
      {"omit_scene", [](Editor& e) { e.omit_scene(0, structure::kOmitted); }},
      {"omit_scene, locked", [](Editor& e) { e.omit_scene(1, structure::kOmitted); }, true},
      {"insert_break", [](Editor& e) { e.insert_break(structure::kBreakRtl); }},
      {"insert_blocks_after",
       [](Editor& e) { e.insert_blocks_after(0, {block(K::Shot, "ON ALI")}); }},
      {"add_comment", [](Editor& e) { e.add_comment(3, Comment{}); }},
      {"remove_comment", [](Editor& e) { e.remove_comment(2, 0); }},
      {"change_comment",
       [](Editor& e) { e.change_comment(2, 0, [](Comment& c) { c.resolved = false; }); }},
      {"add_alternate", [](Editor& e) { e.add_alternate(3); }},
      {"use_version", [](Editor& e) { e.use_version(3, 0); }},
      {"step_version", [](Editor& e) { e.step_version(3, 1); }},
      {"remove_version", [](Editor& e) { e.remove_version(3, 2); }},
      {"set_note", [](Editor& e) { e.set_note(5, "louder"); }},
      {"set_tag", [](Editor& e) { e.set_tag(1, std::nullopt); }},
      {"set_bookmark", [](Editor& e) { e.set_bookmark(1, false); }},
      {"set_story_day", [](Editor& e) { e.set_story_day(1, 4); }},
      {"toggle_dual", [](Editor& e) { e.toggle_dual(); }},
      {"lock_scene_numbers", [](Editor& e) { e.lock_scene_numbers(); }},
      {"lock_pages",
       [](Editor& e) {
         // Block 0 has no lock in the script, so this anchor is sure to change it.
         e.lock_pages(std::vector<PageAnchor>{{0, PageLock{"1", false}}});
       }},
      {"unlock_pages", [](Editor& e) { e.unlock_pages(); }},
      {"clear_revisions", [](Editor& e) { e.clear_revisions(); }},
      {"mark_changes_since", [](Editor& e) { e.mark_changes_since(three_scenes()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(rich_script());
    // The numbers are set for the locked case alone: they make omit_scene keep a heading in place
    // of removing the scene, and lock_scene_numbers needs headings still without them.
    if (c.locked) {
      f.editor.script.blocks[1].scene_number = "1";
      f.editor.script.blocks[8].scene_number = "2";
      f.editor.script.blocks[10].scene_number = "3";
    }
    f.editor.script.settings.revision = 1;
    // The focus in block 7 puts the caret in SANA's speech, inside scene 0, which move_scene and
    // toggle_dual act on. The anchor lies in another block, so undo has to restore both ends of
    // the selection.
    f.editor.set_selection(3, 0, 7, 2);  // in a speech of the first scene
    const std::vector<Block> before = f.editor.script.blocks;
    const Selection selected = f.editor.selection;
    c.run(f.editor);
    // The entries drop what the operations return, so this is where a refused one shows. It also
    // holds each operation to a single step, which the one undo below relies on.
    ASSERT_EQ(f.editor.history.undo.size(), 1u);
    const std::vector<Block> after = f.editor.script.blocks;
    const Selection landed = f.editor.selection;
    // Stops here if the step left the blocks equal, since the undo and redo checks would then
    // prove nothing.
    ASSERT_NE(after, before);

    ASSERT_TRUE(f.editor.undo());
    EXPECT_EQ(f.editor.script.blocks, before);
    EXPECT_EQ(f.editor.selection, selected);
    ASSERT_TRUE(f.editor.redo());
    EXPECT_EQ(f.editor.script.blocks, after);
    EXPECT_EQ(f.editor.selection, landed);
  }
}

}  // namespace
}  // namespace vorlan_editor
