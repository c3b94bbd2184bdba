#pragma once
// The kit's own icons: SVG drawings on a 20 × 20 view box, stroked 1.5 wide
// with round caps and joins and no fill, tinted by `ui::icon`.
#include <toolkit/svg.hpp>

namespace vorlan::kit::icons {

const toolkit::SvgSource& chevron_right();
const toolkit::SvgSource& chevron_left();
const toolkit::SvgSource& cross();
// Pointing to the reading end: right for a left-to-right interface.
const toolkit::SvgSource& chevron_to_end(bool rtl);
// Pointing to the reading start.
const toolkit::SvgSource& chevron_to_start(bool rtl);

}  // namespace vorlan::kit::icons
