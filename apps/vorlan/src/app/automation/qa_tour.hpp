#pragma once
// The automation mode's tour and its screenshots.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace vorlan::qa {

// One tour tick: the pending screenshot, or the next step's messages through App::update, or
// the end of the run.
Task qa_tick(App& app);
// Writes the captured window as <dir>/<name>.png; failures go to standard error.
Task qa_save(App& app, Screenshot shot);
// Typing one character on the page: the character key, no modifier, the character as text.
Message typed(std::string character);
// The messages of one step of the tour, in order; empty for the steps that send nothing.
std::vector<Message> step_messages(App& app, std::uint64_t step);
// The screenshot a step names, if any.
std::optional<std::string> step_shot(std::uint64_t step);

// The window sizes of the tour's screenshots, the same on every platform: the window it starts
// with, and the one focus mode is photographed at. The tour sets focus mode's size itself, after
// asking for full screen, because full screen is the window manager's to grant (a virtual X
// server without one grants none) and the screen's size is the platform's.
inline constexpr toolkit::Size kTourWindow{1360, 880};
inline constexpr toolkit::Size kFocusWindow{1200, 760};
// The size a step gives the window, if it changes it.
std::optional<toolkit::Size> step_window_size(std::uint64_t step);

// What must be true when a screenshot is taken, and whether it is.
struct ShotState {
  std::string what;
  bool held = false;
};
// For a name step_shot gives; any other name never holds.
ShotState shot_state(const App& app, std::string_view name);
// Beside the screenshots: one line each, "name<TAB>what was checked<TAB>held" (or "failed").
inline constexpr std::string_view kStatesFile = "states.txt";

// The layout check over each screenshot's window, as the screen tests run it: one line a
// screenshot, "name<TAB>checked", then one "name<TAB>fault" line for each fault it found.
inline constexpr std::string_view kLayoutFile = "layout.txt";
std::vector<std::string> layout_faults(const App& app);

}  // namespace vorlan::qa
