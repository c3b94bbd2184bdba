// The rail's scenes, labels, row sides and lengths are kept from frame to frame: after each kind
// of change, made through update as the writer makes it, the kept data equals fresh data and the
// lengths equal the document's own.
#include <gtest/gtest.h>

#include <random>

#include "../interface/ui_support.hpp"
#include "../page/page_input_support.hpp"
#include "../serial/serial_support.hpp"
#include "rail/rail_data.hpp"
#include "rail_support.hpp"

namespace vorlan {
namespace {

using test::ElementKind;

// The data the rail shows now (kept or made), against data derived afresh.
void expect_fresh(const App& app, const std::string& step) {
  (void)app.view();
  const auto kept = kept_rail_data(app);
  const RailData fresh = derive_rail_data(app);
  // The loop below indexes the kept scenes by the fresh count, so a different size has to stop
  // here. ASSERT returns from this helper alone; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_EQ(kept->scenes.size(), fresh.scenes.size()) << step;
  for (std::size_t i = 0; i < fresh.scenes.size(); ++i) {
    EXPECT_EQ(kept->scenes[i].heading, fresh.scenes[i].heading) << step << " scene " << i;
    EXPECT_EQ(kept->scenes[i].index, fresh.scenes[i].index) << step << " scene " << i;
    EXPECT_EQ(kept->scenes[i].number, fresh.scenes[i].number) << step << " scene " << i;
  }
  EXPECT_EQ(kept->labels, fresh.labels) << step;
  EXPECT_EQ(kept->sides, fresh.sides) << step;
  EXPECT_EQ(kept->pages_locked, fresh.pages_locked) << step;
  std::vector<std::uint64_t> headings;
  for (const auto& scene : fresh.scenes) headings.push_back(scene.index);
  const auto lengths = app.document.scene_lengths(headings);
  for (std::size_t i = 0; i < lengths.size(); ++i)
    EXPECT_EQ(scene_length(app, *kept, i), lengths[i]) << step << " scene " << i;
}

std::string long_action(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "The rain keeps on falling over the roofs of the town. ";
  return text;
}

// The steps share one app and run in order, each starting from the data the one before left, so a
// step's block numbers hold only at its place in the list.
TEST(RailData, KeptDataFollowsEveryKindOfChange) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  // Headings stand at blocks 0, 3, 5 and 7. Those at 3 and 7 have no text and the one at 5 is
  // Urdu, so rows of both sides and rows without a text of their own are covered.
  test::install(app, test::script_of({{ElementKind::SceneHeading, "INT. HOUSE - DAY"},
                                      {ElementKind::Action, long_action(40)},
                                      {ElementKind::Centered, "THE END OF SPRING"},
                                      {ElementKind::SceneHeading, ""},
                                      {ElementKind::Action, long_action(30)},
                                      {ElementKind::SceneHeading, "اندر۔ گھر - دن"},
                                      {ElementKind::Action, "Rain."},
                                      {ElementKind::SceneHeading, ""},
                                      {ElementKind::Action, long_action(20)}}));
  expect_fresh(app, "installed");

  const struct {
    const char* step;
    std::function<void()> act;
  } steps[] = {
      {"a caret move", [&] { (void)app.update(test::named(toolkit::NamedKey::ArrowDown)); }},
      {"typed into a heading",
       [&] {
         app.editor.set_focus(0, 4, false);
         test::type(app, "X");
       }},
      {"a new line into the first scene",
       [&] {
         app.editor.set_focus(1, 10, false);
         (void)app.update(test::named(toolkit::NamedKey::Enter));
       }},
      {"undo", [&] { (void)app.update(Message::undo()); }},
      {"a scene moved down", [&] { (void)app.update(Message::move_scene(1)); }},
      {"pages locked",
       [&] {
         (void)app.update(Message::lock_pages(true));
         // Without this check a lock that did not take would still pass, since kept and fresh data
         // would agree on an unlocked script.
         EXPECT_TRUE(app.editor.script.pages_locked());
       }},
      {"pages unlocked", [&] { (void)app.update(Message::lock_pages(false)); }},
      {"the Urdu interface", [&] { (void)app.update(Message::set_ui_language(1)); }},
      {"a heading deleted",
       [&] {
         // The move above swaps a scene of three blocks with one of two, which fill blocks 0 to 4
         // in either order, so block 5 is still the Urdu heading. Its length is read when the step
         // runs.
         app.editor.set_selection(5, 0, 5, app.editor.script.blocks[5].text.size());
         (void)app.update(test::named(toolkit::NamedKey::Backspace));
       }},
      {"another script installed",
       [&] {
         test::install(app, test::script_of({{ElementKind::SceneHeading, "EXT. FIELD - NIGHT"}}));
       }},
  };
  for (const auto& s : steps) {
    s.act();
    expect_fresh(app, s.step);
  }
}

// Random edits through update, near and far from each other: after each, the data followed from
// the kept data over the blocks the editor reports changed equals the data derived afresh.
TEST(RailData, FollowedDataEqualsTheWholeAfterRandomEdits) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  vorlan_core::script::Script script;
  const auto add = [&](ElementKind kind, std::string text) {
    script.blocks.push_back(vorlan_core::script::Block::make(kind, std::move(text)));
  };
  // Each round adds four blocks, and nine rounds (3, 10 and so on to 59) add a centred line as
  // well: 249 blocks in all.
  for (int i = 0; i < 60; ++i) {
    const auto n = std::to_string(i);
    if (i % 7 == 3) add(ElementKind::Centered, i % 2 ? "THE END" : "آخر");
    // The Urdu case is tried first: round 31 fits both tests and gets an Urdu heading after its
    // centred line, so eight of the nine centred lines stand before a heading without text.
    add(ElementKind::SceneHeading, i % 5 == 1   ? "اندر۔ گھر " + n + " - دن"
                                   : i % 7 == 3 ? ""
                                                : "INT. ROOM " + n + " - DAY");
    add(ElementKind::Action, i % 3 ? "Rain." : long_action(3));
    add(ElementKind::Character, "MAYA");
    add(ElementKind::Dialogue, "Not yet.");
  }
  test::install(app, std::move(script));
  (void)kept_rail_data(app);
  // The fixed seed repeats the same edits on each run. The standard fixes what mt19937 gives but
  // not how the distribution uses it, so another standard library may draw other edits.
  std::mt19937 random(64);
  // 0 to n, both included.
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n)(random);
  };
  std::size_t near = app.editor.script.blocks.size() / 2;
  std::size_t rows_followed = 0;
  for (int step = 0; step < 80; ++step) {
    // A reference to the live blocks, so it shows changes made further down in the same step; it
    // hides the outer script, which was moved into the app.
    const auto& script = app.editor.script.blocks;
    // Now and then a scene number or a page lock far from the edits, as a locked draft has.
    if (step == 20) app.editor.script.blocks[2].scene_number = "3A";
    if (step == 50) (void)app.update(Message::lock_pages(true));
    if (step == 65) (void)app.update(Message::lock_pages(false));
    // A tag tray open for a while: the row under it is taller.
    if (step == 30) app.tag_tray = kept_rail_data(app)->scenes[3].index;
    if (step == 45) app.tag_tray.reset();
    if (step == 20 || step == 50 || step == 65) {
      // Kept data is stamped with the revision. The scene number above was written past update, so
      // the revision is raised by hand, and the call below brings the data up to date before this
      // step's edit is followed from it.
      ++app.editor.revision;
      (void)kept_rail_data(app);
    }
    // Every fourth step jumps anywhere; the others move by -5 to +5. The sum is unsigned, so near
    // 2 with a pick of 1 wraps below zero to a huge number and min turns it into the last block.
    const std::size_t at =
        step % 4 == 3 ? pick(script.size() - 1) : std::min(script.size() - 1, near + pick(10) - 5);
    near = at;
    app.editor.set_focus(at, pick(script[at].text.size()), false);
    // Now and then the centred line before a heading without text is written over in the other
    // script: the heading's row takes its side from it.
    std::size_t centred = 0;
    // The first test keeps centred + 1 inside the script. Ending with centred + 1 equal to the
    // size means that no such pair is left, and the step then makes an ordinary edit.
    while (centred + 1 < script.size() && !(script[centred].kind == ElementKind::Centered &&
                                            script[centred + 1].kind == ElementKind::SceneHeading &&
                                            script[centred + 1].text.empty()))
      ++centred;
    if (step % 10 == 5 && centred + 1 < script.size()) {
      app.editor.set_selection(centred, 0, centred, script[centred].text.size());
      const bool urdu = vorlan_core::lang::detect_direction(script[centred].text) ==
                        vorlan_core::lang::Direction::RightToLeft;
      (void)app.update(Message::pasted(std::string(urdu ? "THE END" : "آخر کار")));
    } else
      switch (pick(8)) {
        case 0:
          (void)app.update(test::named(toolkit::NamedKey::Backspace));
          break;
        case 1:
          (void)app.update(test::named(toolkit::NamedKey::Enter));
          break;
        case 2:
          (void)app.update(Message::pasted(std::string("INT. HALL - NIGHT\n\nHe runs.")));
          break;
        case 3:
          (void)app.update(test::named(toolkit::NamedKey::Delete));
          break;
        case 4:
          (void)app.update(Message::set_element(std::uint8_t(ElementKind::SceneHeading)));
          break;
        case 5:
          (void)app.update(Message::set_element(std::uint8_t(ElementKind::Centered)));
          break;
        case 6:
          (void)app.update(Message::undo());
          break;
        // pick(8) gives 0 to 8, so 7 and 8 both come here and typing a letter is drawn twice as
        // often as each other edit.
        default:
          (void)app.update(test::character("ں"));
          break;
      }
    const std::string at_step = "step " + std::to_string(step);
    // Followed by the retypeset, not derived again when asked for.
    ASSERT_TRUE(app.rail_data) << at_step;
    // The stamps are read before expect_fresh runs: it asks for the data, which would hide data
    // that the edit had not followed.
    ASSERT_EQ(app.rail_data->revision, app.editor.revision) << at_step;
    ASSERT_EQ(app.rail_data->layout_pass, app.layout_pass) << at_step;
    const RailData fresh = derive_rail_data(app);
    EXPECT_EQ(app.rail_data->headings, fresh.headings) << at_step;
    EXPECT_EQ(app.rail_data->page_locks, fresh.page_locks) << at_step;
    EXPECT_EQ(app.rail_data->scene_numbers, fresh.scene_numbers) << at_step;
    EXPECT_EQ(app.rail_data->numbered_before, fresh.numbered_before) << at_step;
    EXPECT_EQ(app.rail_data->total, fresh.total) << at_step;
    // The rows' heights, made by the last frame's list and followed since, equal fresh ones.
    const RailRows& rows = app.rail_data->rows;
    // Heights depend on the language and the open tray as well as on the script. Rows made for
    // another tray are not comparable, so they are neither checked nor counted.
    if (rows.valid && rows.urdu == app.is_urdu() && rows.tray == app.tag_tray) {
      ++rows_followed;
      const RailRows& made = rail_rows(fresh, app.is_urdu(), app.tag_tray);
      EXPECT_EQ(rows.heights, made.heights) << at_step;
      EXPECT_EQ(rows.pitches, made.pitches) << at_step;
      EXPECT_EQ(rows.tops, made.tops) << at_step;
    }
    // Kept for last because it builds a view, which makes the rows that the next step follows.
    expect_fresh(app, at_step);
    // A failed ASSERT inside expect_fresh does not end this test, so it is stopped here, at the
    // first step that differs.
    if (HasFailure()) return;
  }
  // Guards the conditional check above: were the rows seldom valid, their comparisons would pass
  // without having run.
  EXPECT_GT(rows_followed, 20u);  // most edits move no row
}

// Only the interface language changes here, not the script, so heights kept by the script's
// revision alone would stay at their old values.
TEST(RailData, HeightsFollowTheInterfaceLanguageForRowsWithoutText) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  test::install(app, test::script_of({{ElementKind::SceneHeading, ""},
                                      {ElementKind::Action, "Rain."},
                                      {ElementKind::SceneHeading, "INT. HOUSE - DAY"}}));
  (void)app.view();
  EXPECT_EQ(app.rail_heights(), (std::vector<float>{50, 50}));
  (void)app.update(Message::set_ui_language(1));
  (void)app.view();
  // The row without text takes the interface's height, 54 under Urdu, while the Latin heading
  // keeps 50.
  EXPECT_EQ(app.rail_heights(), (std::vector<float>{54, 50}));
}

TEST(RailData, AnEpisodeSwitchShowsTheOtherEpisodesScenes) {
  test::qt_app();
  auto b = test::boot_app();
  App& app = b->app;
  test::open_serial(app, b->dir.path);
  expect_fresh(app, "serial opened");
  // expect_fresh alone would also pass if both sides read the wrong episode, so the headings are
  // checked by name.
  EXPECT_EQ(kept_rail_data(app)->headings, (std::vector<std::string>{"INT. HOUSE 1 - DAY"}));
  (void)app.update(Message::go_to_episode(1));
  expect_fresh(app, "second episode");
  EXPECT_EQ(kept_rail_data(app)->headings, (std::vector<std::string>{"INT. HOUSE 2 - DAY"}));
  (void)app.update(Message::go_to_episode(0));
  expect_fresh(app, "back to the first");
  EXPECT_EQ(kept_rail_data(app)->headings, (std::vector<std::string>{"INT. HOUSE 1 - DAY"}));
}

}  // namespace
}  // namespace vorlan
