#pragma once
// The command bar's arms: opening and closing it, the typed query, the highlighted row and
// running the chosen row's command.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace vorlan::commands {

// The scene heading at or before the caret's block; none above the first heading.
std::optional<std::size_t> current_heading(const App& app);
// The ordinal of the scene holding the caret, counted over scene headings from 0.
std::optional<std::size_t> current_scene(const App& app);

// Closes the bar when it is open; otherwise opens it empty and focuses its field.
Task open(App& app);
Task input(App& app, std::string query);
// Moves the highlight by `step` rows, wrapping at both ends, and scrolls the list to it.
Task move(App& app, std::int32_t step);

// The list draws at most this many rows, from CommandBar::first on. Each row, and each section
// heading, is kRowHeight high, kRowGap apart, inside kListPadding.
inline constexpr std::size_t kShownRows = 60;
inline constexpr float kRowHeight = 40;
inline constexpr float kRowGap = 2;
inline constexpr float kListPadding = 8;

// The section heading set above a drawn row: a blank query lists scenes, then actions.
enum class Heading : std::uint8_t { None, Scenes, Actions };
// For each row the list draws, from `first` to at most kShownRows on, the heading above it.
std::vector<Heading> headings(const Filtered& f, std::string_view query, std::size_t first);
// Runs the given row, else the highlighted one: the bar closes, the page takes the keys back,
// and the row's message is handled at once.
Task run(App& app, std::optional<std::size_t> row);
// Closes every overlay; the page takes the keys back when the bar was open.
Task close_overlays(App& app);

}  // namespace vorlan::commands

namespace vorlan::menu {

// Carries out a menu item: a command code as the command bar runs it, the other items as the
// messages of their buttons and keys. An item that gives no message gives an empty task.
Task menu_action(App& app, Action action);

}  // namespace vorlan::menu
