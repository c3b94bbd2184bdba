// Scene navigation and the rail's handlers, through update: going to scenes, places, bookmarks
// and cues; the scene colour tray; the tab, hover and scroll state; the press and drag of a rail
// row that moves a scene; the rail's resize writing the preferences once.
#include <gtest/gtest.h>

#include "../support/app_support.hpp"
#include "../support/pool_work.hpp"
#include "rail/rail.hpp"
#include "rail_support.hpp"

namespace vorlan {
namespace {

using test::ElementKind;

// The app lives inside the Booted object, so a test must hold the returned pointer for as long as
// it uses its App reference. The script is laid out too, as the navigation tests read the
// headings' positions.
std::unique_ptr<test::Booted> booted_with(vorlan_core::script::Script script) {
  auto b = test::boot_app();
  test::install_laid_out(b->app, std::move(script));
  return b;
}

// The pointer's y over the middle of drop slot `k` for rows of the given heights.
float slot_y(const std::vector<float>& heights, std::size_t k) {
  float y = 0;
  // Slots and rows alternate from the top, a slot first. For rows of 50 and slots of 4, slot 2
  // begins at 108 and its middle is 110; k equal to the number of rows gives the slot after the
  // last.
  for (std::size_t i = 0; i < k; ++i) y += rail::kSlot + heights[i];
  return y + rail::kSlot / 2;
}

TEST(RailNavigation, GoToSceneMovesTheCaretAndScrollsToTheHeading) {
  auto b = booted_with(test::lettered_scenes(12));
  App& app = b->app;
  app.report_open = true;
  app.main_view = 0;
  ASSERT_EQ(app.scene_tops.size(), 12u);
  const Task task = app.update(Message::go_to_scene(9));
  // Two blocks to a scene, so the heading of scene 9 is block 18.
  EXPECT_EQ(app.editor.selection.focus, (vorlan_editor::Position{18, 0}));
  // The heading comes to rest 48 pixels below the top of the view, and the scroll stops at 0 for a
  // scene near the start.
  EXPECT_FLOAT_EQ(app.scroll_y, std::max(app.scene_tops[9] - 48.0f, 0.0f));
  EXPECT_FALSE(app.report_open);
  // The open report is what differs from the board test below: with it the view goes from 0 to 2,
  // without it the view stays at 0.
  EXPECT_EQ(app.main_view, 2);
  const auto* scroll = test::find_task<Task::Widget>(task);
  // scroll_y is the app's own record; a widget task has to go out with it to move the pages on
  // screen.
  ASSERT_NE(scroll, nullptr);

  // A scene that does not exist changes nothing.
  const auto before = app.editor.selection;
  const float y = app.scroll_y;
  EXPECT_TRUE(app.update(Message::go_to_scene(40)).get<Task::None>() != nullptr);
  EXPECT_EQ(app.editor.selection, before);
  EXPECT_EQ(app.scroll_y, y);
}

TEST(RailNavigation, OnTheBoardTheSceneIsPickedThere) {
  auto b = booted_with(test::lettered_scenes(12));
  App& app = b->app;
  app.main_view = 0;
  (void)app.update(Message::go_to_scene(9));
  EXPECT_EQ(app.main_view, 0) << "the board stays";
  EXPECT_EQ(app.editor.selection.focus, (vorlan_editor::Position{18, 0}));
  EXPECT_TRUE(app.board_picked);
}

TEST(RailNavigation, PlacesCuesAndBookmarksWrapRound) {
  auto b = booted_with(test::script_of({{ElementKind::SceneHeading, "INT. HOUSE - DAY"},
                                        {ElementKind::Character, "NADIA"},
                                        {ElementKind::Dialogue, "One."},
                                        {ElementKind::SceneHeading, "EXT. ROAD - NIGHT"},
                                        {ElementKind::Character, "OMAR"},
                                        {ElementKind::Dialogue, "Two."},
                                        {ElementKind::SceneHeading, "INT. HOUSE - NIGHT"},
                                        {ElementKind::Character, "NADIA"},
                                        {ElementKind::Dialogue, "Three."}}));
  App& app = b->app;
  const auto caret_block = [&] { return app.editor.selection.focus.block; };

  // Block 7 lies in the last HOUSE scene, whose heading is block 6, so the search has to start
  // again from the top.
  app.editor.set_focus(7, 0, false);
  app.update(Message::go_to_place("HOUSE"));
  EXPECT_EQ(caret_block(), 0u) << "after the last HOUSE scene it wraps to the first";
  app.update(Message::go_to_place("HOUSE"));
  EXPECT_EQ(caret_block(), 6u);
  app.update(Message::go_to_place("NOWHERE"));
  EXPECT_EQ(caret_block(), 6u);

  // The next cue selects its whole block, wrapping after the last.
  app.editor.set_focus(8, 0, false);
  // The name is matched without regard to case, and the search wraps from block 8 to the cue at 1.
  app.update(Message::next_cue("nadia"));
  EXPECT_EQ(app.editor.selection.anchor, (vorlan_editor::Position{1, 0}));
  EXPECT_EQ(app.editor.selection.focus, (vorlan_editor::Position{1, 5}));
  app.update(Message::next_cue("NADIA"));
  EXPECT_EQ(app.editor.selection.anchor.block, 7u);

  // Bookmarks on scenes 0 and 2.
  app.editor.set_focus(0, 0, false);
  app.update(Message::step_bookmark(1));
  EXPECT_EQ(app.toast_shown->message, "No scene is bookmarked");
  EXPECT_FALSE(app.toast_shown->ok);
  app.update(Message::toggle_bookmark());
  app.update(Message::set_bookmark({6, true}));
  EXPECT_TRUE(app.editor.script.blocks[0].bookmark);
  // Blocks 0 and 6 are marked. Block 3 lies between them and reaches the nearest on either side; a
  // step past one end comes round to the other, as from 6 forward to 0.
  const struct {
    std::size_t from;
    std::ptrdiff_t step;
    std::size_t to;
  } steps[] = {{0, 1, 6}, {6, 1, 0}, {3, 1, 6}, {3, -1, 0}, {0, -1, 6}, {6, -1, 0}};
  for (const auto& s : steps) {
    app.editor.set_focus(s.from, 0, false);
    app.update(Message::step_bookmark(s.step));
    EXPECT_EQ(caret_block(), s.to) << "from block " << s.from << " step " << s.step;
  }
  app.editor.set_focus(0, 0, false);
  app.update(Message::toggle_bookmark());
  EXPECT_FALSE(app.editor.script.blocks[0].bookmark);
}

TEST(RailNavigation, ColourTrayOpensTogglesAndSetsTheTag) {
  auto b = booted_with(test::lettered_scenes(3));
  App& app = b->app;
  // The tray is named by the heading's block, while heights go by row: block 2 is row 1.
  app.update(Message::open_tag_tray(2));
  EXPECT_EQ(app.tag_tray, 2u);
  EXPECT_EQ(app.rail_heights()[1], 50.0f + 32.0f);
  app.update(Message::tag_tray_hover(3));
  EXPECT_EQ(app.tray_hover, 3);
  app.update(Message::open_tag_tray(2));
  EXPECT_FALSE(app.tag_tray);
  EXPECT_EQ(app.tray_hover, 6);

  app.update(Message::open_tag_tray(2));
  app.update(Message::set_scene_colour({2, 3}));
  EXPECT_EQ(app.editor.script.blocks[2].tag, vorlan_core::script::SceneTag::Blue);
  EXPECT_FALSE(app.tag_tray);
  // 3 gave Blue above; 5 takes the colour away.
  app.update(Message::set_scene_colour({2, 5}));
  EXPECT_FALSE(app.editor.script.blocks[2].tag);
  app.update(Message::set_story_day({2, 4}));
  EXPECT_EQ(app.editor.script.blocks[2].story_day, 4);
  // Not a heading: nothing.
  app.update(Message::set_scene_colour({1, 2}));
  EXPECT_FALSE(app.editor.script.blocks[1].tag);
}

TEST(RailHeights, UrduRowsAreTallerAndSlotsFollowTheMiddles) {
  auto b = booted_with(test::script_of({{ElementKind::SceneHeading, "INT. HOUSE - DAY"},
                                        {ElementKind::SceneHeading, "اندر۔ ڈاک خانہ۔ رات"},
                                        {ElementKind::SceneHeading, ""}}));
  EXPECT_EQ(b->app.rail_heights(), (std::vector<float>{50, 54, 50}));

  // The slot changes at the middle of each row. With slots of 4 the first middle is 4 + 25 = 29
  // and the second 4 + 50 + 4 + 27 = 85, so 84 is still slot 1 and 86.5 is slot 2. Past the last
  // middle, 141, it is 3.
  const std::vector<float> h{50, 54, 50};
  const struct {
    float y;
    std::size_t slot;
  } cases[] = {{0, 0}, {28.9f, 0}, {29.1f, 1}, {60, 1}, {84, 1}, {86.5f, 2}, {200, 3}};
  for (const auto& c : cases) EXPECT_EQ(rail::slot_at(h, c.y), c.slot) << "y " << c.y;
}

TEST(RailDrag, DropSlotsMoveTheSceneAndUndoInOneStep) {
  // Slots are counted with the dragged row still in place: row 2 lies between slots 2 and 3, so a
  // drop on either leaves the order alone.
  const struct {
    std::size_t row;
    std::size_t slot;
    const char* order;
  } cases[] = {
      {0, 4, "BCDA"},  // first to last
      {3, 0, "DABC"},  // last to first
      {1, 3, "ACBD"},  // down one
      {2, 2, "ABCD"},  // onto itself
      {2, 3, "ABCD"},  // the slot just below itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " to slot " + std::to_string(c.slot));
    auto b = booted_with(test::lettered_scenes(4));
    App& app = b->app;
    app.editor.script.blocks[c.row * 2].note = "kept";
    app.editor.script.blocks[c.row * 2].bookmark = true;
    const auto revision = app.editor.revision;
    const auto heights = app.rail_heights();
    // Starting 20 pixels below the row's own slot makes even the drop of row 2 on slot 2 travel
    // 20, far enough to be a drag and not a click.
    const float start = slot_y(heights, c.row) + 20;
    app.update(Message::rail_press(c.row));
    app.update(Message::rail_drag({10, start}));
    app.update(Message::rail_drag({10, slot_y(heights, c.slot)}));
    ASSERT_TRUE(app.scene_drag);
    EXPECT_EQ(app.scene_drag->kind, SceneDrag::Kind::Dragging);
    EXPECT_EQ(app.scene_drag->slot, c.slot);
    app.update(Message::drag_release());
    EXPECT_FALSE(app.scene_drag);
    EXPECT_EQ(test::scene_order(app), c.order);
    if (std::string(c.order) == "ABCD") {
      EXPECT_EQ(app.editor.revision, revision) << "no step recorded";
      continue;
    }
    // The moved heading keeps its note and bookmark; one undo puts everything back.
    const auto moved = std::string(c.order).find(char('A' + c.row));
    // A scene is two blocks, so its place in the order times two is its heading: B in "ACBD" is at
    // 2, so block 4.
    EXPECT_EQ(app.editor.script.blocks[moved * 2].note, "kept");
    EXPECT_TRUE(app.editor.script.blocks[moved * 2].bookmark);
    ASSERT_TRUE(app.editor.undo());
    EXPECT_EQ(test::scene_order(app), "ABCD");
  }
}

TEST(RailDrag, SmallMovesAreClicksAndLeavingTheListCancelsADrag) {
  auto b = booted_with(test::lettered_scenes(4));
  App& app = b->app;
  // A press that moves 3 px is a click: it opens the scene.
  app.update(Message::rail_press(2));
  app.update(Message::rail_drag({10, 100}));
  app.update(Message::rail_drag({10, 103}));
  // The kind decides what the release does: a press opens the scene, a drag moves it.
  EXPECT_EQ(app.scene_drag->kind, SceneDrag::Kind::Pressed);
  app.update(Message::drag_release());
  EXPECT_EQ(app.editor.selection.focus.block, 4u);
  EXPECT_EQ(test::scene_order(app), "ABCD");

  // A 5 px drag that leaves the list before the release changes nothing.
  app.editor.set_focus(0, 0, false);
  app.update(Message::rail_press(1));
  app.update(Message::rail_drag({10, 100}));
  app.update(Message::rail_drag({10, 205}));
  EXPECT_EQ(app.scene_drag->kind, SceneDrag::Kind::Dragging);
  app.update(Message::drag_leave());
  // The kind is Pressed again, yet the release below does not open the scene as it does for a
  // press that never moved: the caret stays at block 0.
  EXPECT_EQ(app.scene_drag->kind, SceneDrag::Kind::Pressed);
  app.update(Message::drag_release());
  EXPECT_EQ(test::scene_order(app), "ABCD");
  EXPECT_EQ(app.editor.selection.focus.block, 0u);

  // A press left without moving still opens the scene after leaving the list.
  app.update(Message::rail_press(3));
  app.update(Message::drag_leave());
  app.update(Message::drag_release());
  EXPECT_EQ(app.editor.selection.focus.block, 6u);

  // Without a press, drags and releases do nothing.
  app.update(Message::rail_drag({10, 300}));
  app.update(Message::drag_leave());
  EXPECT_FALSE(app.scene_drag);
  EXPECT_TRUE(app.update(Message::drag_release()).get<Task::None>() != nullptr);
}

TEST(RailDrag, MoveSceneAtStepsOneRowAndIgnoresTheEnds) {
  auto b = booted_with(test::lettered_scenes(3));
  App& app = b->app;
  // The first number is the direction, 1 down and 0 up, and the second is the row: row 0 goes down
  // here. Further on {0, 2} takes the third row up, turning BAC into BCA.
  app.update(Message::move_scene_at({1, 0}));
  EXPECT_EQ(test::scene_order(app), "BAC");
  app.update(Message::move_scene_at({0, 0}));
  EXPECT_EQ(test::scene_order(app), "BAC") << "the first row cannot go up";
  app.update(Message::move_scene_at({0, 2}));
  EXPECT_EQ(test::scene_order(app), "BCA");
  ASSERT_TRUE(app.editor.undo());
  EXPECT_EQ(test::scene_order(app), "BAC");
}

TEST(RailState, TabHoverAndScroll) {
  auto b = booted_with(test::lettered_scenes(3));
  App& app = b->app;
  app.rail_hover = 1;
  app.hovered_character = "NADIA";
  // The preferences are written by pool work, so it is run here before the file is read.
  test::run_pool_work(app.update(Message::set_rail_tab(2)));
  EXPECT_EQ(app.rail_tab, 2);
  EXPECT_FALSE(app.rail_hover);
  EXPECT_FALSE(app.hovered_character);
  EXPECT_NE(test::read_file(b->prefs_file()).find("rail_tab=locations"), std::string::npos);

  app.update(Message::character_hover({true, "NADIA"}));
  // A leave names its row and counts only if that row is the hovered one, so a late leave from the
  // row before cannot clear the new hover.
  app.update(Message::character_hover({false, "OMAR"}));
  EXPECT_EQ(app.hovered_character, "NADIA") << "leaving another row keeps it";
  app.update(Message::character_hover({false, "NADIA"}));
  EXPECT_FALSE(app.hovered_character);

  toolkit::Viewport vp;
  vp.bounds = {0, 0, 200, 300};
  vp.content = {200, 1000};
  // Content of 1000 in a view of 300 can scroll by 700 at most, so 900 is out of range.
  vp.offset = {0, 900};
  app.update(Message::contents_scrolled(vp));
  EXPECT_EQ(app.rail_scroll_offset, 700.0f) << "capped at the range";
  EXPECT_EQ(app.rail_scroll_height, 300.0f);
}

TEST(RailState, TheWidthDragWritesThePreferencesOnce) {
  auto b = booted_with(test::lettered_scenes(1));
  App& app = b->app;
  const auto file = b->prefs_file();
  // Pool work is run after each message, so a write asked for mid-drag would be in the file by the
  // time it is read.
  const auto update = [&](Message m) { test::run_pool_work(app.update(std::move(m))); };
  update(Message::rail_drag_start());
  const auto before = test::read_file(file);
  for (float x : {300.0f, 320.0f, 351.4f}) {
    update(Message::rail_drag_move({x, 10}));
    EXPECT_EQ(test::read_file(file), before) << "nothing written mid-drag";
  }
  // The width is kept in whole pixels: 351.4 becomes 351.
  EXPECT_EQ(app.rail_width, 351.0f);
  update(Message::rail_drag_end());
  EXPECT_NE(test::read_file(file).find("rail_width=351"), std::string::npos);
}

}  // namespace
}  // namespace vorlan
