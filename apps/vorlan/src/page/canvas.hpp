#pragma once
// The writing surface: the scrolling column of page pictures with their overlays, and the
// controls floating over it.
#include <memory>
#include <optional>

#include <toolkit/element.hpp>

#include "app/app.hpp"
#include "page/page_overlay.hpp"

namespace vorlan::view {

// One rendered page at a fixed size; the raster host paints its pixels, a GPU host uploads only
// the rows changed since it last saw the key.
Element page_picture(std::uint64_t key, std::shared_ptr<const gpu::PageRaster> raster, float width,
                     float height);
// The overlay of every page slot, in page order, with only its own page's entries.
std::vector<page::PageOverlay> page_overlays(const App& app);
// The floating controls of the canvas (bottom bar, format bar, element menu).
// The bottom bar and the format bar are shown: not in focus mode, nor under a popover or sheet.
bool bottom_bar_shown(const App& app);
// The format bar stands centred on its own: on a canvas of 760 px or more that leaves the status
// pill its room beside it. Otherwise it opens the bottom row at the leading side.
bool format_bar_centred(const App& app);
std::vector<Element> canvas_controls(const App& app);
// "Back to where you were writing", while the caret the writer left is out of view.
std::optional<Element> back_to_caret_button(const App& app);
// The word count of the status pill and the rail.
std::string words_label(const App& app);
// The status pill: page of pages and words (left out while the rail shows them), then the zoom.
Element status_pill(const App& app);
// The top bar at the given width.
Element top_bar(const App& app, float width);

}  // namespace vorlan::view
