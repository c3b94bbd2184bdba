#pragma once
// Two helpers of the popovers and sheets that hold their English and Urdu texts inline.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/element.hpp>

namespace vorlan::view {

inline std::string_view pick(bool urdu, std::string_view en, std::string_view ur) {
  return urdu ? ur : en;
}

// A row whose children are given in reading order: reversed under Urdu.
inline toolkit::Element reading_row(bool urdu, std::vector<toolkit::Element> children,
                                    toolkit::RowProps props = {}) {
  if (urdu) std::ranges::reverse(children);
  return toolkit::row(std::move(children), props);
}

}  // namespace vorlan::view
