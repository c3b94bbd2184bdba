#pragma once
// Key presses on the page view: the open layers are asked in turn (right-click menu, title page,
// read-through, colour tray, command bar, find field, popovers and sheets, full-window screens,
// board, completion list) before the key acts on the script.
#include <string>
#include <string_view>

#include <toolkit/event.hpp>

#include "app/app.hpp"

namespace vorlan::editing {

// Whether a panel that takes typing has the keyboard: versions, AI settings, keywords, scene
// note, profile, comments, export, rename.
bool typing_panel(const App& app);
// Whether typed and composed text stays off the page: the command bar, a focused find field,
// any popover, sheet or panel, a full-window screen or the board.
bool text_taken_elsewhere(const App& app);
// Whether the text holds a character below U+0020 or from U+007F to U+009F.
bool has_control(std::string_view text);
// The text without such characters.
std::string without_controls(std::string_view text);
// Phonetic Urdu typing: the writer's layout choice picks the keyboard map's layer (0, the
// CRULP-style layout, uses the first layer alone; 1, InPage-style, consults the second first).
std::string phonetic(const App& app, std::string_view text);
// The layout the fields where the writer types script text take their keys through (find and
// replace, notes, comments, profiles, rename); none while the phonetic keyboard is off.
std::optional<bool> phonetic_layout(const App& app);

Task on_key(App& app, const toolkit::event::KeyPressed& press);

}  // namespace vorlan::editing
