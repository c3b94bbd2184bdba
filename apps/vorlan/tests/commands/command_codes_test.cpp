// Command codes into messages: every operation gives the message of the table, payloads wider
// than a byte survive whole, and a code run from the command bar does what the same message
// sent by its button does.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/app_support.hpp"
#include "commands/command_bar.hpp"

namespace vorlan {
namespace {

using commands::Code;
using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using Tag = Message::Tag;

// The non-template overloads below win over this template for their own types; whatever is left
// compares with ==. A payload type with neither == nor an overload still builds but counts as
// unequal, even to itself, so its rows fail until it gets an overload. Keep the overloads above
// same_message, which finds them by ordinary lookup.
template <class T>
bool same(const T& a, const T& b) {
  if constexpr (requires { a == b; })
    return a == b;
  else
    return false;
}
// Text-area edits are never what a command sends.
bool same(const TextAction&, const TextAction&) {
  return false;
}
bool same(const StoryDay& a, const StoryDay& b) {
  return a.scene == b.scene && a.day == b.day;
}
bool same(const SceneColour& a, const SceneColour& b) {
  return a.scene == b.scene && a.colour == b.colour;
}
bool same(const Bookmark& a, const Bookmark& b) {
  return a.heading == b.heading && a.on == b.on;
}

// The tag is compared as well as the payload because different messages can carry equal payloads,
// as open and toggle_export carry none. Comparing the variant index first means both sides hold
// the same alternative by the time the payloads are visited.
bool same_message(const Message& a, const Message& b) {
  if (a.tag != b.tag || a.payload.index() != b.payload.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // std::get would throw std::bad_variant_access if b held another type; the index check
        // above rules that out.
        return same(x, std::get<T>(b.payload));
      },
      a.payload);
}

struct Row {
  Code code;
  Message expected;
};

// A script of three scenes with the caret in the second; scene 2 has no story day yet while
// scene 1 has day 4.
Script three_scenes() {
  // The caret is not part of the script, so each caller sets it. Headings are blocks 0, 2 and 4,
  // which puts block 3, "Wind.", in the second scene.
  Script s;
  s.blocks = {Block::make(ElementKind::SceneHeading, "INT. HOUSE - DAY"),
              Block::make(ElementKind::Action, "Rain."),
              Block::make(ElementKind::SceneHeading, "EXT. STREET - NIGHT"),
              Block::make(ElementKind::Action, "Wind."),
              Block::make(ElementKind::SceneHeading, "INT. CAR - NIGHT")};
  s.blocks[0].story_day = 4;
  return s;
}

// Row n must hold op n, and the expected payloads assume the caret in block 3 and two recent
// files. Story day, colour and bookmark name their scene by the block index of its heading, hence
// 2, while omit_scene counts scenes from 0, hence 1. The 300s do not fit in a byte and the -1s
// need a sign, so a narrowed payload shows up as a mismatch.
std::vector<Row> table() {
  using M = Message;
  const vorlan_core::emphasis::Emphasis italic{false, true, false};
  return {
      {Code::of(0), M::open()},
      {Code::of(1), M::toggle_export()},
      {Code::of(2), M::toggle_rail()},
      {Code::of(3), M::zoom_by(1.1f)},
      {Code::of(4), M::zoom_by(float(1.0 / 1.1))},
      {Code::of(5), M::zoom_reset()},
      {Code::of(6), M::fit_width()},
      {Code::byte(7, 1), M::set_ui_language(1)},
      {Code::byte(8, 1), M::set_paper(1)},
      {Code::byte(9, 1), M::set_scene_numbers(true)},
      {Code::byte(10, 1), M::set_episode_header(true)},
      {Code::byte(11, 1), M::set_scene_per_page(true)},
      {Code::of(12), M::insert_break()},
      {Code::of(13), M::toggle_ai_settings()},
      {Code::byte(14, 6), M::ai_run(6)},
      {Code::byte(15, 1), M::set_numerals(1)},
      {Code::byte(16, 1), M::set_urdu_face(1)},
      {Code::byte(17, 1), M::set_urdu_format(1)},
      {Code::byte(18, 2), M::set_script_language(2)},
      {Code::of(19), M::show_new_script()},
      {Code::of(20), M::save()},
      {Code::of(21), M::undo()},
      {Code::of(22), M::redo()},
      {Code::byte(23, 4), M::set_element(4)},
      {Code::emphasis(false, true, false), M::toggle_emphasis(italic)},
      {Code::byte(25, 3), M::export_as(3)},
      {Code::byte(26, 1), M::open_find(true)},
      {Code::of(27), M::toggle_urdu_keyboard()},
      {Code::of(28), M::toggle_versions()},
      {Code::of(29), M::save_version()},
      {Code::of(30), M::toggle_focus()},
      {Code::byte(31, 1), M::set_mark_changes(true)},
      {Code::of(32), M::start_revision()},
      {Code::byte(33, 1), M::lock_scene_numbers(true)},
      {Code::byte(34, 1), M::lock_pages(true)},
      {Code::of(35), M::clear_revision_marks()},
      {Code::of(36), M::toggle_board()},
      {Code::of(37), M::toggle_report()},
      {Code::of(38), M::toggle_home()},
      {Code::of(39), M::toggle_checks()},
      {Code::of(40), M::read_aloud()},
      {Code::byte(41, 1), M::set_story_day({2, 5})},  // the day after scene 1's day 4
      {Code::of(42), M::open_preferences()},
      {Code::of(43), M::toggle_about()},
      {Code::of(44), M::show_about()},
      {Code::of(45), M::print()},
      {Code::sprint(true, 25), M::start_sprint(25)},
      {Code::of(47), M::open_scene_note(std::nullopt)},
      {Code::of(48), M::add_comment()},
      {Code::of(49), M::open_comments(std::nullopt)},
      {Code::of(50), M::new_episode()},
      {Code::value(51, 300), M::go_to_episode(300)},
      {Code::value(52, -1), M::step_episode(-1)},
      {Code::of(53), M::cut_episode()},
      {Code::value(54, 1), M::move_episode(1)},
      {Code::of(55), M::add_alternate()},
      {Code::of(56), M::open_alternates(std::nullopt)},
      {Code::of(57), M::toggle_shortcuts()},
      {Code::of(58), M::toggle_dual()},
      {Code::byte(59, 5), M::set_scene_colour({2, 5})},
      {Code::byte(60, 1), M::set_bookmark({2, true})},
      {Code::value(61, -1), M::step_bookmark(-1)},
      {Code::page(300), M::go_to_page(300)},
      {Code::of(63), M::toggle_typewriter()},
      {Code::byte(64, 3), M::set_appearance(3)},
      {Code::of(65), M::edit_title_page()},
      {Code::of(66), M::open_keywords()},
      {Code::byte(67, 1), M::move_scene(1)},
      {Code::of(68), M::omit_scene(1)},  // the caret's scene, counted from 0
      {Code::value(69, 1), M::open_recent("/tmp/b/Second.fdx")},
      {Code::value(70, 300), M::go_to_scene(300)},
      {Code::of(71), M::open_tutorial()},
  };
}

TEST(CommandCodes, EveryOperationGivesItsMessage) {
  auto b = test::boot_app();
  App& app = b->app;
  app.editor = vorlan_editor::Editor(three_scenes());
  // Block 3 lies under the heading at block 2. The rows for story day, colour, bookmark and
  // omitting a scene depend on this caret.
  app.editor.set_selection(3, 0, 3, 0);
  // Row 69 carries index 1 and expects the path of the second file here.
  app.recents = {"/tmp/a/First.vorlan", "/tmp/b/Second.fdx"};
  const auto rows = table();
  ASSERT_EQ(rows.size(), 72u);
  for (std::size_t op = 0; op < rows.size(); ++op) {
    SCOPED_TRACE(op);
    // Ties a row's position to its op, so a row that is missing, doubled or out of order stops the
    // test here instead of comparing the wrong pair.
    ASSERT_EQ(rows[op].code.op, op);
    const auto got = app.command_message(rows[op].code);
    ASSERT_TRUE(got);
    EXPECT_TRUE(same_message(*got, rows[op].expected)) << int(got->tag);
  }
  // Ops run from 0 to 71, so 72 is the first one without a message. A new operation moves this
  // bound, the row count above and the table together.
  EXPECT_FALSE(app.command_message(Code::of(72)));
}

TEST(CommandCodes, PayloadEdges) {
  auto b = test::boot_app();
  App& app = b->app;
  app.editor = vorlan_editor::Editor(three_scenes());
  // Op 4 is the float nearest 1/1.1, not 0.9.
  const auto out = app.command_message(Code::of(4));
  ASSERT_TRUE(out);
  // Compared exactly, not within a tolerance: the division is done in double and then rounded to
  // float, about 0.90909.
  EXPECT_EQ(out->get<Tag::ZoomBy>(), float(1.0 / 1.1));
  EXPECT_NE(out->get<Tag::ZoomBy>(), 0.9f);
  // A stop is a stop whatever its minutes.
  EXPECT_EQ(app.command_message(Code::sprint(false, 40))->tag, Tag::StopSprint);
  EXPECT_EQ(app.command_message(Code::sprint(true, 40))->get<Tag::StartSprint>(), 40u);
  // At the first scene of a script without story days a new day is day 1; flag 0 clears.
  app.editor.script.blocks[0].story_day.reset();
  // Block 1 is the action under the first heading, so the message names block 0 as its scene.
  app.editor.set_selection(1, 0, 1, 0);
  const auto day = app.command_message(Code::byte(41, 1));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->get<Tag::SetStoryDay>().scene, 0u);
  EXPECT_EQ(day->get<Tag::SetStoryDay>().day, std::optional<std::uint16_t>(1));
  // Flag 0 still gives a message; it is the day inside it that is empty.
  EXPECT_FALSE(app.command_message(Code::byte(41, 0))->get<Tag::SetStoryDay>().day);
  // A recent-file index past the end gives nothing.
  app.recents = {"/tmp/one.vorlan"};
  // With one recent file, index 0 is the last valid one and 1 is already past the end.
  EXPECT_FALSE(app.command_message(Code::value(69, 1)));
  EXPECT_TRUE(app.command_message(Code::value(69, 0)));
}

// What the built arms change, as far as these commands reach.
struct Seen {
  prefs::Prefs prefs;
  vorlan_core::script::ScriptSettings settings;
  std::vector<bool> flags;
  std::optional<std::size_t> tutorial, note;
  std::uint8_t settings_tab;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// The values follow the field order of Seen. tutorial and note have the same type, so swapping
// them would still compile. The command bar counts only as open or closed, not by its query or
// selection.
Seen seen(const App& a) {
  return {a.prefs_record(),
          a.editor.script.settings,
          {a.checks_open, a.shortcuts_open, a.ai_settings_open, a.about_open, a.settings_open,
           a.new_script_open, a.focus_mode, a.rail_shown, a.command_bar.has_value(), a.export_open},
          a.tutorial,
          a.note_scene,
          a.settings_tab};
}

// Two apps start alike; one runs each command through the bar and the other gets the table's
// message directly, and their snapshots must agree after every row. State carries over from row to
// row, so a difference can also come from an earlier one.
TEST(CommandCodes, RunFromTheBarDoesWhatTheButtonDoes) {
  // Operations whose arms are built; the rest are checked as messages above.
  const std::uint8_t built[] = {2,  5,  6,  7,  8,  9,  10, 11, 13, 15, 16, 17, 18,
                                19, 27, 30, 39, 42, 43, 44, 47, 57, 63, 64, 71};
  auto by_bar = test::boot_app();
  auto by_button = test::boot_app();
  for (App* a : {&by_bar->app, &by_button->app}) {
    a->editor = vorlan_editor::Editor(three_scenes());
    a->editor.set_selection(3, 0, 3, 0);
    a->retypeset();
    // Row 64 asks for appearance 3, so starting at 2 makes that row a real change.
    a->appearance = 2;
  }
  App& bar = by_bar->app;
  App& button = by_button->app;
  // Without an equal start, a later mismatch would say nothing about the commands.
  ASSERT_EQ(seen(bar), seen(button));
  for (const Row& row : table()) {
    if (std::ranges::find(built, row.code.op) == std::end(built)) continue;
    SCOPED_TRACE(int(row.code.op));
    // Both apps close their overlays, so what one row opened does not leak into the next and both
    // meet the command in the same state.
    bar.update(Message::close_overlays());
    button.update(Message::close_overlays());
    bar.update(Message::open_command_bar());
    const commands::Filtered f = bar.filtered_commands();
    // Matches by code, payload included, and not by title, because titles change once op 7 has
    // switched the interface to Urdu.
    const auto at =
        std::ranges::find_if(f.order, [&](std::size_t i) { return f.entry(i).code == row.code; });
    ASSERT_NE(at, f.order.end()) << "the bar offers the command";
    // command_run takes the position in the filtered order, not the entry's own index. With an
    // order of 4, 0, 9 and the wanted command at entry 9, it is sent 2.
    bar.update(Message::command_run(std::size_t(at - f.order.begin())));
    button.update(row.expected);
    // The button's app never opened the bar, so running a command has to close it for the
    // snapshots to match.
    EXPECT_FALSE(bar.command_bar);
    EXPECT_EQ(seen(bar), seen(button));
  }
  // Something did change along the way.
  EXPECT_EQ(bar.ui_language, i18n::UiLang::Urdu);
  EXPECT_EQ(bar.editor.script.settings.paper, vorlan_core::script::Paper::A4);
  EXPECT_EQ(bar.appearance, 3);
}

}  // namespace
}  // namespace vorlan
