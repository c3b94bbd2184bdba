#pragma once
// The line drawings of the rail: its row tools and marks, the character actions, the progress
// block and the episode switcher.
#include <toolkit/element.hpp>

namespace vorlan::view::rail_icons {

const toolkit::SvgSource& speaker();
const toolkit::SvgSource& bookmark();
const toolkit::SvgSource& note();
const toolkit::SvgSource& person();
const toolkit::SvgSource& pencil();
const toolkit::SvgSource& bar_chart();
const toolkit::SvgSource& flame();
const toolkit::SvgSource& stack();
const toolkit::SvgSource& chevron_left();
const toolkit::SvgSource& chevron_right();

}  // namespace vorlan::view::rail_icons
