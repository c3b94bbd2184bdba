#pragma once
// The element kind of a block: what a paragraph of the script is.
#include <cstdint>
#include <ostream>
#include <string_view>

namespace vorlan_core::element {

// The numbers are stored and used as indices (print items, per-kind geometry).
enum class ElementKind : std::uint8_t {
  SceneHeading = 0,
  Action = 1,
  Character = 2,
  Parenthetical = 3,
  Dialogue = 4,
  Transition = 5,
  Shot = 6,
  Centered = 7,
  Lyric = 8,
};

inline constexpr std::size_t kElementKindCount = 9;

inline constexpr ElementKind kAllKinds[kElementKindCount] = {
    ElementKind::SceneHeading,  ElementKind::Action,   ElementKind::Character,
    ElementKind::Parenthetical, ElementKind::Dialogue, ElementKind::Transition,
    ElementKind::Shot,          ElementKind::Centered, ElementKind::Lyric,
};

constexpr std::size_t index(ElementKind kind) {
  return static_cast<std::size_t>(kind);
}

std::string_view name(ElementKind kind);
std::ostream& operator<<(std::ostream& out, ElementKind kind);

}  // namespace vorlan_core::element
