// Scene notes, character profiles and story days through the update loop, and what the store
// keeps of them.
#include <gtest/gtest.h>

#include <vorlan_store/serial.hpp>

#include "annotation_support.hpp"
#include "annotations/notes.hpp"
#include "files/files.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;

// Sends messages to a booted app and checks what they leave in the script, in the text areas and,
// after a save, in the file. Notes and profiles are written into the script as they are typed,
// with no posting step, while a comment waits in its area until it is posted. The open scene or
// profile decides where typing goes, so one has to be opened before its edit message. Undo reaches
// the script only after the overlays are closed.
class Notes : public ::testing::Test {
 protected:
  void SetUp() override {
    booted = test::boot_app();
    test::install(app(), test::two_scenes());
  }
  App& app() { return booted->app; }
  // Returns a reference into the live script, so it is called again after each update.
  const std::string& note_of(std::size_t block) { return app().editor.script.blocks[block].note; }
  std::unique_ptr<test::Booted> booted;
};

TEST_F(Notes, OpensTheHeadingAboveTheCaret) {
  // Block 7 lies in the scene whose heading is block 4; with no block named in the message, the
  // scene is found from the caret.
  test::caret_at(app(), 7, 3);
  const Task task = app().update(Message::open_scene_note(std::nullopt));
  EXPECT_EQ(app().note_scene, 4u);
  EXPECT_TRUE(test::find_task<Task::Widget>(task));

  // Off a heading the overlays close and nothing opens.
  app().settings_open = true;
  (void)app().update(Message::open_scene_note(5));
  EXPECT_FALSE(app().note_scene);
  EXPECT_FALSE(app().settings_open);

  // Before the first heading nothing opens.
  auto script = test::two_scenes();
  // The inserted line pushes the first heading to block 1, so block 0 belongs to no scene and a
  // caret there has no heading above it.
  script.blocks.insert(script.blocks.begin(), test::Block::make(K::Action, "Cold open."));
  test::install(app(), std::move(script));
  (void)app().update(Message::open_scene_note(std::nullopt));
  EXPECT_FALSE(app().note_scene);
}

TEST_F(Notes, TypingStoresTheNoteWithoutTrailingBreaks) {
  (void)app().update(Message::open_scene_note(0));
  (void)app().update(Message::note_edit(test::paste("Shoot at dawn  \n\n")));
  EXPECT_EQ(note_of(0), "Shoot at dawn  ") << "trailing spaces stay, line feeds go";
  // A caret move stores nothing.
  const auto revision = app().editor.revision;
  (void)app().update(Message::note_edit(toolkit::text_action::Move{toolkit::Motion::Left}));
  EXPECT_EQ(app().editor.revision, revision);
  // The note is loaded again on reopening; undo takes the typing back.
  (void)app().update(Message::close_overlays());
  (void)app().update(Message::open_scene_note(0));
  // The area is filled from the stored note, so the line feeds dropped on storing do not come
  // back.
  EXPECT_EQ(app().note_area.text(), "Shoot at dawn  ");
  (void)app().update(Message::undo());
  EXPECT_EQ(note_of(0), "Shoot at dawn  ") << "with the popover open undo is the field's";
  (void)app().update(Message::close_overlays());
  (void)app().update(Message::undo());
  EXPECT_EQ(note_of(0), "");
  // Without the popover an edit is dropped.
  (void)app().update(Message::close_overlays());
  (void)app().update(Message::note_edit(test::paste("lost")));
  // With no scene open, the text has no block to go to.
  EXPECT_EQ(note_of(0), "");
}

// Whether the task scrolls the pages.
bool scrolls_pages(const Task& task) {
  // A widget task counts only when its operation is a ScrollTo on "pages". A batch counts when any
  // task inside it does, however deeply batches are nested, and other kinds of task answer false.
  if (const auto* w = task.get<Task::Widget>())
    if (const auto* to = std::get_if<toolkit::op::ScrollTo>(&w->op)) return to->id == "pages";
  if (const auto* batch = task.get<Task::Batch>())
    for (const auto& inner : batch->tasks)
      if (scrolls_pages(inner)) return true;
  return false;
}

// A note typed or a comment posted from a panel leaves the page where the writer reads it, far
// from the caret.
TEST_F(Notes, WritingInAPanelKeepsThePageWhereItIs) {
  // Each scene is one heading and four action lines, so scene i has its heading at block 5 * i.
  vorlan_core::script::Script script;
  for (int i = 0; i < 60; ++i) {
    script.blocks.push_back(
        test::Block::make(K::SceneHeading, "INT. ROOM " + std::to_string(i) + " - DAY"));
    for (int k = 0; k < 4; ++k)
      script.blocks.push_back(test::Block::make(
          K::Action, "Someone waits by the window and counts the cars that pass below."));
  }
  test::install(app(), std::move(script));
  // The caret stays at the top while the page is scrolled far down, so a scroll back to the caret
  // would show as a change from 9000.
  test::caret_at(app(), 0);
  const float pitch = app().page_pitch();
  // The viewport is filled in by hand and sent as a scroll report, with a content height that
  // follows the app's own page count.
  toolkit::Viewport vp;
  vp.bounds = {0, 0, 1000, 800};
  vp.content = {1000, 32 + pitch * float(app().page_slots.size())};
  vp.offset = {0, 9000};
  (void)app().update(Message::pages_scrolled(vp));
  const float scroll = app().scroll_y;
  ASSERT_FLOAT_EQ(scroll, 9000);
  // Block 250, the heading of scene 50; the block after it is an action line and takes the
  // comment.
  const std::size_t far = 5 * 50;  // a heading far down the script

  (void)app().update(Message::open_scene_note(far));
  // Checked before typing as well, so that a jump caused by opening the panel is not blamed on the
  // edit.
  ASSERT_FLOAT_EQ(app().scroll_y, scroll);
  const Task typed = app().update(Message::note_edit(test::paste("K")));
  EXPECT_EQ(note_of(far), "K");
  EXPECT_FLOAT_EQ(app().scroll_y, scroll);
  // The page could move through scroll_y or through a returned scroll task, so both are checked.
  EXPECT_FALSE(scrolls_pages(typed));

  (void)app().update(Message::open_comments(far + 1));
  (void)app().update(Message::comment_edit(test::paste("Which cars?")));
  ASSERT_FLOAT_EQ(app().scroll_y, scroll);
  const Task posted = app().update(Message::post_comment());
  EXPECT_EQ(app().editor.script.blocks[far + 1].comments.size(), 1u);
  EXPECT_FLOAT_EQ(app().scroll_y, scroll);
  EXPECT_FALSE(scrolls_pages(posted));
}

TEST_F(Notes, ProfilesFollowOtherNamesAndGoWhenCleared) {
  (void)app().update(Message::open_profile("SARA"));
  EXPECT_EQ(app().profile, "SARA");
  (void)app().update(Message::profile_edit(test::paste("Thirty, a pilot\n")));
  ASSERT_TRUE(app().editor.script.profile("SARA"));
  // The line feed at the end is dropped, as it is for a scene note.
  EXPECT_EQ(app().editor.script.profile("SARA")->note, "Thirty, a pilot");

  // Linking another spelling reopens the profile; opening by that spelling shows SARA's.
  (void)app().update(Message::link_name({"SARA", "سارہ"}));
  EXPECT_EQ(app().profile, "SARA");
  (void)app().update(Message::open_profile("سارہ"));
  // The open profile is known by its main name, whichever linked spelling was asked for.
  EXPECT_EQ(app().profile, "SARA");
  EXPECT_EQ(app().profile_area.text(), "Thirty, a pilot");
  (void)app().update(Message::unlink_name({"SARA", "سارہ"}));

  // Clearing the text removes a profile that has nothing else.
  (void)app().update(Message::profile_edit(test::select_all()));
  (void)app().update(Message::profile_edit(test::backspace()));
  // The other spelling was unlinked first, so the note was the last thing the profile held.
  EXPECT_FALSE(app().editor.script.profile("SARA"));
}

TEST_F(Notes, PendingTextIsTypedIntoItsAreaAtTheNextFrame) {
  // The number picks the area: 1 is the profile's, while 7 further down matches none.
  app().pending_text = App::PendingText{1, "Elder sister.\nبہن"};
  (void)app().update(Message::pending_text_frame());
  EXPECT_EQ(app().profile_area.text(), "Elder sister.\nبہن");
  EXPECT_FALSE(app().pending_text);
  // Nothing pending, or an area that does not exist: nothing is typed anywhere.
  (void)app().update(Message::pending_text_frame());
  app().pending_text = App::PendingText{7, "lost"};
  (void)app().update(Message::pending_text_frame());
  EXPECT_EQ(app().profile_area.text(), "Elder sister.\nبہن");
  EXPECT_EQ(app().note_area.text(), "");
  EXPECT_EQ(app().comment_area.text(), "");
  // Text for an unknown area is dropped, so it does not stay pending for later frames.
  EXPECT_FALSE(app().pending_text);
}

TEST_F(Notes, NextStoryDay) {
  // The script has eight blocks, so the added heading becomes block 8, a third scene after those
  // at 0 and 4.
  auto script = test::two_scenes();
  script.blocks.push_back(test::Block::make(K::SceneHeading, "INT. HALL - DAY"));
  test::install(app(), std::move(script));
  EXPECT_EQ(notes::next_story_day(app(), 0), 1) << "the first scene";
  EXPECT_EQ(notes::next_story_day(app(), 4), 1) << "no earlier day";
  EXPECT_EQ(notes::next_story_day(app(), 1), 1) << "not a heading";
  (void)app().update(Message::set_story_day({0, 3}));
  EXPECT_EQ(notes::next_story_day(app(), 4), 4);
  // Scene 4 has no day of its own, so the search passes over it to scene 0: day 3 gives 4, not 5.
  EXPECT_EQ(notes::next_story_day(app(), 8), 4) << "the day carries forward";
  (void)app().update(Message::set_story_day({0, 65535}));
  // 65535 is the largest value 16 bits hold; one more would wrap to 0, so the day stays where it
  // is.
  EXPECT_EQ(notes::next_story_day(app(), 4), 65535);
  (void)app().update(Message::set_story_day({0, std::nullopt}));
  EXPECT_FALSE(app().editor.script.blocks[0].story_day);
}

TEST_F(Notes, NotesProfilesAndCommentsAreSavedAndReadBack) {
  (void)app().update(Message::open_scene_note(4));
  (void)app().update(Message::note_edit(test::paste("Night shoot")));
  (void)app().update(Message::set_story_day({4, 2}));
  (void)app().update(Message::open_profile("AHMED"));
  (void)app().update(Message::profile_edit(test::paste("The brother")));
  (void)app().update(Message::open_comments(7));
  (void)app().update(Message::comment_edit(test::paste("Softer")));
  (void)app().update(Message::post_comment());
  // Adding an alternate works on the caret's block, unlike the messages above, which name theirs.
  test::caret_at(app(), 5);
  (void)app().update(Message::add_alternate());

  const auto path = booted->dir.path / "kept.vorlan";
  ASSERT_TRUE(files::write_to(app(), path));
  // Loaded into a separate script, so the checks below read what the file kept and not what the
  // app still holds.
  const auto loaded = vorlan_store::load_serial(path);
  ASSERT_TRUE(loaded);
  const auto& s = loaded->script;
  EXPECT_EQ(s.blocks[4].note, "Night shoot");
  EXPECT_EQ(s.blocks[4].story_day, 2);
  ASSERT_TRUE(s.profile("AHMED"));
  EXPECT_EQ(s.profile("AHMED")->note, "The brother");
  ASSERT_EQ(s.blocks[7].comments.size(), 1u);
  EXPECT_EQ(s.blocks[7].comments[0].text, "Softer");
  EXPECT_EQ(s.blocks[5].alternates.size(), 1u);
}

TEST_F(Notes, AnnotationsTravelWithAMovedSceneAndBack) {
  (void)app().update(Message::open_scene_note(4));
  (void)app().update(Message::note_edit(test::paste("Roof")));
  (void)app().update(Message::open_comments(7));
  (void)app().update(Message::comment_edit(test::paste("Softer")));
  (void)app().update(Message::post_comment());
  test::caret_at(app(), 5);
  (void)app().update(Message::add_alternate());
  (void)app().update(Message::close_overlays());

  // A full copy, kept for comparison after the undo, whereas the blocks looked at after the move
  // are a reference to the live ones.
  const auto before = app().editor.script.blocks;
  test::caret_at(app(), 5);
  (void)app().update(Message::move_scene(0));  // the roof scene goes up, before the kitchen
  const auto& moved = app().editor.script.blocks;
  ASSERT_EQ(moved[0].text, "EXT. ROOF - NIGHT");
  EXPECT_EQ(moved[0].note, "Roof");
  EXPECT_EQ(moved[1].alternates.size(), 1u);
  // Blocks 4 to 7 now stand at 0 to 3, so the comment from block 7 is at 3 and the alternate from
  // block 5 is at 1.
  EXPECT_EQ(moved[3].comments.size(), 1u);
  (void)app().update(Message::undo());
  // Whole blocks are compared, so one undo has to bring back the order together with the notes,
  // comments and alternates.
  EXPECT_EQ(app().editor.script.blocks, before);
}

}  // namespace
}  // namespace vorlan
