#pragma once
// The window's own line icons: 20 × 20, stroked, tinted by the caller.
#include <toolkit/svg.hpp>

namespace vorlan::view::icons {

// An icon of the 20 × 20 line-drawing style around the given SVG child elements.
toolkit::SvgSource stroked(const char* body);

const toolkit::SvgSource& sidebar();
const toolkit::SvgSource& new_page();
const toolkit::SvgSource& magnifier();
const toolkit::SvgSource& house();
const toolkit::SvgSource& download();  // an arrow down into a tray
const toolkit::SvgSource& info();      // a circled "i"
const toolkit::SvgSource& check();
const toolkit::SvgSource& warning();        // a circled "!"
const toolkit::SvgSource& external_link();  // a box open at its top right, an arrow leaving it
// The page view's controls and the top bar.
const toolkit::SvgSource& minus();
const toolkit::SvgSource& plus();
const toolkit::SvgSource& chevron_down();
const toolkit::SvgSource& chevron_up();
const toolkit::SvgSource& keyboard();
const toolkit::SvgSource& pages();   // a page with two text lines
const toolkit::SvgSource& cards();   // four rounded tiles
const toolkit::SvgSource& upload();  // an arrow up out of a tray
const toolkit::SvgSource& moon();
const toolkit::SvgSource& sun();
const toolkit::SvgSource& history();  // a clock with a counter-clockwise arrow
const toolkit::SvgSource& sliders();
const toolkit::SvgSource& sparkles();

}  // namespace vorlan::view::icons
