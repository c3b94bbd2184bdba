#pragma once
// The window's own line icons: 20 × 20, stroked, tinted by the caller.
#include <toolkit/svg.hpp>

namespace vorlan::view::icons {

// An icon of the window's style from the body of its SVG drawing.
toolkit::SvgSource stroked(const char* body);

const toolkit::SvgSource& sidebar();
const toolkit::SvgSource& new_page();
const toolkit::SvgSource& magnifier();
const toolkit::SvgSource& house();
const toolkit::SvgSource& download();  // an arrow down into a tray
const toolkit::SvgSource& info();      // a circled "i"
const toolkit::SvgSource& check();
const toolkit::SvgSource& warning();  // a circled "!"

}  // namespace vorlan::view::icons
