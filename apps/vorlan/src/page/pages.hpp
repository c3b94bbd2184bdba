#pragma once
// The page view's arms: scrolling, zoom and the return from the other screens to the pages.
#include <toolkit/element.hpp>

#include "app/app.hpp"

namespace vorlan::pages {

Task pages_scrolled(App& app, const toolkit::Viewport& viewport);
// The factor multiplies the zoom in effect, not the stored one.
Task zoom_by(App& app, float factor);
Task show_pages(App& app);

}  // namespace vorlan::pages
