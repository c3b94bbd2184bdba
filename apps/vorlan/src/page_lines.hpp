#pragma once
// What each eighth of a laid-out page shows, as line identities: two layouts whose band lists
// agree draw that band the same, so only bands whose lists differ are rendered again.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <vorlan_layout/document.hpp>

#include "page_slot.hpp"

namespace vorlan {

// One line of a placed row: the shaped paragraph object itself (the typesetter hands the same
// object out again for an unchanged paragraph), the line's number in it and the row's place.
struct LineRef {
  std::shared_ptr<const vorlan_layout::typeset::Shaped> shaped;
  std::uint64_t line = 0;
  float x = 0;
  float y = 0;
  friend bool operator==(const LineRef& a, const LineRef& b) {
    return a.shaped == b.shaped && a.line == b.line &&
           std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y);
  }
};

using PageBands = std::array<std::vector<LineRef>, kPageBands>;

// How far each band reaches beyond its eighth of the page, above and below, in points.
inline constexpr float kBandOverlap = 28;

// For every page, the lines of its rows that meet each widened band, in row then line order.
std::vector<PageBands> page_line_spans(const vorlan_layout::typeset::Document& document);

// Marks dirty every band of `slots` whose list in `now` differs from `before` (a page that did
// not exist before counts as changed). Flags already set stay set.
void mark_changed_bands(const std::vector<PageBands>& before, const std::vector<PageBands>& now,
                        std::vector<PageSlot>& slots);

}  // namespace vorlan
