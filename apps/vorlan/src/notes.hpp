#pragma once
// Scene notes: the popover of a scene heading's note.
#include <optional>

#include "app.hpp"

namespace vorlan::notes {

// The nearest scene heading at or before the caret's block; none above the first heading.
std::optional<std::size_t> current_heading(const App& app);
// Closes the overlays, then opens the note of the heading at that block, when it is one.
Task open_note(App& app, std::size_t block);

}  // namespace vorlan::notes
