/*
 * Runs the editor's scene-number locks, page locks and revision marks over a four-block script and
 * checks what each call returns and leaves behind. A call that changes blocks returns true and can
 * be undone in one step; one that finds nothing to change returns false. The tests read three
 * pieces of shared state: the script's blocks, the undo history and the editor's revision counter.
 * Order matters, since each undo is checked against the state left by the calls before it.
 */
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using structure::PageAnchor;
using vorlan_core::script::PageLock;
using K = ElementKind;

// Headings sit at 0 and 2, actions at 1 and 3; the tests rely on these indexes.
std::vector<Block> scenes() {
  return {block(K::SceneHeading, "INT. A"), block(K::Action, "a"), block(K::SceneHeading, "INT. B"),
          block(K::Action, "b")};
}

TEST(Locks, UnlockingWhatIsNotLockedRecordsNothing) {
  Fixture f(scenes());
  EXPECT_FALSE(f.editor.unlock_scene_numbers());
  EXPECT_FALSE(f.editor.unlock_pages());
  EXPECT_FALSE(f.editor.clear_revisions());
  EXPECT_TRUE(f.editor.history.undo.empty());
  EXPECT_EQ(f.editor.revision, 0u);
}

TEST(Locks, SceneNumbers) {
  std::vector<Block> blocks = scenes();
  blocks[1].scene_number = "9";  // on an action block: cleared
  Fixture f(blocks);
  // With marking on at level 2, a rewrite could stamp the blocks it touches; the loop below checks
  // that locking stamps none.
  f.editor.script.settings.mark_revisions = true;
  f.editor.script.settings.revision = 2;
  f.editor.set_focus(3, 1, false);
  EXPECT_TRUE(f.editor.lock_scene_numbers());
  EXPECT_EQ(f.at(0).scene_number, "1");
  EXPECT_EQ(f.at(1).scene_number, std::nullopt);
  EXPECT_EQ(f.at(2).scene_number, "2");
  EXPECT_EQ(f.editor.selection, caret(3, 1));
  EXPECT_TRUE(f.editor.script.settings.mark_revisions);  // restored after the rewrite
  for (const Block& b : f.editor.script.blocks) EXPECT_FALSE(b.revision);
  // The numbers are already in place, so a second lock adds no undo step and the history stays at
  // one.
  EXPECT_FALSE(f.editor.lock_scene_numbers());
  EXPECT_EQ(f.editor.history.undo.size(), 1u);

  EXPECT_TRUE(f.editor.unlock_scene_numbers());
  EXPECT_FALSE(f.editor.script.numbers_locked());
  EXPECT_TRUE(f.editor.undo());
  EXPECT_TRUE(f.editor.script.numbers_locked());
  // The first undo took back the unlock; this one takes back the lock, so the action block has its
  // "9" again.
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.editor.script.blocks, blocks);
}

TEST(Locks, Pages) {
  Fixture f(scenes());
  const std::vector<PageAnchor> anchors = {
      {0, PageLock{"1", false}},
      {2, PageLock{"2", true}},
      {2, PageLock{"2A", false}},  // a second anchor for a block: the first wins
      {9, PageLock{"3", false}},   // past the end
  };
  EXPECT_TRUE(f.editor.lock_pages(anchors));
  EXPECT_EQ(f.at(0).page_lock, (PageLock{"1", false}));
  // No anchor names block 1, so it gets no lock.
  EXPECT_EQ(f.at(1).page_lock, std::nullopt);
  EXPECT_EQ(f.at(2).page_lock, (PageLock{"2", true}));
  EXPECT_FALSE(f.editor.lock_pages(anchors));

  EXPECT_TRUE(f.editor.lock_pages({}));  // no anchors: every lock goes
  EXPECT_FALSE(f.editor.script.pages_locked());
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(2).page_lock, (PageLock{"2", true}));
  EXPECT_TRUE(f.editor.unlock_pages());
  EXPECT_FALSE(f.editor.script.pages_locked());
}

TEST(RevisionMarks, MarkChangesSince) {
  const std::vector<Block> old = scenes();
  std::vector<Block> now = old;
  now[1].text = "a, changed";
  now[1].revision = 1;
  now[3].revision = 1;                    // unchanged since the old version: loses its mark
  now.push_back(block(K::Action, "  "));  // new but blank: no mark
  now.push_back(block(K::Action, "new"));
  Fixture f(now);
  const std::uint64_t revision = f.editor.revision;

  // Written straight to the settings, so the counter doesn't move and the single increment checked
  // below belongs to the marking.
  f.editor.script.settings.revision = 2;
  const auto changes = f.editor.mark_changes_since(old);
  // Block 4 counts as changed although it is blank; only its mark is withheld.
  EXPECT_EQ(changes.changed, (std::vector<bool>{false, true, false, false, true, true}));
  const std::vector<std::optional<std::uint8_t>> marks = {
      std::nullopt, 2, std::nullopt, std::nullopt, std::nullopt, 2};
  for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(f.at(i).revision, marks[i]) << i;
  EXPECT_EQ(f.editor.revision, revision + 1);

  EXPECT_TRUE(f.editor.undo());  // the old marks come back in one step
  EXPECT_EQ(f.editor.script.blocks, now);
  EXPECT_TRUE(f.editor.clear_revisions());
  for (const Block& b : f.editor.script.blocks) EXPECT_FALSE(b.revision);
}

TEST(RevisionMarks, AgainstItselfClearsAndStartsTheFirstLevel) {
  std::vector<Block> blocks = scenes();
  blocks[1].revision = 3;
  Fixture f(blocks);
  const auto changes = f.editor.mark_changes_since(f.editor.script.blocks);
  EXPECT_EQ(changes.changed, std::vector<bool>(4, false));
  EXPECT_EQ(f.editor.script.settings.revision, 1);
  EXPECT_FALSE(f.at(1).revision);
  EXPECT_EQ(f.editor.revision, 2u);  // the level and the rewrite

  // Nothing left to clear: the level still rises, nothing is recorded.
  Fixture g(scenes());
  g.editor.mark_changes_since(g.editor.script.blocks);
  EXPECT_EQ(g.editor.script.settings.revision, 1);
  EXPECT_TRUE(g.editor.history.undo.empty());
  // One increment, for the level alone, against two above: the counter can move while the undo
  // history stays empty.
  EXPECT_EQ(g.editor.revision, 1u);
}

}  // namespace
}  // namespace vorlan_editor
