#pragma once
// The unsaved-changes guard: actions that would discard the open script ask first.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The question in the interface language: the title names the document.
toolkit::Question unsaved_question(const App& app);
// Where the document is saved without asking: its own path when its format is written in place
// (.vorlan, Fountain, Final Draft; only .vorlan for a serial of several episodes).
std::optional<std::filesystem::path> save_path(const App& app);

// A failed installation: logged, and a notice that stays, offering the release's download page
// when a release is known.
void update_failed(App& app, std::string_view error);
// Whether the address is an https address the desktop may be asked to open.
bool is_https_address(std::string_view url);
// The desktop opener's argument vector for a download page; none unless it is https.
std::optional<std::vector<std::string>> download_opener(std::string_view url);
// Opens the download page in the desktop's browser (an argument vector, never a shell line).
Task open_download(std::string url);

}  // namespace vorlan::editing
