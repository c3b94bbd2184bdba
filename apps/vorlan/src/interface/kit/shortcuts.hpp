#pragma once
// Shortcut labels: written with the glyphs ⌘ (Ctrl), ⌥ (Alt) and ⇧ (Shift), shown in words.
#include <string>
#include <string_view>

namespace vorlan::shortcuts {

// Each run of the glyphs becomes its keys in words, always in the order Ctrl, Alt, Shift, each
// followed by a space: "⌥⌘L" and "Ctrl ⌥L" read "Ctrl Alt L", "⌥⇧⌘J" "Ctrl Alt Shift J". Every
// other character is copied, and a key already written out is not written twice.
std::string keys(std::string_view label);

}  // namespace vorlan::shortcuts
