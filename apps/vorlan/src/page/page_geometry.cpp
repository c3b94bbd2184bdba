/*
 * Works out the zoom, page spacing, visible pages, raster size and band rows of the page column
 * from plain numbers. The zoom in effect feeds both the pitch, which gives the visible pages, and
 * the render scale, which gives the raster size. Only log_rows changes anything, namely the raster
 * passed to it.
 */
#include "page/page_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlan::page_geometry {

float fit_zoom(float canvas_width, float page_width_pt) {
  const float page_px = page_width_pt * kPxPerPt;
  const float room = canvas_width - 64 - 32;
  // Written as negations so that NaN also ends here; infinity then leaves the asked zoom uncapped
  // in shown_zoom.
  if (!(page_px > 0) || !(room > 0)) return std::numeric_limits<float>::infinity();
  return std::floor(room / page_px * 100) / 100;
}

float shown_zoom(float zoom, float canvas_width, float page_width_pt) {
  const float asked = std::isfinite(zoom) ? zoom : 1.0f;
  // The 0.5 is applied last, so on a narrow canvas it wins over the fit.
  return std::max(std::min(asked, fit_zoom(canvas_width, page_width_pt)), 0.5f);
}

float pitch(float shown, float page_height_pt) {
  return shown * kPxPerPt * page_height_pt + kGap;
}

Visible visible_pages(float scroll, float viewport_height, float pitch) {
  if (!(pitch > 0)) return {};
  const auto index = [](float v) {
    // Capped because converting a float too large for the integer is undefined.
    return v > 0 ? std::size_t(std::min(v, 1e9f)) : std::size_t{0};
  };
  // With pitch 1000, scroll 1500 and viewport 800, this gives floor(1.468) = 1 and ceil(2.268) =
  // 3.
  return {index(std::floor((scroll - kGap) / pitch)),
          index(std::ceil((scroll + viewport_height - kGap) / pitch))};
}

float render_scale(float shown, std::uint16_t ui_scale_percent, float device_ratio) {
  const float ratio = std::isfinite(device_ratio) && device_ratio > 0 ? device_ratio : 1.0f;
  return shown * kPxPerPt * ratio * float(ui_scale_percent) / 100.0f;
}

std::pair<std::uint32_t, std::uint32_t> raster_size(float width_pt, float height_pt, float scale) {
  // In single precision, as the rasteriser sizes its images.
  const auto side = [](float v) {
    if (!(v >= 1)) return std::uint32_t{1};
    if (!(v < 4294967296.0f)) return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(std::ceil(v));
  };
  return {side(width_pt * scale), side(height_pt * scale)};
}

std::array<Band, kPageBands> bands(std::uint32_t height) {
  // Height 1001 gives bands of 124 rows and a last one of 133; below 16 rows only the last has
  // any.
  const std::uint32_t b = height / 8 / 2 * 2;
  std::array<Band, kPageBands> out{};
  for (std::uint32_t k = 0; k < kPageBands; ++k)
    out[k] = {k * b, k + 1 == kPageBands ? height : (k + 1) * b};
  return out;
}

void log_rows(gpu::PageRaster& raster, std::uint64_t version, std::uint32_t start,
              std::uint32_t end) {
  raster.version = version;
  raster.history.push_back({version, start, end});
  if (raster.history.size() > gpu::kHistoryLimit) {
    raster.floor = raster.history.front().version;
    raster.history.erase(raster.history.begin());
  }
}

}  // namespace vorlan::page_geometry
