#pragma once
// What the comments, scene notes, profiles and alternates share: the local date of today, the
// memo text areas' edits, and the jump that puts the caret at a line's start.
#include <cstddef>
#include <string>

#include "app/app.hpp"

namespace vorlan::annotations {

// Today's local date as year-month-day, from the application's clock.
std::string today(const App& app);
// Whether the action changes the text (typing, pasting, Enter, Backspace, Delete).
bool is_edit(const TextAction& action);
// The text with every trailing line feed removed; other trailing white space stays.
std::string without_trailing_breaks(std::string text);
// A fresh area holding `text` with the caret after it.
area::Content filled(std::string_view text);
// Types the pending text into its area, a line feed as Enter, and clears it.
void type_pending(App& app);
// The caret to the start of the block, scrolled into view.
Task jump_to(App& app, std::size_t block);

}  // namespace vorlan::annotations
