#pragma once
// The geometry of the page column: the zoom in effect, the pitch from one page top to the next,
// which pages the viewport shows, and the raster size and row bands of a page at a zoom. Lengths
// are logical pixels unless named points; one point is 4/3 logical pixels.
#include <array>
#include <cstdint>
#include <utility>

#include "page/page_slot.hpp"

namespace vorlan::page_geometry {

inline constexpr float kGap = 32;  // above the first page and between pages
inline constexpr float kPxPerPt = 4.0f / 3.0f;

// The widest zoom at which a page fits the canvas, floored to hundredths; +infinity when the
// page or the room beside the 64 + 32 px of margins has no width.
float fit_zoom(float canvas_width, float page_width_pt);
// The asked zoom capped by the fit zoom, at least 0.5. A zoom that is not finite counts as 1.0,
// so a bad value never reaches the page sizes.
float shown_zoom(float zoom, float canvas_width, float page_width_pt);
// From one page's top to the next.
float pitch(float shown, float page_height_pt);

struct Visible {
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive; may lie past the last page
};
// The pages the viewport reaches, with one beyond its bottom edge.
Visible visible_pages(float scroll, float viewport_height, float pitch);

// Device pixels per point: the logical resolution times the screen's device pixel ratio times
// the interface scale. A ratio that is not a finite positive number counts as 1.
float render_scale(float shown, std::uint16_t ui_scale_percent, float device_ratio);
// Width and height in device pixels, at least 1 each.
std::pair<std::uint32_t, std::uint32_t> raster_size(float width_pt, float height_pt, float scale);

struct Band {
  std::uint32_t start = 0;  // rows, end exclusive
  std::uint32_t end = 0;
};
// Eight bands of an even height; the last takes the remaining rows.
std::array<Band, kPageBands> bands(std::uint32_t height);

// Records rows [start, end) rewritten at `version`, keeping at most kHistoryLimit entries; the
// oldest dropped entry's version becomes the floor.
void log_rows(gpu::PageRaster& raster, std::uint64_t version, std::uint32_t start,
              std::uint32_t end);

}  // namespace vorlan::page_geometry
