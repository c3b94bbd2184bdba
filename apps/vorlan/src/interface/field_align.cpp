/*
 * Picks the side a text stands at from its detected direction; only a text without one goes on to
 * the digit test and then to the `urdu` flag.
 */
#include "interface/field_align.hpp"

#include <vorlan_core/lang.hpp>

#include <algorithm>

namespace vorlan::view {

field::Align text_alignment(std::string_view text, bool urdu) {
  switch (vorlan_core::lang::detect_direction(text)) {
    case vorlan_core::lang::Direction::LeftToRight:
      return field::Align::Left;
    case vorlan_core::lang::Direction::RightToLeft:
      return field::Align::Right;
    case vorlan_core::lang::Direction::None:
      break;
  }
  if (std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return field::Align::Left;
  return urdu ? field::Align::Right : field::Align::Left;
}

}  // namespace vorlan::view
