/*
 * Exercises the editor calls that change what is attached to a block: comments, alternate
 * versions, notes, scene marks and the dual flag of a cue. The tests build a Fixture from a list
 * of blocks, call the editor by block index, then read the block back and look at the undo
 * history. A call that changes nothing, or names a block or entry that is not there, must leave
 * that history alone, so the number of steps is checked as closely as the values.
 */
#include <vorlan_editor/editor.hpp>

#include "support.hpp"

#include <gtest/gtest.h>

namespace vorlan_editor {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using vorlan_core::script::Alternate;
using vorlan_core::script::Comment;
using K = ElementKind;

Comment comment(std::string text, bool resolved = false) {
  return Comment{"quote", std::move(text), "Sana", "2024-05-01", resolved};
}

TEST(Comments, AddChangeRemoveAndUndo) {
  Fixture f({block(K::SceneHeading, "INT. HOUSE"), block(K::Action, "He waits.")});
  f.editor.set_focus(1, 3, false);
  EXPECT_EQ(f.editor.add_comment(2, comment("lost")), std::nullopt);
  EXPECT_EQ(f.editor.add_comment(1, comment("first")), 0u);
  EXPECT_EQ(f.editor.add_comment(1, comment("second")), 1u);
  EXPECT_EQ(f.editor.selection, caret(1, 3));

  const auto resolve = [](Comment& c) { c.resolved = true; };
  f.editor.change_comment(1, 0, resolve);
  EXPECT_TRUE(f.at(1).comments[0].resolved);
  // Taken after the last real change, to show that the five calls below add neither an undo step
  // nor a revision: a comment already resolved, a callback that changes nothing, indices 5 and 2
  // past the two comments, and block 0, which has none.
  const std::size_t steps = f.editor.history.undo.size();
  const std::uint64_t revision = f.editor.revision;
  f.editor.change_comment(1, 0, resolve);  // already resolved
  f.editor.change_comment(1, 0, [](Comment&) {});
  f.editor.change_comment(1, 5, resolve);
  f.editor.remove_comment(1, 2);
  f.editor.remove_comment(0, 0);
  EXPECT_EQ(f.editor.history.undo.size(), steps);
  EXPECT_EQ(f.editor.revision, revision);

  // The second comment moves down to index 0; undo brings back both, with the resolved flag set
  // before the removal.
  f.editor.remove_comment(1, 0);
  ASSERT_EQ(f.at(1).comments.size(), 1u);
  EXPECT_EQ(f.at(1).comments[0].text, "second");
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Structure);
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(1).comments.size(), 2u);
  EXPECT_TRUE(f.at(1).comments[0].resolved);
}

// A block whose versions read "v0", "v1", "v2", the live text at `live`.
Block with_versions(std::uint64_t live) {
  Block b = block(K::Dialogue, "");
  std::vector<Alternate> all = {{"v0", {}}, {"v1", {}}, {"v2", {}}};
  // The live text is kept out of `alternates`, so it is copied before the erase. For live = 1 the
  // text is "v1", the alternates are v0 and v2, and alternate_at = 1 tells versions() where the
  // live text belongs. `live` must be 0 to 2.
  b.text = all[live].text;
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(live));
  b.alternates = all;
  b.alternate_at = live;
  return b;
}

std::vector<std::string> version_texts(const Block& b) {
  std::vector<std::string> out;
  for (const auto& v : b.versions()) out.push_back(v.text);
  return out;
}

// After one add the copy is version 0 and the live text version 1, so alternate_at goes from 0 to
// 1 while the text shown stays the same.
TEST(Versions, AddingCopiesTheLiveTextBeforeIt) {
  Fixture f({block(K::Dialogue, "Yes.")});
  EXPECT_EQ(f.editor.add_alternate(1), std::nullopt);
  EXPECT_EQ(f.editor.add_alternate(0), 2u);
  EXPECT_EQ(f.at(0).alternates, (std::vector<Alternate>{{"Yes.", {}}}));
  EXPECT_EQ(f.at(0).alternate_at, 1u);
  EXPECT_EQ(f.at(0).text, "Yes.");
}

TEST(Versions, UseAndStep) {
  Fixture f({block(K::Action, "other"), block(K::Dialogue, "Yes.")});
  f.editor.use_version(1, 1);  // no alternates
  EXPECT_TRUE(f.editor.history.undo.empty());

  Fixture g({block(K::Action, "other"), with_versions(0)});
  g.editor.set_focus(1, 1, false);
  g.editor.use_version(1, 3);  // 3 modulo 3 is the live version
  EXPECT_TRUE(g.editor.history.undo.empty());
  g.editor.step_version(1, -1);  // back from the first is the last
  EXPECT_EQ(g.at(1).text, "v2");
  EXPECT_EQ(g.at(1).alternate_at, 2u);
  EXPECT_EQ(version_texts(g.at(1)), (std::vector<std::string>{"v0", "v1", "v2"}));
  EXPECT_EQ(g.editor.selection, caret(1, 2));  // end of the new live text
  g.editor.step_version(1, 7);                 // 2 + 7 = 9, modulo 3 is 0
  EXPECT_EQ(g.at(1).text, "v0");

  g.editor.set_focus(0, 2, false);
  g.editor.use_version(1, 1);
  EXPECT_EQ(g.at(1).text, "v1");
  EXPECT_EQ(g.editor.selection, caret(0, 2));  // a caret elsewhere stays
  EXPECT_TRUE(g.editor.undo());
  EXPECT_EQ(g.at(1).text, "v0");
}

// Versions are numbered with the live one among them. With v1 live at 1, removing 0 takes one
// before it, so alternate_at drops to 0; removing 2 takes one after it, so it stays 1.
TEST(Versions, Remove) {
  struct Case {
    std::uint64_t live, remove;
    std::vector<std::string> versions;
    std::uint64_t at;
  };
  const Case cases[] = {
      {1, 0, {"v1", "v2"}, 0},
      {1, 2, {"v0", "v1"}, 1},
      {1, 1, {"v0", "v1", "v2"}, 1},  // the live version stays
      {1, 3, {"v0", "v1", "v2"}, 1},  // past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remove);
    Fixture f({with_versions(c.live)});
    f.editor.remove_version(0, c.remove);
    EXPECT_EQ(version_texts(f.at(0)), c.versions);
    EXPECT_EQ(f.at(0).alternate_at, c.at);
    EXPECT_EQ(f.at(0).text, "v1");
  }
  Fixture f({block(K::Dialogue, "live")});
  f.editor.add_alternate(0);
  f.editor.remove_version(0, 0);  // the only alternate
  EXPECT_TRUE(f.at(0).alternates.empty());
  EXPECT_EQ(f.at(0).alternate_at, 0u);
}

// Changes 500 ms apart join into one undo step, so a single undo goes from "che" back to the empty
// note. Setting the same text again, or naming the absent block 1, adds no step.
TEST(Notes, TypedLetterByLetterUndoAtOnce) {
  Fixture f({block(K::Action, "He waits.")});
  f.editor.set_note(0, "c");
  f.time.advance(500ms);
  f.editor.set_note(0, "ch");
  f.time.advance(500ms);
  f.editor.set_note(0, "che");
  f.editor.set_note(0, "che");
  f.editor.set_note(1, "lost");
  EXPECT_EQ(f.at(0).note, "che");
  EXPECT_EQ(f.editor.history.undo.size(), 1u);
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(0).note, "");
}

TEST(SceneMarks, OnlyHeadingsAndOnlyChanges) {
  Fixture f({block(K::SceneHeading, "INT. HOUSE"), block(K::Action, "He waits.")});
  f.editor.set_tag(1, SceneTag::Rose);
  f.editor.set_bookmark(1, true);
  f.editor.set_story_day(1, 2);
  f.editor.set_story_day(0, std::nullopt);  // absent to absent
  f.editor.set_bookmark(0, false);
  f.editor.set_tag(5, SceneTag::Rose);
  EXPECT_TRUE(f.editor.history.undo.empty());

  f.editor.set_tag(0, SceneTag::Rose);
  f.editor.set_tag(0, SceneTag::Rose);
  f.editor.set_bookmark(0, true);
  f.editor.set_story_day(0, 3);
  f.editor.set_story_day(0, 4);
  // Five calls make four steps, since the repeated tag adds none. Story days 3 and 4 are not
  // merged as typed notes are, so one undo returns to day 3.
  EXPECT_EQ(f.editor.history.undo.size(), 4u);
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);
  EXPECT_EQ(f.at(0).tag, SceneTag::Rose);
  EXPECT_TRUE(f.at(0).bookmark);
  EXPECT_EQ(f.at(0).story_day, 4);
  EXPECT_TRUE(f.editor.undo());
  EXPECT_EQ(f.at(0).story_day, 3);
}

// Two exchanges: ALI speaks, SANA answers; then ALI again.
std::vector<Block> exchange() {
  // The parenthetical at 4 stands between the cue at 3 and the dialogue at 5, so a toggle from
  // block 5 has to walk back over it to find the cue.
  return {
      block(K::SceneHeading, "INT. HOUSE"),  // 0
      block(K::Character, "ALI"),            // 1
      block(K::Dialogue, "Hello."),          // 2
      block(K::Character, "SANA"),           // 3
      block(K::Parenthetical, "(softly)"),   // 4
      block(K::Dialogue, "Hi."),             // 5
      block(K::Character, "ALI"),            // 6
      block(K::Dialogue, "Again."),          // 7
  };
}

TEST(Dual, TheSecondCueOfAPair) {
  Fixture f(exchange());
  f.editor.set_focus(5, 1, false);
  EXPECT_TRUE(f.editor.toggle_dual());
  EXPECT_TRUE(f.at(3).dual);
  EXPECT_EQ(f.editor.selection, caret(5, 1));
  EXPECT_EQ(f.editor.history.undo.back().kind, ChangeKind::Edit);

  f.editor.set_focus(7, 0, false);
  EXPECT_FALSE(f.editor.toggle_dual());  // the cue before is already dual
  f.editor.set_focus(1, 0, false);
  EXPECT_FALSE(f.editor.toggle_dual());  // no speech right above the first cue
  f.editor.set_focus(0, 0, false);
  EXPECT_FALSE(f.editor.toggle_dual());  // a heading is no cue

  f.editor.set_focus(4, 0, false);
  EXPECT_TRUE(f.editor.toggle_dual());  // a dual cue always clears
  EXPECT_FALSE(f.at(3).dual);
  // The three refused toggles between the two that worked left no steps.
  EXPECT_EQ(f.editor.history.undo.size(), 2u);
}

// The walk back from the lyric passes the dialogue and reaches block 0 without meeting a cue; it
// has to stop there and change nothing.
TEST(Dual, ASpeechFromTheFirstBlockHasNoCue) {
  Fixture f({block(K::Dialogue, "Hello."), block(K::Lyric, "La la.")});
  f.editor.set_focus(1, 0, false);
  EXPECT_FALSE(f.editor.toggle_dual());
  EXPECT_TRUE(f.editor.history.undo.empty());
}

}  // namespace
}  // namespace vorlan_editor
