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

}  // namespace vorlan::view::icons
