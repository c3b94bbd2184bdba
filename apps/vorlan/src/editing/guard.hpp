#pragma once
// The unsaved-changes guard: actions that would discard the open script ask first.
#include <filesystem>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "editing/pending.hpp"

namespace vorlan::editing {

// Carries the action out at once when nothing is unsaved; otherwise asks "Save changes to …?"
// and the answer comes back as Message::UnsavedChoice.
Task guard_unsaved(App& app, Pending pending);
// Carries the action out.
Task proceed(App& app, Pending pending);
// An automatic copy's result; then the question that waited for it, if one did.
Task on_autosaved(App& app, const AutosaveResult& result);
// The writer's answer to the question.
Task on_unsaved(App& app, UnsavedChoice choice);
// The question in the interface language: the title names the document.
toolkit::Question unsaved_question(const App& app);
// Where the document is saved without asking: its own path when its format is written in place
// (.vorlan, Fountain, Final Draft; only .vorlan for a serial of several episodes).
std::optional<std::filesystem::path> save_path(const App& app);

}  // namespace vorlan::editing
