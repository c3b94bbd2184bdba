#pragma once
// The automation mode's tour and its screenshots.
#include <string>

#include "app.hpp"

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

}  // namespace vorlan::qa
