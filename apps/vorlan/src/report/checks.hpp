#pragma once
// The findings of the script checks as the Checks popover lists them.
#include <vorlan_core/checks.hpp>
#include <vorlan_core/script.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlan::view {

// The block indices of the scene headings, in script order.
std::vector<std::uint64_t> scene_heading_indices(const vorlan_core::script::Script& script);

struct PlacedFinding {
  std::optional<std::size_t> scene;  // position among the headings; none before the first
  vorlan_core::checks::Finding finding;
};

// Findings before the first heading first, then by scene and block; findings on one block keep
// the order the checks gave them.
std::vector<PlacedFinding> place_findings(std::vector<vorlan_core::checks::Finding> findings,
                                          const std::vector<std::uint64_t>& headings);

}  // namespace vorlan::view
