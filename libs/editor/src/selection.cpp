/*
 * Prints positions and selections as readable text; a selection writes its anchor and focus
 * through the position operator, as in "(2, 5)".
 */
#include <vorlan_editor/selection.hpp>

namespace vorlan_editor {

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << "(" << position.block << ", " << position.offset << ")";
}

std::ostream& operator<<(std::ostream& out, const Selection& selection) {
  return out << "Selection { anchor: " << selection.anchor << ", focus: " << selection.focus
             << " }";
}

}  // namespace vorlan_editor
