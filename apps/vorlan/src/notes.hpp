#pragma once
// Scene notes: the popover of a scene heading's note.
#include <optional>

#include "app.hpp"

namespace vorlan::notes {

// The nearest scene heading at or before the caret's block; none above the first heading.
std::optional<std::size_t> current_heading(const App& app);
// The story day a new day at this heading takes: one after the day in effect at the scene
// before it (saturating), or 1 at the first scene, after a scene without a day, or off a heading.
std::uint16_t next_story_day(const App& app, std::size_t block);
// Closes the overlays, then opens the note of the heading at that block, when it is one.
Task open_note(App& app, std::size_t block);

}  // namespace vorlan::notes
