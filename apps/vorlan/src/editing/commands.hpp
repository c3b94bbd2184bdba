#pragma once
// The editing commands carried out from the dispatcher: element kinds, emphasis, dual dialogue,
// breaks, scene moves and omission, undo and redo, renaming a character, revision marking, locks,
// pasting, and the keyword vocabulary.
#include <cstdint>
#include <optional>
#include <string>

#include <vorlan_core/emphasis.hpp>

#include "app/app.hpp"

namespace vorlan::editing {

Task toggle_dual(App& app);
Task move_scene(App& app, bool down);
Task set_element(App& app, std::uint8_t kind);
Task toggle_emphasis(App& app, vorlan_core::emphasis::Emphasis emphasis);
Task insert_break(App& app);
Task undo(App& app, bool redo);
Task start_rename(App& app, std::string name);
void rename_input(App& app, std::string text);
Task rename_character(App& app);
Task set_mark_changes(App& app, bool on);
Task start_revision(App& app);
Task lock_scene_numbers(App& app, bool lock);
Task lock_pages(App& app, bool lock);
Task clear_revision_marks(App& app);
Task omit_scene(App& app, std::size_t scene);
Task pasted(App& app, std::optional<std::string> text);
Task open_keywords(App& app);
Task set_keyword(App& app, KeywordWord word);
Task reset_keywords(App& app);

}  // namespace vorlan::editing
