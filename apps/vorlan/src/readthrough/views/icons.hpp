#pragma once
// The read-through's line icons: 20 × 20, stroked 1.5 wide, tinted by the caller.
#include <toolkit/svg.hpp>

namespace vorlan::readthrough::icons {

const toolkit::SvgSource& speaker();  // a loudspeaker with two sound waves
const toolkit::SvgSource& play();
const toolkit::SvgSource& pause();
const toolkit::SvgSource& skip_back();
const toolkit::SvgSource& skip_forward();
const toolkit::SvgSource& chevron_down();
const toolkit::SvgSource& external();  // a box with an arrow leaving it

}  // namespace vorlan::readthrough::icons
