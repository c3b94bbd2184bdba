#pragma once
// The window's composition: the values several layers derive from the state, and the popover
// placement every popover shares.
#include <toolkit/element.hpp>

#include "app/app.hpp"
#include "interface/kit/panel.hpp"

namespace vorlan::view {

// The rail shows when it is switched on and focus mode is off.
bool rail_visible(const App& app);
// The rail column plus its 1 px rule, or 0 without the rail.
float rail_inset(const App& app);
// Where popovers start: below the 44 px top bar, or near the top in focus mode.
float popover_top(const App& app);
// The window's height, or before the first size report the canvas viewport's plus the bar.
float available_height(const App& app);
// The tallest a popover card may be; never negative, however small the window.
float popover_max_height(const App& app);
// A popover's panel as a card at the window's end side, clicks on it kept from the layers below.
Element popover(const App& app, kit::Panel panel);

}  // namespace vorlan::view
