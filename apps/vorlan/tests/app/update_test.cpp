/*
 * Drives App::update with messages and checks what each leaves in the application's state, on disk
 * and in the Task it returns. The tests boot an app of their own, so none depends on what another
 * did. Time comes from app.clock, which moves only when a test advances it, so deadlines are
 * checked to the millisecond without waiting. Preference writes travel in the returned Task and
 * happen when run_pool_work runs it, so the tests that read that file run the Task, while others
 * may drop it.
 */
#include <vorlan_formats/fountain.hpp>

#include <gtest/gtest.h>

#include "../support/app_support.hpp"
#include "../support/pool_work.hpp"
#include "app/window/shell.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The preferences file's modification count: how many times update wrote it.
struct PrefsWatch {
  const test::Booted& b;
  // The baseline is read when the watch is made, so make it after the set-up messages whose writes
  // should not count.
  std::string last = test::read_file(b.prefs_file());
  int writes = 0;
  // Compares contents, so a rewrite with the same text is not counted and two changes between
  // calls count as one. Call it after each message.
  void check() {
    const std::string now = test::read_file(b.prefs_file());
    if (now != last) ++writes, last = now;
  }
};

TEST(Update, WritesThePreferencesOnlyWhenAMirroredValueChanges) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto update = [&](Message m) { test::run_pool_work(app.update(std::move(m))); };
  update(Message::set_daily_goal(0));  // the default: nothing to write
  EXPECT_FALSE(fs::exists(b->prefs_file()));
  update(Message::set_daily_goal(750));
  ASSERT_TRUE(fs::exists(b->prefs_file()));
  EXPECT_NE(test::read_file(b->prefs_file()).find("daily_goal=750"), std::string::npos);

  // A failed write leaves no trace in the saved copy; a later identical message writes nothing.
  fs::remove(b->prefs_file());
  // The app still holds 750 although its file is gone: what decides is the value in memory, not
  // whether the file exists.
  update(Message::set_daily_goal(750));
  EXPECT_FALSE(fs::exists(b->prefs_file()));
  // A value that does change brings the file back, so the silence above came from the unchanged
  // goal and not from writing having stopped.
  update(Message::toggle_typewriter());
  EXPECT_TRUE(fs::exists(b->prefs_file()));
}

// The preferences are written on a worker, never on the interface thread, whose frame a flush to
// a busy disk would hold up for as long as the disk takes; writes that the workers run in any
// order land as they were asked for.
TEST(Update, WritesThePreferencesOnAWorkerInTheOrderAsked) {
  test::TempDir docs;
  const auto file = docs.path / "a.fountain";
  test::write_file(file, "INT. A - DAY\n");
  auto b = test::boot_app();
  App& app = b->app;
  // Both tasks are kept unrun, so two writes are pending at once and the test can choose the order
  // in which they finish.
  const Task goal = app.update(Message::set_daily_goal(750));
  const Task opened = app.update(Message::opened(file));  // the recent list
  EXPECT_FALSE(fs::exists(b->prefs_file())) << "written on the interface thread";
  // The later write must carry the goal as well as the recent file, because the earlier one, run
  // after it, may not put back a text without a.fountain.
  test::run_pool_work(opened);
  test::run_pool_work(goal);  // the earlier write, run last, leaves the later one in place
  const std::string text = test::read_file(b->prefs_file());
  EXPECT_NE(text.find("daily_goal=750"), std::string::npos) << text;
  EXPECT_NE(text.find("a.fountain"), std::string::npos) << text;
}

TEST(Update, ARailResizeWritesTheWidthOnceWhenItEnds) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto update = [&](Message m) { test::run_pool_work(app.update(std::move(m))); };
  update(Message::rail_drag_start());
  // Made once the drag has begun, so only writes from the moves and from the end are counted.
  PrefsWatch watch{*b};
  for (float x : {300.0f, 320.0f, 351.4f}) {
    update(Message::rail_drag_move({x, 10}));
    watch.check();
  }
  EXPECT_EQ(watch.writes, 0);
  // The pointer's 351.4 is kept as the whole number 351, and the app follows the drag at once
  // although nothing is on disk yet.
  EXPECT_EQ(app.rail_width, 351);
  update(Message::rail_drag_end());
  watch.check();
  EXPECT_EQ(watch.writes, 1);
  EXPECT_NE(watch.last.find("rail_width=351"), std::string::npos);
}

TEST(Update, ARailDraggedNarrowHidesTheRail) {
  auto b = test::boot_app();
  App& app = b->app;
  app.rail_width = 300;
  app.update(Message::rail_drag_start());
  app.update(Message::rail_drag_move({600, 0}));
  // 600 is beyond the widest the rail may be, so the width stops at 440.
  EXPECT_EQ(app.rail_width, 440);
  app.update(Message::rail_drag_move({120, 0}));
  EXPECT_FALSE(app.rail_shown);
  EXPECT_FALSE(app.rail_drag);
  // Hiding ends the drag and restores the 300 from before it, not the 440 reached on the way, so a
  // rail shown again has its old width.
  EXPECT_EQ(app.rail_width, 300);
  // Under Urdu the rail is on the right: the width is measured from the window's right edge.
  app.update(Message::set_ui_language(1));
  // The window's width must be known before the drag: with 1200, a pointer at 900 gives 1200 - 900
  // = 300.
  app.update(Message::window_resized({1200, 800}));
  app.update(Message::rail_drag_start());
  app.update(Message::rail_drag_move({900, 0}));
  EXPECT_EQ(app.rail_width, 300);
}

// The note is taken while update handles some message, not by a timer. modifiers_changed(0) has
// nothing to do with the caret and serves only to make update look at the clock.
TEST(Update, NotesTheCaretPlaceAfterFiveWholeSeconds) {
  test::TempDir docs;
  const auto file = docs.path / "a.fountain";
  test::write_file(file, "INT. A - DAY\n\nOne.\n\nTwo.\n");
  auto b = test::boot_app({file});
  App& app = b->app;
  app.places.clear();
  // Starts the interval now, so 4999 ms falls one short and the next millisecond completes the
  // 5000.
  app.last_place_note = app.clock.now();
  app.editor.set_focus(2, 1, false);
  app.window_size = toolkit::Size{1000, 700};
  app.clock.advance(4999ms);
  app.update(Message::modifiers_changed(0));
  EXPECT_TRUE(app.places.empty());
  app.clock.advance(1ms);
  app.update(Message::modifiers_changed(0));
  ASSERT_EQ(app.places.size(), 1u);
  EXPECT_EQ(app.places[0].block, 2u);
  EXPECT_EQ(app.places[0].offset, 1u);
  // The window size is kept in the same pass, and the interval then starts again from this moment.
  EXPECT_EQ(app.kept_window_size, (prefs::WindowSize{1000, 700}));
  EXPECT_EQ(app.last_place_note, app.clock.now());
}

TEST(Update, OnlyKeysAndPagePointerInputRestartTheBlinkClock) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto inputs = {Message::key_pressed({}), Message::page_press({}), Message::page_drag({}),
                       Message::page_double_click({}), Message::page_triple_click({})};
  // Hiding the caret and moving the clock on before each message means both values must be set by
  // that message and cannot be left over from the one before.
  for (const auto& m : inputs) {
    SCOPED_TRACE(int(m.tag));
    app.caret_blink = false;
    app.clock.advance(10s);
    app.update(m);
    EXPECT_TRUE(app.caret_blink);
    EXPECT_EQ(app.last_input, app.clock.now());
  }
  for (const auto& m :
       {Message::modifiers_changed(1), Message::pages_scrolled({}), Message::rail_press(0)}) {
    SCOPED_TRACE(int(m.tag));
    // Without this step last_input could still equal the present time from the loop above, and the
    // check would say nothing.
    app.clock.advance(10s);
    app.update(m);
    EXPECT_NE(app.last_input, app.clock.now());
  }
}

// The key press sets last_input, and the caret may not hide until 530 ms after it: a tick at 529
// ms keeps it shown, one at 530 ms hides it.
TEST(Update, CaretBlinkHidesOnlyAfterTheInputPause) {
  auto b = test::boot_app();
  App& app = b->app;
  app.update(Message::key_pressed({}));
  app.clock.advance(529ms);
  app.update(Message::caret_blink());
  EXPECT_TRUE(app.caret_blink);
  app.clock.advance(1ms);
  app.update(Message::caret_blink());
  EXPECT_FALSE(app.caret_blink);
  // The clock has not moved since the last tick: once the pause is over a tick simply flips the
  // caret.
  app.update(Message::caret_blink());
  EXPECT_TRUE(app.caret_blink);
}

TEST(Update, SceneNoteWithoutAHeadingFollowsTheCaret) {
  auto b = test::boot_app();
  App& app = b->app;
  app.set_document(
      vorlan_formats::fountain::parse(
          "Opening action.\n\nINT. KITCHEN - DAY\n\nRAVI\nHello.\n(beat)\nStill here.\n"),
      std::nullopt, std::nullopt);
  const auto& blocks = app.editor.script.blocks;
  ASSERT_EQ(blocks[1].kind, vorlan_core::element::ElementKind::SceneHeading);

  // Above the first heading nothing happens, and an open popover stays open.
  app.editor.set_focus(0, 0, false);
  // Set so that an early return can be seen: with no heading above the caret, update leaves before
  // it closes any overlay.
  app.checks_open = true;
  app.update(Message::open_scene_note(std::nullopt));
  EXPECT_TRUE(app.checks_open);
  EXPECT_FALSE(app.note_scene);

  // Three blocks below the heading its note opens.
  app.editor.set_focus(4, 0, false);
  // An empty index means the caret's scene. Block 4 is “(beat)”, and going up past “Hello.” and
  // “RAVI” reaches the heading, block 1.
  const Task task = app.update(Message::open_scene_note(std::nullopt));
  EXPECT_EQ(app.note_scene, 1u);
  EXPECT_FALSE(app.checks_open);
  ASSERT_TRUE(task.get<Task::Widget>());

  // An index that is no heading closes the overlays and opens nothing.
  app.checks_open = true;
  // Block 3 is “Hello.”. Unlike the caret case above, a given index closes the overlays even when
  // no note follows, and the note open on scene 1 goes with them.
  app.update(Message::open_scene_note(3));
  EXPECT_FALSE(app.checks_open);
  EXPECT_FALSE(app.note_scene);
}

TEST(Update, ToggleArmsCloseOtherOverlaysFirst) {
  auto b = test::boot_app();
  App& app = b->app;
  app.new_script_open = false;
  app.update(Message::toggle_checks());
  EXPECT_TRUE(app.checks_open);
  app.update(Message::toggle_shortcuts());  // switches
  EXPECT_FALSE(app.checks_open);
  EXPECT_TRUE(app.shortcuts_open);
  app.update(Message::toggle_shortcuts());  // closes
  EXPECT_FALSE(app.shortcuts_open);

  app.update(Message::open_preferences());
  EXPECT_TRUE(app.settings_open);
  EXPECT_EQ(app.settings_tab, 1);
  app.update(Message::open_preferences());
  EXPECT_FALSE(app.settings_open);

  app.update(Message::open_tutorial());
  // tutorial is an optional, so 0 means open and only an empty value means closed. Test whether it
  // holds a value, not whether it is zero.
  EXPECT_EQ(app.tutorial, 0u);
  EXPECT_TRUE(app.tutorial_seen);
  app.update(Message::open_tutorial());
  EXPECT_FALSE(app.tutorial);

  // A boxed message is handled as if sent directly, and the right-click menu closes.
  app.context_menu = ContextMenu{};
  app.update(Message::context_action(Boxed(Message::show_about())));
  EXPECT_TRUE(app.about_open);
  EXPECT_FALSE(app.context_menu);
  // Unlike the toggles above, a second show_about leaves the box open.
  app.update(Message::show_about());
  EXPECT_TRUE(app.about_open);
}

TEST(Update, CommandBarTextIsDroppedWhileItIsClosed) {
  auto b = test::boot_app();
  App& app = b->app;
  // Typed text does not open the bar: with no command_bar to hold it, the query is lost.
  app.update(Message::command_input("zoom"));
  EXPECT_FALSE(app.command_bar);
  const Task focus = app.update(Message::open_command_bar());
  ASSERT_TRUE(focus.get<Task::Widget>());
  app.update(Message::command_input("zoom"));
  ASSERT_TRUE(app.command_bar);
  EXPECT_EQ(app.command_bar->query, "zoom");
  app.update(Message::open_command_bar());
  EXPECT_FALSE(app.command_bar);
}

TEST(Update, SaveForPendingAddsTheExtensionTheDocumentNeeds) {
  auto b = test::boot_app();
  App& app = b->app;
  EXPECT_EQ(shell::with_save_extension(app, "/x/draft"), fs::path("/x/draft.fountain"));
  EXPECT_EQ(shell::with_save_extension(app, "/x/draft.fdx"), fs::path("/x/draft.fdx"));
  // Having Episodes is not enough to need the other format: while the list is empty the name still
  // ends in .fountain, and one entry in after turns it into .vorlan.
  app.serial = serial::Episodes{};
  EXPECT_EQ(shell::with_save_extension(app, "/x/draft"), fs::path("/x/draft.fountain"));
  app.serial->after.push_back({});
  EXPECT_EQ(shell::with_save_extension(app, "/x/draft"), fs::path("/x/draft.vorlan"));

  app.serial.reset();
  test::TempDir docs;
  // The returned Task is dropped, yet the file is there: this save happens inside update, unlike
  // the preference writes.
  app.update(Message::save_for_pending({std::nullopt, docs.path / "saved"}));
  EXPECT_TRUE(fs::exists(docs.path / "saved.fountain"));
  EXPECT_EQ(app.path, docs.path / "saved.fountain");
  // Equal revisions are what mark the document as saved, which the close request relies on.
  EXPECT_EQ(app.editor.revision, app.editor.saved_revision);
}

TEST(Update, CloseRequestClosesAtOnceWhenNothingIsUnsavedElseAsks) {
  auto b = test::boot_app();
  App& app = b->app;
  const Task close = app.update(Message::close_requested({}));
  const auto* window = close.get<Task::Window>();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->op, toolkit::WindowOp::Close);

  // Moving revision ahead of saved_revision is enough to make the document count as unsaved; no
  // text has to change.
  app.editor.revision += 1;
  const Task ask = app.update(Message::close_requested({}));
  // The question carries then, which turns the number of the chosen button into the next message.
  // Passing that to update plays the writer's click.
  const auto* question = ask.get<Task::Ask>();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->question.title, "Save changes to “Untitled”?");
  EXPECT_EQ(question->question.text, "Your changes will be lost if you don’t save them.");
  // Cancel keeps the window; Don't Save closes it.
  EXPECT_TRUE(app.update(question->then(2)).is_none());
  const Task closed = app.update(question->then(1));
  ASSERT_TRUE(closed.get<Task::Window>());
}

TEST(Update, LanguageChangeDropsAPlainToastButNotAnActionOne) {
  auto b = test::boot_app();
  App& app = b->app;
  app.toast("Saved", std::nullopt, true);
  // Choosing the language already in use is no change, so even a plain toast stays.
  app.update(Message::set_ui_language(0));  // already English
  EXPECT_TRUE(app.toast_shown);
  app.update(Message::set_ui_language(1));
  EXPECT_FALSE(app.toast_shown);
  // This toast offers an action, and dropping it would take the offer away with it.
  app.toast("Restore?", ToastAction{ToastAction::RestoreEpisode{}}, true);
  app.update(Message::set_ui_language(0));
  EXPECT_TRUE(app.toast_shown);
}

// A toast lasts 4000 ms, but passing time alone does not remove it: toast_shown is cleared when a
// toast_tick arrives at or after that moment.
TEST(Update, ToastsExpireOnTheTickAtTheirTime) {
  auto b = test::boot_app();
  App& app = b->app;
  app.toast("Saved", std::nullopt, true);
  app.clock.advance(3999ms);
  app.update(Message::toast_tick());
  EXPECT_TRUE(app.toast_shown);
  app.clock.advance(1ms);
  app.update(Message::toast_tick());
  EXPECT_FALSE(app.toast_shown);
}

TEST(Update, FocusModeShowsItsHintAndTakesItAwayAgain) {
  auto b = test::boot_app();
  App& app = b->app;
  const Task enter = app.update(Message::toggle_focus());
  EXPECT_TRUE(app.focus_mode);
  ASSERT_TRUE(app.toast_shown);
  EXPECT_TRUE(app.toast_shown->info);
  ASSERT_TRUE(enter.get<Task::Window>());
  EXPECT_EQ(enter.get<Task::Window>()->op, toolkit::WindowOp::FullScreen);
  // The clock has not moved, so the hint goes because focus mode ended and not because its time
  // ran out.
  app.update(Message::toggle_focus());
  EXPECT_FALSE(app.toast_shown);
}

TEST(Update, FitWidthNeedsRoomBesideTheMargins) {
  auto b = test::boot_app();
  App& app = b->app;
  // The margins take 96 px, so this width leaves nothing for the page: the zoom stays as it was
  // and no task is returned.
  app.viewport_width = 96;
  EXPECT_TRUE(app.update(Message::fit_width()).is_none());
  EXPECT_EQ(app.zoom, 1.0f);
  // A page 612 points wide is 612 × 4/3 = 816 px at zoom 1. At 1.5 it is 1224 px, and with the
  // margins the viewport is 1320 px.
  app.viewport_width = 96 + 612 * 4.0f / 3.0f * 1.5f;
  // Starting from another zoom shows that the result depends on the viewport and not on the
  // present zoom.
  app.zoom = 3.0f;
  app.update(Message::fit_width());
  EXPECT_FLOAT_EQ(app.zoom, 1.5f);
}

TEST(Update, ScriptSettingsAreSavedWithTheScript) {
  auto b = test::boot_app();
  App& app = b->app;
  const auto revision = app.editor.revision;
  app.update(Message::set_paper(1));
  app.update(Message::set_scene_numbers(true));
  // Each of the two settings raises the revision by one, so a changed setting leaves the script
  // unsaved just as an edit does.
  EXPECT_EQ(app.editor.revision, revision + 2);
  EXPECT_EQ(app.editor.script.settings.paper, vorlan_core::script::Paper::A4);
  EXPECT_TRUE(app.editor.script.settings.scene_numbers);
  // A4 is about 595 points wide and Letter 612, so a tolerance of 1 still tells them apart.
  EXPECT_NEAR(app.document.page_width, 595, 1);  // laid out again on A4
}

TEST(Update, SystemThemeAndAppearanceChooseThePageLook) {
  auto b = test::boot_app();
  App& app = b->app;
  app.update(Message::set_night_page(true));
  EXPECT_TRUE(app.paper_colours);  // system appearance on a dark desktop
  // The night page is still switched on, but while the appearance follows the system, this theme
  // takes its colours away.
  app.update(Message::system_theme(1));
  EXPECT_FALSE(app.paper_colours);
  app.update(Message::set_appearance(3));
  ASSERT_TRUE(app.paper_colours);
  // The renderer keeps its own copy of the look, which must follow the app's or the page would be
  // drawn in the old colours.
  EXPECT_EQ(app.paper_colours, app.page_renderer->look);
}

}  // namespace
}  // namespace vorlan
