#pragma once
// The units of a horizontal caret move. The moves themselves are members of
// Editor (<vorlan_editor/editor.hpp>, src/nav.cpp): they read the typeset
// Document and never change the script.
#include <cstdint>
#include <ostream>

namespace vorlan_editor::nav {

// Stored as given by the key handling: Grapheme for the arrows, Word with
// Ctrl; LineEdge comes from Home and End.
enum class MoveUnit : std::uint8_t { Grapheme = 0, Word = 1, LineEdge = 2 };

std::ostream& operator<<(std::ostream& out, MoveUnit unit);

}  // namespace vorlan_editor::nav
