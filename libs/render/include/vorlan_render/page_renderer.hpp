#pragma once
// The page rasteriser: one page of a typeset Document, or a horizontal band
// of its device-pixel rows, drawn on the CPU into opaque ARGB32 pixels for the
// page view: the paper, the highlight rectangles of that page, then every row
// of the page with its glyph runs, faux bold, faux italic and underlines.
//
// Threads: a renderer is used by one thread at a time (the interface thread)
// and a render call takes it for its whole duration. The renderer keeps a pool
// of `threads` workers for its lifetime. A large job (a whole page) is cut
// into tiles, each drawn into its own Cairo surface over its own part of the
// image by the workers and the calling thread; a small one (a band of a page,
// as after a keystroke) is drawn on the calling thread alone, where handing
// it out would cost more than it saves. The call returns when every tile is
// done. Workers read only the plain copies of the shaped paragraphs and the
// prepared glyph cache.
//
// Failures are never reported: a tile that Cairo cannot draw is left as bare
// paper, and every call returns an image of the size it states.
#include <vorlan_render/draw_lines.hpp>
#include <vorlan_render/glyph_cache.hpp>
#include <vorlan_render/worker_pool.hpp>

#include <vorlan_layout/document.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlan_render {

// A rectangle to mark on one page, in page points: the top-left and the
// bottom-right corner.
struct Highlight {
  std::uint64_t page = 0;
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const Highlight&, const Highlight&) = default;
};

// The page colours of a theme: the paper, and the ink that replaces dark text.
struct Look {
  Rgb paper;
  Rgb ink;
  friend bool operator==(const Look&, const Look&) = default;
};

// Opaque pixels as Cairo's ARGB32 surfaces hold them, rows from top to bottom:
// one 32-bit word a pixel in the machine's byte order, alpha (always 255) in
// the top byte, then red, green and blue, premultiplied by the alpha (blue,
// green, red, alpha bytes on a little-endian machine).
struct PageImage {
  std::vector<std::uint8_t> argb;
  std::uint32_t width = 0;   // pixels
  std::uint32_t height = 0;  // pixels
  friend bool operator==(const PageImage&, const PageImage&) = default;
};

// Sizes are clamped to 1..65535 pixels a side.
inline constexpr std::uint32_t kMaxBandSide = 65535;
// A band is cut shorter so that it holds at most this many pixels (256 MiB
// of pixels): the full 65535 × 65535 would need 16 GiB.
inline constexpr std::uint64_t kMaxBandPixels = std::uint64_t{1} << 26;

// The number of worker threads for `processors` processors: one fewer, at
// most four, none for one processor or an unknown count (0).
std::uint16_t worker_threads(unsigned processors);

// Jobs of fewer pixels than this are drawn on the calling thread by default:
// a band of a page at the page view's scale is, a whole page is not.
inline constexpr std::uint64_t kPoolMinPixels = std::uint64_t{1} << 20;

// #FFEC8C on light paper (no look, or red + green + blue of at least 384),
// (92, 77, 22) on dark paper.
Rgb highlight_colour(const std::optional<Look>& look);

struct PageRenderer {
  GlyphCache resources;
  std::vector<Highlight> highlights;
  std::uint16_t threads = 0;  // 0: drawn on the calling thread alone
  std::optional<Look> look;   // none: white paper, text in its own colours
  // `threads` workers, started with the renderer; started again by the next
  // call when `threads` was changed.
  WorkerPool pool;
  std::uint64_t pool_min_pixels = kPoolMinPixels;  // smaller jobs stay on the calling thread

  // Fresh resources, no highlights, no look and the worker threads for this
  // machine's processors, started.
  PageRenderer();

  void set_highlights(std::vector<Highlight> list);

  // The whole page: rows 0 to ceil(page height × scale), at least one.
  PageImage render(const vorlan_layout::typeset::Document& document, std::uint64_t page,
                   float scale);
  // Device-pixel rows row_start..row_end of the page (end exclusive) at the
  // full page width, `scale` device pixels per point. The band is one row
  // high when row_end is not past row_start, and at most 65535 rows and
  // kMaxBandPixels pixels: the image's height says how many rows it holds.
  // A page index beyond the document gives paper and highlights only.
  PageImage render_rows(const vorlan_layout::typeset::Document& document, std::uint64_t page,
                        std::uint32_t row_start, std::uint32_t row_end, float scale);
  // The same rows drawn straight over `pixels`, rows of `width` pixels from row_start on, as
  // render_rows would make them. Draws nothing and returns false when `width` is not the page's
  // width at `scale`, the band is empty or larger than render_rows makes one, or `pixels` is
  // too short for it.
  bool render_rows_into(const vorlan_layout::typeset::Document& document, std::uint64_t page,
                        std::uint32_t row_start, std::uint32_t row_end, float scale,
                        std::span<std::uint8_t> pixels, std::uint32_t width);
};

}  // namespace vorlan_render
