#pragma once
// The screenplay geometry of each element kind, in a full-width column or in
// one of the two columns of dual dialogue. Part of the typeset module.
//
// Positions are fixed points (72 to the inch) measured from the left edge of
// a left-to-right page; they do not follow the paper. A right-to-left block
// is mirrored by the caller: x' = page width - x - width.
#include <vorlan_core/element.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstdint>

namespace vorlan_layout::typeset {

// Where a block stands: in one of the columns of a dual pair, or across the page.
enum class Side : std::uint8_t { Left = 0, Right = 1, Full = 2 };

struct BlockStyle {
  float x = 0;             // points, left edge on a left-to-right page
  float width = 0;         // points
  float space_before = 0;  // in text lines
  Alignment align = Alignment::Start;
  friend bool operator==(const BlockStyle&, const BlockStyle&) = default;
};

BlockStyle block_style(vorlan_core::element::ElementKind kind, Side side);

// Whether a kind is shown in capitals.
bool is_upper_kind(vorlan_core::element::ElementKind kind);

}  // namespace vorlan_layout::typeset
