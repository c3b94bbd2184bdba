#pragma once
// The render state of one laid-out page: which of its eight horizontal bands need drawing again,
// and its last raster.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <toolkit/picture.hpp>

namespace vorlan::gpu {

// A rendered page as the hosts see it: rows of the rasteriser's premultiplied ARGB32 words (its
// format says so), the version of the last change, the floor below which the history no longer
// reaches, and the row ranges rewritten since the floor. Versions come from the application's
// render counter, which starts above 0 and only grows.
using PageRaster = toolkit::Pixels;

// The history keeps at most this many row ranges; older ones raise the floor.
inline constexpr std::size_t kHistoryLimit = 64;

}  // namespace vorlan::gpu

namespace vorlan {

inline constexpr std::size_t kPageBands = 8;

// The bytes of page rasters the page view keeps. The pages in view always keep theirs; beyond
// the budget the pages seen longest ago lose theirs first and are drawn again when they return.
inline constexpr std::size_t kRasterBudget = std::size_t(160) << 20;

struct PageSlot {
  std::array<bool, kPageBands> dirty{true, true, true, true, true, true, true, true};
  // None until the page is first rendered. Shared with the page pictures of the view; a band
  // update rewrites its rows in place, as the hosts read them only while drawing a frame and
  // every frame is drawn from a view built after the update.
  std::shared_ptr<gpu::PageRaster> raster;
  std::uint64_t seen = 0;  // the render pass that last found the page in view or its margin
};

}  // namespace vorlan
