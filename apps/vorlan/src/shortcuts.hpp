#pragma once
// Shortcut labels: written with the glyphs ⌘ (Ctrl), ⌥ (Alt) and ⇧ (Shift), shown in words.
#include <string>
#include <string_view>

namespace vorlan::shortcuts {

// Every "⌘" becomes "Ctrl ", then every "⌥" "Alt ", then every "⇧" "Shift ": "⌥⌘L" reads
// "Alt Ctrl L". Every other character is copied.
std::string keys(std::string_view label);

}  // namespace vorlan::shortcuts
