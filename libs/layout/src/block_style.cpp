/*
 * Turns an element kind and a side into a text box in points with spacing and alignment: one
 * switch sets the full-width values, and for a dual column x, width and alignment are then
 * replaced while the spacing is kept.
 */
#include <vorlan_layout/block_style.hpp>

namespace vorlan_layout::typeset {

using vorlan_core::element::ElementKind;

BlockStyle block_style(ElementKind kind, Side side) {
  float x = 108, width = 432, space = 1;
  Alignment align = Alignment::Start;
  // Offset of the kind's box inside a dual column, in inches.
  float column_offset = 0;
  switch (kind) {
    case ElementKind::SceneHeading:
      space = 2;
      break;
    case ElementKind::Action:
    case ElementKind::Shot:
      break;
    case ElementKind::Character:
      x = 266.4f;
      width = 237.6f;
      column_offset = 0.9f;
      break;
    case ElementKind::Parenthetical:
      x = 223.2f;
      width = 172.8f;
      space = 0;
      column_offset = 0.4f;
      break;
    case ElementKind::Dialogue:
    case ElementKind::Lyric:
      x = 180;
      width = 252;
      space = 0;
      break;
    case ElementKind::Transition:
      align = Alignment::End;
      break;
    case ElementKind::Centered:
      align = Alignment::Center;
      break;
  }
  if (side == Side::Full) return {x, width, space, align};
  // Left edges of the columns in inches: 4.6 is 331.2 pt, so the default 208.8 pt width ends at
  // 540, the same right edge as full-width action (108 + 432).
  const float column = side == Side::Left ? 1.5f : 4.6f;
  switch (kind) {
    case ElementKind::Character:
      width = 144;
      break;
    case ElementKind::Parenthetical:
      width = 158.4f;
      break;
    default:
      width = 208.8f;
      break;
  }
  // A Character on the right starts at (4.6 + 0.9) * 72 = 396 pt; Transition and Centered give up
  // their own alignment here.
  return {(column + column_offset) * 72, width, space, Alignment::Start};
}

bool is_upper_kind(ElementKind kind) {
  switch (kind) {
    case ElementKind::SceneHeading:
    case ElementKind::Character:
    case ElementKind::Transition:
    case ElementKind::Shot:
      return true;
    default:
      return false;
  }
}

}  // namespace vorlan_layout::typeset
