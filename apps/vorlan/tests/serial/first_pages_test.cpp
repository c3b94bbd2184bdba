// Episodes shown by their first pages before they are laid out whole: a long serial opened, a far
// episode visited cold, and the idle slices that make the rest and lay episodes out ahead, each
// by a budget of work.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <toolkit/event.hpp>
#include <vorlan_store/serial.hpp>

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "editing/keyboard.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "rail/rail_parts.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/first_pages.hpp"
#include "serial_support.hpp"

namespace vorlan {
namespace {

using K = vorlan_core::element::ElementKind;

// Episode k of some 30 pages (100 scenes): scenes of a heading, an action and two speeches.
vorlan_core::script::Script long_episode(int k, int scenes = 100) {
  auto script = test::episode_script(k);
  script.blocks.clear();
  for (int scene = 0; scene < scenes; ++scene) {
    const std::string n = std::to_string(k) + "." + std::to_string(scene);
    script.blocks.push_back(vorlan_core::script::Block::make(K::SceneHeading, "INT. ROOM " + n));
    script.blocks.push_back(vorlan_core::script::Block::make(
        K::Action, "The rain keeps on over the town in scene " + n + ", and nobody sleeps."));
    for (const char* who : {"MAYA", "SAMI"}) {
      script.blocks.push_back(vorlan_core::script::Block::make(K::Character, who));
      script.blocks.push_back(
          vorlan_core::script::Block::make(K::Dialogue, "We wait here until " + n + " is over."));
    }
  }
  return script;
}

// A serial of `count` long episodes, the first open (of `open_scenes` scenes), opened through
// update.
void open_long_serial(App& app, const std::filesystem::path& folder, int count,
                      int open_scenes = 100) {
  vorlan_store::Serial serial;
  for (int k = 2; k <= count; ++k)
    serial.after.push_back(
        vorlan_store::StoredEpisode::make(k - 1, *vorlan_store::episode_bytes(long_episode(k))));
  serial.open_id = 0;
  serial.next_id = count;
  const auto file = folder / "Long.vorlan";
  ASSERT_TRUE(vorlan_store::save_serial(file, long_episode(1, open_scenes), &serial).has_value());
  (void)app.update(Message::opened(file));
  ASSERT_TRUE(app.serial);
}

// What a page draws, paragraph by paragraph: a first layout and the whole one index the page
// furniture's paragraphs differently.
using Drawn = std::vector<std::tuple<vorlan_layout::typeset::RowKind, std::string, float, float>>;
Drawn drawn(const vorlan_layout::typeset::Document& document, std::size_t page) {
  Drawn out;
  for (const auto& row : document.pages.at(page).rows)
    out.emplace_back(row.kind, document.shaped.at(row.shaped)->text, row.x, row.y);
  return out;
}

// The threads a task starts, run here in order, each answer handed to update.
void run_threads(App& app, Task task) {
  std::deque<Task> waiting{std::move(task)};
  while (!waiting.empty()) {
    const Task next = std::move(waiting.front());
    waiting.pop_front();
    if (const auto* batch = next.get<Task::Batch>())
      for (const auto& inner : batch->tasks) waiting.push_back(inner);
    if (const auto* thread = next.get<Task::Thread>())
      waiting.push_back(app.update((*thread->work)()));
  }
}

// Idle ticks as the subscription asks for them, until the open episode is laid out whole.
std::size_t ticks_until_whole(App& app) {
  std::size_t ticks = 0;
  for (; serial::rest_under_way(app) && ticks < 1000; ++ticks)
    run_threads(app, app.update(Message::lay_out_ahead(app.document_count)));
  return ticks;
}

// Idle ticks until the paragraphs dropped meanwhile (the first pages') are freed.
void ticks_until_freed(App& app) {
  for (std::size_t ticks = 0; !app.serial->unwanted.empty() && ticks < 1000; ++ticks)
    (void)app.update(Message::lay_out_ahead(app.document_count));
}

// The open episode's pages beside a cold layout of the whole of it.
void expect_first_pages_of_whole(const App& app, std::size_t pages) {
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  ASSERT_GT(cold->app.document.pages.size(), pages + 4);
  ASSERT_GE(app.document.pages.size(), pages);
  EXPECT_LT(app.document.pages.size(), cold->app.document.pages.size()) << "only the first pages";
  for (std::size_t page = 0; page < pages; ++page)
    EXPECT_EQ(drawn(app.document, page), drawn(cold->app.document, page)) << page;
}

void expect_whole(const App& app) {
  auto cold = test::boot_app();
  test::install(cold->app, app.editor.script);
  ASSERT_EQ(app.document.pages.size(), cold->app.document.pages.size());
  for (std::size_t page = 0; page < app.document.pages.size(); ++page)
    ASSERT_EQ(app.document.pages[page], cold->app.document.pages[page]) << page;
  EXPECT_EQ(app.document.first_pages, cold->app.document.first_pages);
}

TEST(FirstPages, ASerialOpensAtItsFirstPagesAndTheRestFollowsWhileIdle) {
  auto b = test::boot_app();
  App& app = b->app;
  open_long_serial(app, b->dir.path, 3);
  ASSERT_TRUE(serial::rest_under_way(app));
  expect_first_pages_of_whole(app, 4);
  // The rest goes on in slices whatever the writer does meanwhile, then takes their place.
  EXPECT_GT(ticks_until_whole(app), 2u);
  EXPECT_FALSE(serial::rest_under_way(app));
  expect_whole(app);
}

TEST(FirstPages, WhatReadsMoreThanThePagesInViewHasTheRestMadeFirst) {
  auto b = test::boot_app();
  App& app = b->app;
  open_long_serial(app, b->dir.path, 2);
  ASSERT_TRUE(serial::rest_under_way(app));
  // A tick that scrolls or blinks draws only, as does the desktop's answer to the start's
  // question of light or dark (which may come before the first frame): the first pages stay.
  (void)app.update(Message::caret_blink());
  (void)app.update(Message::system_theme(1));
  EXPECT_TRUE(serial::rest_under_way(app));
  // Ctrl+End reads the end of the layout: the whole of it is made before the key is handled.
  (void)app.update(test::named(toolkit::NamedKey::End, test::mods(true)));
  EXPECT_FALSE(serial::rest_under_way(app));
  EXPECT_EQ(app.editor.selection.focus.block, app.editor.script.blocks.size() - 1);
  test::type(app, "x");
  EXPECT_EQ(app.editor.script.blocks.back().text.back(), 'x');
  expect_whole(app);
}

// Keys typed within the first pages are laid out from them alone, however they change the
// blocks; the rest, made meanwhile from the script as it was, takes the edits in once made and
// is the layout of the script as it now stands.
TEST(FirstPages, KeysWithinTheFirstPagesAreAnsweredFromThem) {
  auto b = test::boot_app();
  App& app = b->app;
  open_long_serial(app, b->dir.path, 2);
  ASSERT_TRUE(serial::rest_under_way(app));
  const std::size_t blocks = app.editor.script.blocks.size();
  // One slice begins the steps on a copy of the script as it opened.
  (void)app.update(Message::lay_out_ahead(app.document_count));
  ASSERT_TRUE(app.layout_rest && app.layout_rest->steps);
  const std::uint64_t shaped = app.typesetter->shaped_count;
  // The update check's answer, coming in meanwhile, reads nothing of the script.
  (void)app.update(Message::update_checked({false, std::unexpected(std::string("offline"))}));
  EXPECT_TRUE(serial::rest_under_way(app));
  test::type(app, "x");
  EXPECT_TRUE(serial::rest_under_way(app));
  EXPECT_LE(app.typesetter->shaped_count - shaped, 2u) << "the first key shapes its block";
  // Text composed through the input method, then committed.
  (void)app.update(Message::ime_preedit("ک"));
  (void)app.update(Message::ime_commit("ک"));
  EXPECT_TRUE(serial::rest_under_way(app));
  // A press on the pages places the caret from the first pages: at the end of block 1's line.
  const auto end_of_action = app.document.caret(1, app.editor.script.blocks[1].text.size());
  ASSERT_TRUE(end_of_action);
  (void)app.update(Message::page_press(
      {{end_of_action->x + 40, (end_of_action->top + end_of_action->bottom) / 2},
       end_of_action->page}));
  (void)app.update(Message::drag_release());
  (void)app.update(Message::modifiers_changed(editing::kShift));
  (void)app.update(Message::modifiers_changed(0));
  EXPECT_TRUE(serial::rest_under_way(app));
  EXPECT_EQ(app.editor.selection.focus.block, 1u);
  const auto heading = app.document.caret(0, 1);
  ASSERT_TRUE(heading);
  (void)app.update(
      Message::page_press({{heading->x, (heading->top + heading->bottom) / 2}, heading->page}));
  ASSERT_EQ(app.editor.selection.focus.block, 0u);
  // Enter makes a block, Backspace takes one, Tab turns a kind: the cut moves with them.
  (void)app.update(test::named(toolkit::NamedKey::End));
  (void)app.update(test::named(toolkit::NamedKey::Enter));
  test::type(app, "THE DOOR SHUTS.");
  EXPECT_EQ(app.editor.script.blocks.size(), blocks + 1);
  (void)app.update(test::named(toolkit::NamedKey::ArrowDown));
  (void)app.update(test::named(toolkit::NamedKey::Home));
  (void)app.update(test::named(toolkit::NamedKey::Backspace));
  EXPECT_TRUE(serial::rest_under_way(app));
  // Some twenty keys: a block or two each, never the hundreds of blocks of the rest.
  EXPECT_LE(app.typesetter->shaped_count - shaped, 30u);
  EXPECT_LT(app.typesetter->shaped_count - shaped, blocks / 10);
  expect_first_pages_of_whole(app, 4);
  (void)ticks_until_whole(app);
  expect_whole(app);
  EXPECT_NE(app.editor.script.blocks.front().text, "INT. ROOM 1.0");
}

// While the rest is under way the rail says what the first pages know and nothing of the whole:
// no page count or running time, and the scene in view one the pages reach.
TEST(FirstPages, TheRailSaysOnlyWhatTheFirstPagesKnow) {
  auto b = test::boot_app();
  App& app = b->app;
  open_long_serial(app, b->dir.path, 2);
  ASSERT_TRUE(serial::rest_under_way(app));
  const auto& s = i18n::strings_for(app.ui_language);
  const std::string line = view::progress_line(app);
  EXPECT_NE(line.find(std::string(s.page_of_prefix) + i18n::number(app.ui_language, 1)),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find(s.page_of_middle), std::string::npos) << line;
  EXPECT_EQ(line.find(s.runtime_prefix), std::string::npos) << line;
  // Scrolled two pages down, the caret out of view: the scene there, not the last one.
  const auto placed =
      std::size_t(std::ranges::count_if(app.scene_tops, [](float t) { return t > 0; }));
  ASSERT_GT(placed, 2u);
  ASSERT_LT(placed, app.scene_tops.size());
  app.scroll_y = 2 * app.page_pitch();
  const auto active = app.active_scene();
  ASSERT_TRUE(active);
  EXPECT_GT(*active, 0u);
  EXPECT_LT(*active, placed);
  (void)ticks_until_whole(app);
  EXPECT_NE(view::progress_line(app).find(s.page_of_middle), std::string::npos);
}

TEST(FirstPages, AFarVisitShowsItsFirstPagesBeforeItIsLaidOut) {
  auto b = test::boot_app();
  App& app = b->app;
  open_long_serial(app, b->dir.path, 4);
  (void)app.update(Message::go_to_episode(3));
  ASSERT_EQ(app.serial->open_position(), 3u);
  ASSERT_TRUE(serial::rest_under_way(app));
  expect_first_pages_of_whole(app, 4);
  // Left before it is whole, it keeps no layout: a visit back shows its first pages again.
  (void)app.update(Message::go_to_episode(0));
  EXPECT_FALSE(app.serial->layouts.contains(3));
  (void)ticks_until_whole(app);
  expect_whole(app);
  (void)app.update(Message::go_to_episode(3));
  EXPECT_TRUE(serial::rest_under_way(app));
  (void)ticks_until_whole(app);
  expect_whole(app);
}

// A slice does at most its budget of work, whatever the clock says: the image of the episode to
// lay out is decoded on a thread, never in a slice, and the steps, the taking and the laying
// aside of the layout each come a budget at a time until it is kept.
TEST(FirstPages, ASliceStopsAtItsBudgetOfWork) {
  auto b = test::boot_app();
  App& app = b->app;
  open_long_serial(app, b->dir.path, 3);
  (void)ticks_until_whole(app);
  ticks_until_freed(app);
  app.clock.advance(std::chrono::seconds(5));
  auto& serial = *app.serial;
  serial.layout_budget = std::size_t(1) << 40;
  // The neighbour (episode 2) is laid out on a thread; the slices take the farthest.
  serial.elsewhere.clear();
  serial.laid_ahead.insert(1);
  Task begun = app.update(Message::lay_out_ahead(app.document_count));
  ASSERT_TRUE(serial.ahead);
  const std::int64_t id = serial.ahead->id;
  EXPECT_EQ(id, 2);
  EXPECT_FALSE(serial.ahead->steps) << "the image is decoded on a thread";
  EXPECT_EQ(serial::lay_out_ahead(app, 30), 0u) << "nothing to do until its script is in";
  run_threads(app, std::move(begun));
  ASSERT_TRUE(serial.ahead && serial.ahead->steps);
  const std::size_t blocks = serial.ahead->steps->script().blocks.size();
  std::size_t slices = 0;
  while (serial.ahead && slices < 10000) {
    const std::size_t done = serial::lay_out_ahead(app, 30);
    ASSERT_GT(done, 0u);
    ASSERT_LE(done, 30u);
    ++slices;
  }
  EXPECT_TRUE(serial.layouts.contains(id));
  EXPECT_GE(slices, blocks / 30) << "no slice laid out more than its share";
}

// The paragraphs of a layout no longer wanted are freed here a share a slice, never on a worker
// (which would only queue them for this thread to free all at its next shaping): those of the
// document a serial opens in place of, and of a layout trimmed from the budget.
TEST(FirstPages, WhatIsDroppedIsFreedAShareASlice) {
  auto b = test::boot_app();
  App& app = b->app;
  // An open episode long enough that the open of another document frees it on a worker.
  open_long_serial(app, b->dir.path, 2, 350);
  (void)ticks_until_whole(app);
  const std::size_t paragraphs = app.document.shaped.size();
  // Paragraphs that no later layout shares: the actions of its scenes 200 to 299.
  std::vector<std::weak_ptr<const vorlan_layout::typeset::Shaped>> own;
  const auto later_scene = [](const std::string& text) {
    for (int scene = 200; scene < 300; ++scene)
      if (text.find("in scene 1." + std::to_string(scene) + ",") != std::string::npos) return true;
    return false;
  };
  for (const auto& shaped : app.document.shaped)
    if (shaped && later_scene(shaped->text)) own.push_back(shaped);
  ASSERT_EQ(own.size(), 100u);

  // Another serial opened: it takes the paragraphs of the layout it replaces.
  const auto other = b->dir.path / "other";
  std::filesystem::create_directories(other);
  open_long_serial(app, other, 2);
  auto& serial = *app.serial;
  EXPECT_GE(serial.unwanted.size(), paragraphs);
  EXPECT_TRUE(std::ranges::none_of(own, [](const auto& p) { return p.expired(); }))
      << "held, not freed by the open";
  // A third serial opened before they are freed takes them over, unfreed.
  const auto third = b->dir.path / "third";
  std::filesystem::create_directories(third);
  open_long_serial(app, third, 2);
  EXPECT_GE(serial.unwanted.size(), paragraphs);
  EXPECT_TRUE(std::ranges::none_of(own, [](const auto& p) { return p.expired(); }))
      << "carried over, not freed by the next open";
  (void)ticks_until_whole(app);
  ASSERT_FALSE(serial.unwanted.empty());
  EXPECT_TRUE(serial::lays_out_ahead(app)) << "the idle ticks run while some are held";
  std::size_t slices = 0;
  while (!serial.unwanted.empty() && slices < 1000) {
    const std::size_t before = serial.unwanted.size();
    (void)app.update(Message::lay_out_ahead(app.document_count));
    ASSERT_LE(before - serial.unwanted.size(), serial::kFreedPerSlice);
    ++slices;
  }
  EXPECT_TRUE(serial.unwanted.empty());
  EXPECT_GE(slices, paragraphs / serial::kFreedPerSlice);
  EXPECT_TRUE(std::ranges::all_of(own, [](const auto& p) { return p.expired(); }));

  // A layout trimmed from the budget is dropped the same way.
  serial::KeptEpisodeLayout kept{app.document, app.typesetter->kept};
  kept.bytes = serial::layout_bytes(kept.document, kept.kept);
  serial.layouts.emplace(7, std::move(kept));
  serial.layout_budget = 0;
  serial::trim_layouts(serial);
  EXPECT_TRUE(serial.layouts.empty());
  EXPECT_GE(serial.unwanted.size(), app.document.shaped.size());
}

}  // namespace
}  // namespace vorlan
