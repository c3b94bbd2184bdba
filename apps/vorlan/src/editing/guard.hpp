#pragma once
// The unsaved-changes guard: actions that would discard the open script ask first.
#include "app.hpp"
#include "editing/pending.hpp"

namespace vorlan::editing {

// Carries the action out at once when nothing is unsaved; otherwise asks "Save changes to …?"
// and the answer comes back as Message::UnsavedChoice.
Task guard_unsaved(App& app, Pending pending);
// Carries the action out.
Task proceed(App& app, Pending pending);
// The writer's answer to the question.
Task on_unsaved(App& app, UnsavedChoice choice);

}  // namespace vorlan::editing
