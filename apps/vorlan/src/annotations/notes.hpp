#pragma once
// Scene notes, character profiles and story days: opening their popovers and keeping what is
// typed there in the script as it is typed.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"

namespace vorlan::notes {

// The nearest scene heading at or before the caret's block; none above the first heading.
std::optional<std::size_t> current_heading(const App& app);
// The story day a new day at this heading takes: one after the day in effect at the scene
// before it (saturating), or 1 at the first scene, after a scene without a day, or off a heading.
std::uint16_t next_story_day(const App& app, std::size_t block);
// Closes the overlays, then opens the note of the heading at that block, when it is one.
Task open_note(App& app, std::size_t block);
// The action on the note area; an edit stores the text, trailing line feeds removed, as the note.
Task edit_note(App& app, const TextAction& action);
// Story days are marked on scene headings only.
Task set_story_day(App& app, std::size_t block, std::optional<std::uint16_t> day);

// Closes the overlays and opens the profile of the character the name belongs to.
Task open_profile(App& app, std::string name);
// The action on the profile area; an edit stores the text as the character's profile.
Task edit_profile(App& app, const TextAction& action);
// Opens the shown profile again, after its other names changed.
Task reload_profile(App& app);
Task link_name(App& app, const std::string& character, const std::string& other);
Task unlink_name(App& app, const std::string& character, const std::string& other);

}  // namespace vorlan::notes
