#pragma once
// The page view's arms: scrolling, zoom and the return from the other screens to the pages.
#include <toolkit/element.hpp>

#include <cstddef>

#include "app/app.hpp"

namespace vorlan::pages {

// Past this many pages the layout itself holds much of what a long script takes, and a page far
// from the view is soon drawn again: the rasters kept out of view are held to a quarter of the
// budget (a dozen pages at 100 %).
inline constexpr std::size_t kLongScriptPages = 2000;
// The bytes of page rasters kept for a script of `pages` pages, given the page view's budget.
std::size_t raster_budget_for(std::size_t budget, std::size_t pages);

Task pages_scrolled(App& app, const toolkit::Viewport& viewport);
// The factor multiplies the zoom in effect, not the stored one.
Task zoom_by(App& app, float factor);
Task show_pages(App& app);

}  // namespace vorlan::pages
