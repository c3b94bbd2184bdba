#pragma once
// The icon's word mark: one outline of the application's Urdu name as SVG
// path data, in font units, baseline at y = 0, y growing downwards.
#include <string_view>

namespace vorlan_render::detail {

extern const std::string_view kWordMark;

}  // namespace vorlan_render::detail
