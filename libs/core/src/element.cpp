/*
 * Gives each ElementKind its own name as text, for use in streams. The switch has no default, so
 * compilers that warn about unhandled enumerators can report a newly added kind; a value outside
 * the list yields "ElementKind?".
 */
#include <vorlan_core/element.hpp>

namespace vorlan_core::element {

std::string_view name(ElementKind kind) {
  switch (kind) {
    case ElementKind::SceneHeading:
      return "SceneHeading";
    case ElementKind::Action:
      return "Action";
    case ElementKind::Character:
      return "Character";
    case ElementKind::Parenthetical:
      return "Parenthetical";
    case ElementKind::Dialogue:
      return "Dialogue";
    case ElementKind::Transition:
      return "Transition";
    case ElementKind::Shot:
      return "Shot";
    case ElementKind::Centered:
      return "Centered";
    case ElementKind::Lyric:
      return "Lyric";
  }
  return "ElementKind?";
}

std::ostream& operator<<(std::ostream& out, ElementKind kind) {
  return out << name(kind);
}

}  // namespace vorlan_core::element
