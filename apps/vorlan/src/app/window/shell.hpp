#pragma once
// The arms the shell carries out itself: overlays and sheets, the window and its timers, the
// rail's resize, the preferences and the script's settings.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/app.hpp"

namespace vorlan::shell {

// ---- Overlays and sheets ----
// Reads the flag, closes every overlay, then stores the flag's negation: the control of an open
// overlay closes it, and pressed while another is open switches to it.
Task close_then_toggle(App& app, bool App::*flag);
Task toggle_settings(App& app);
Task open_script_settings(App& app);
Task open_preferences(App& app);
Task open_tutorial(App& app);
Task show_new_script(App& app);
Task toggle_title_options(App& app);
Task toggle_element_menu(App& app);
Task home_hover(App& app, std::optional<std::filesystem::path> card);
Task home_menu(App& app, std::optional<std::filesystem::path> card);
Task version_name_input(App& app, std::string text);
Task open_scene_note(App& app, std::optional<std::size_t> heading);

// ---- Documents ----
// The path the save dialog chose, with an extension added when it has none.
std::filesystem::path with_save_extension(const App& app, std::filesystem::path path,
                                          const std::optional<editing::Pending>& pending = {});
Task save_for_pending(App& app, SaveForPending save);

// ---- Window and timers ----
Task window_focus(App& app, bool focused);
// Keeps the window's size; a new device pixel ratio draws the pages in view at it.
Task window_resized(App& app, const WindowSize& size);
Task caret_blink(App& app);
// A slice of idle time for the rows of the report's or the comparison's long lists not yet
// measured at the window's width; the list is scrolled by what the rows above its part in sight
// grew, so that what shows stays. While the window's size changed within kSizeSettles, none is
// measured: rows measured at a width the drag leaves at once would be measured again.
Task measure_screen_rows(App& app);
inline constexpr std::chrono::milliseconds kSizeSettles{120};
// The period of the slices' ticks: a frame's while the window keeps its size, else kSizeSettles.
std::chrono::milliseconds screen_rows_period(const App& app);
// Whether the screen shown has such rows.
bool screen_rows_pending(const App& app);
// Whether a report of the screen's scroll is the writer's doing: not when it leaves the offset
// where the application holds it, nor when it is a slice's own scroll as the scrollable reports
// it (first the offset before it, with the extent the slice grew, then the offset after).
bool moves_the_screen(const App& app, const toolkit::Viewport& reported);
// Keeps where the screen's column is scrolled to, as its scrollable reports it.
void screen_scrolled(App& app, toolkit::Viewport reported);
Task toast_tick(App& app);
Task toggle_focus(App& app);
Task toggle_typewriter(App& app);
Task fit_width(App& app);

// ---- Rail resize ----
Task toggle_rail(App& app);
Task rail_drag_start(App& app);
Task rail_drag_move(App& app, toolkit::Point point);

// ---- Preferences and script settings ----
Task set_ui_language(App& app, std::uint8_t lang);
Task set_contrast(App& app, bool on);
// Raises the change counter so the change is saved, applies it and lays the script out again.
template <class F>
Task script_setting(App& app, F apply) {
  ++app.editor.revision;
  apply(app.editor.script.settings);
  app.retypeset();
  return Task::none();
}

}  // namespace vorlan::shell
