// A render call: size the band, prepare the device fonts on the calling
// thread, cut the band into tiles that Cairo can draw (at most 32767 pixels a
// side, and for a large job a few per thread so that the work spreads), draw
// the tiles on the kept workers and the calling thread, or on the calling
// thread alone for a small job, each into its own surface over its own part of
// the image. The image is Cairo's own pixels, which the hosts draw as they are.
#include <vorlan_render/page_renderer.hpp>

#include "cairo_detail.hpp"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

namespace vorlan_render {
namespace {

using vorlan_layout::typeset::Document;
using vorlan_layout::typeset::Page;
using vorlan_layout::typeset::Shaped;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLightHighlight{0xFF, 0xEC, 0x8C};
constexpr Rgb kDarkHighlight{92, 77, 22};
constexpr std::uint32_t kMinTileRows = 64;

struct Tile {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Everything a tile is drawn from; read-only while tiles are drawn.
struct Job {
  const Document& document;
  const Page* page = nullptr;  // none beyond the document's pages
  std::uint64_t page_index = 0;
  std::uint32_t row_start = 0;
  double scale = 1;
  bool draws = true;  // false for a scale that maps nothing onto the band
  Rgb paper;
  Rgb highlight;
  std::optional<Rgb> ink;
  const std::vector<Highlight>& highlights;
  const GlyphCache& cache;
  std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;  // of the whole band
};

std::uint32_t side(float pixels) {
  if (!(pixels >= 1)) return 1;  // NaN too
  if (pixels >= static_cast<float>(kMaxBandSide)) return kMaxBandSide;
  return static_cast<std::uint32_t>(pixels);
}

Transform row_transform(double scale, const vorlan_layout::typeset::PageRow& row, double dx,
                        double dy) {
  return {scale, 0, 0, scale, scale * row.x + dx, scale * row.y + dy};
}

const Shaped* shaped_of(const Document& document, const vorlan_layout::typeset::PageRow& row) {
  if (row.shaped >= document.shaped.size()) return nullptr;
  return document.shaped[row.shaped].get();
}

void fill_paper(const Job& job, const Tile& t) {
  const std::uint32_t word = 0xFF000000u | std::uint32_t{job.paper.r} << 16 |
                             std::uint32_t{job.paper.g} << 8 | job.paper.b;
  std::uint8_t px[4];
  std::memcpy(px, &word, 4);
  for (std::uint32_t y = 0; y < t.height; ++y) {
    std::uint8_t* out = job.pixels + ((static_cast<std::size_t>(t.y) + y) * job.width + t.x) * 4;
    for (std::uint32_t x = 0; x < t.width; ++x) std::memcpy(out + 4 * x, px, 4);
  }
}

// The lines of a row that can put ink on rows 0..height of the tile: those
// whose box, widened by twice the paragraph's largest size for glyphs that
// overshoot it, meets the tile. Lines run down the page, so they are one run.
std::pair<std::size_t, std::size_t> visible_lines(const Shaped& shaped, std::size_t start,
                                                  std::size_t end, const Transform& t,
                                                  double height) {
  const auto& lines = shaped.layout.lines;
  end = std::min<std::size_t>(end, lines.size());
  const double pad = 2 * std::max(shaped.size, shaped.urdu_size);
  std::size_t first = end, last = end;
  for (std::size_t i = start; i < end; ++i) {
    const double top = t.yy * (lines[i].top - pad) + t.y0;
    const double bottom = t.yy * (lines[i].bottom + pad) + t.y0;
    if (bottom < 0 || top > height) continue;
    if (first == end) first = i;
    last = i + 1;
  }
  return {first, first == end ? end : last};
}

void draw(cairo_t* cr, const Job& job, const Tile& t) {
  detail::set_source(cr, {double(job.paper.r), double(job.paper.g), double(job.paper.b)});
  cairo_paint(cr);
  if (!job.draws) return;

  // Device pixels of the band to pixels of this tile.
  const double dx = -static_cast<double>(t.x);
  const double dy = -static_cast<double>(t.y) - job.row_start;
  detail::set_source(cr,
                     {double(job.highlight.r), double(job.highlight.g), double(job.highlight.b)});
  for (const Highlight& h : job.highlights) {
    if (h.page != job.page_index) continue;
    const double x0 = h.x0 * job.scale + dx, y0 = h.y0 * job.scale + dy;
    const double x1 = h.x1 * job.scale + dx, y1 = h.y1 * job.scale + dy;
    if (!std::isfinite(x0 + y0 + x1 + y1)) continue;
    cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
  }
  cairo_fill(cr);

  if (!job.page) return;
  for (const auto& row : job.page->rows) {
    const Shaped* shaped = shaped_of(job.document, row);
    if (!shaped || !std::isfinite(row.x) || !std::isfinite(row.y)) continue;
    const Transform transform = row_transform(job.scale, row, dx, dy);
    const auto [first, end] =
        visible_lines(*shaped, row.line_start, row.line_end, transform, t.height);
    if (first < end) draw_lines(cr, job.cache, *shaped, first, end, transform, job.ink);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  }
}

// Draws one tile straight into its part of the image, an ARGB32 surface over
// it: the paper is painted opaque first, so every pixel stays opaque and the
// words are Cairo's premultiplied ones. A tile Cairo cannot draw is left as
// bare paper.
void draw_tile(const Job& job, const Tile& t) {
  std::uint8_t* origin = job.pixels + (static_cast<std::size_t>(t.y) * job.width + t.x) * 4;
  const int stride = static_cast<int>(job.width * 4);
  bool ok = false;
  {
    detail::Surface surface(
        cairo_image_surface_create_for_data(origin, CAIRO_FORMAT_ARGB32, static_cast<int>(t.width),
                                            static_cast<int>(t.height), stride));
    if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
      detail::Context cr(cairo_create(surface.get()));
      if (cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS) {
        draw(cr.get(), job, t);
        cairo_surface_flush(surface.get());
        ok = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS &&
             cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
      }
    }
  }
  if (!ok) fill_paper(job, t);
}

std::vector<Tile> tiles_of(std::uint32_t width, std::uint32_t height, std::uint16_t threads) {
  const auto max_side = static_cast<std::uint32_t>(detail::kMaxSurfaceSide);
  const std::uint32_t columns = (width + max_side - 1) / max_side;
  const std::uint32_t column_width = (width + columns - 1) / columns;
  // A few tiles per thread, so that a thread that finishes early takes more.
  const std::uint32_t parts = threads == 0 ? 1 : 3u * (threads + 1u);
  std::uint32_t rows = (height + parts - 1) / parts;
  if (threads != 0) rows = std::max(rows, kMinTileRows);
  rows = std::clamp<std::uint32_t>(rows, 1, max_side);
  std::vector<Tile> out;
  for (std::uint32_t y = 0; y < height; y += rows) {
    for (std::uint32_t x = 0; x < width; x += column_width) {
      out.push_back({x, y, std::min(column_width, width - x), std::min(rows, height - y)});
    }
  }
  return out;
}

// Rows row_start.. of the page, `height` of them, drawn over `pixels` (rows of `width`).
void draw_rows(PageRenderer& r, const Document& document, std::uint64_t page,
               std::uint32_t row_start, float scale, std::uint8_t* pixels, std::uint32_t width,
               std::uint32_t height) {
  const Page* page_ptr = page < document.pages.size() ? &document.pages[page] : nullptr;
  const double s = scale;
  const bool draws = std::isfinite(s) && s > 0;
  begin_call(r.resources);
  if (draws && page_ptr) {
    for (const auto& row : page_ptr->rows) {
      if (const Shaped* shaped = shaped_of(document, row))
        prepare_lines(r.resources, *shaped, row.line_start, row.line_end,
                      row_transform(s, row, 0, 0));
    }
  }

  const Job job{document,
                page_ptr,
                page,
                row_start,
                s,
                draws,
                r.look ? r.look->paper : kWhite,
                highlight_colour(r.look),
                r.look ? std::optional<Rgb>(r.look->ink) : std::nullopt,
                r.highlights,
                r.resources,
                pixels,
                width};
  const bool small = std::uint64_t{width} * height < r.pool_min_pixels;
  const std::uint16_t helpers = small ? 0 : r.threads;
  if (r.pool.asked != r.threads) r.pool = WorkerPool(r.threads);
  const std::vector<Tile> tiles = tiles_of(width, height, helpers);
  const auto work = [&](std::size_t i) {
    try {
      draw_tile(job, tiles[i]);
    } catch (...) {
      fill_paper(job, tiles[i]);
    }
  };
  if (helpers == 0) {
    for (std::size_t i = 0; i < tiles.size(); ++i) work(i);
  } else {
    r.pool.run(tiles.size(), work);
  }
  end_call(r.resources);
}

// Has the system map a new buffer's pages in one call, rather than one fault at a time as it is
// first written: a page's image is some 850 pages of memory, and taking their faults one by one
// costs more than drawing the page. Only a hint: a system that does not know the call faults them
// in as before.
void map_in(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (bytes == 0 || page == 0) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
  (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

std::uint16_t worker_threads(unsigned processors) {
  if (processors <= 1) return 0;
  return static_cast<std::uint16_t>(std::min(processors - 1, 4u));
}

Rgb highlight_colour(const std::optional<Look>& look) {
  if (!look) return kLightHighlight;
  const int sum = look->paper.r + look->paper.g + look->paper.b;
  return sum >= 384 ? kLightHighlight : kDarkHighlight;
}

PageRenderer::PageRenderer()
    : threads(worker_threads(std::thread::hardware_concurrency())), pool(threads) {}

void PageRenderer::set_highlights(std::vector<Highlight> list) {
  highlights = std::move(list);
}

PageImage PageRenderer::render(const Document& document, std::uint64_t page, float scale) {
  const float rows = std::ceil(document.page_height * scale);
  std::uint32_t end = 1;
  if (rows >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
    end = std::numeric_limits<std::uint32_t>::max();
  } else if (rows > 1) {
    end = static_cast<std::uint32_t>(rows);
  }
  return render_rows(document, page, 0, end, scale);
}

PageImage PageRenderer::render_rows(const Document& document, std::uint64_t page,
                                    std::uint32_t row_start, std::uint32_t row_end, float scale) {
  PageImage image;
  image.width = side(std::ceil(document.page_width * scale));
  std::uint32_t height = row_end > row_start ? std::min(row_end - row_start, kMaxBandSide) : 1;
  height = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(height, std::max<std::uint64_t>(1, kMaxBandPixels / image.width)));
  image.height = height;
  try {
    const std::size_t bytes = std::size_t{image.width} * image.height * 4;
    image.argb.reserve(bytes);
    map_in(image.argb.data(), bytes);
    image.argb.resize(bytes);
  } catch (const std::bad_alloc&) {
    // Better one row of paper than no picture at all.
    image.height = 1;
    image.argb.assign(std::size_t{image.width} * 4, 0);
  }
  draw_rows(*this, document, page, row_start, scale, image.argb.data(), image.width, image.height);
  return image;
}

bool PageRenderer::render_rows_into(const Document& document, std::uint64_t page,
                                    std::uint32_t row_start, std::uint32_t row_end, float scale,
                                    std::span<std::uint8_t> pixels, std::uint32_t width) {
  if (width == 0 || width != side(std::ceil(document.page_width * scale)) || row_end <= row_start)
    return false;
  const std::uint64_t rows = row_end - row_start;
  if (rows > kMaxBandSide || rows * width > kMaxBandPixels ||
      std::uint64_t{width} * 4 * rows > pixels.size())
    return false;
  draw_rows(*this, document, page, row_start, scale, pixels.data(), width, std::uint32_t(rows));
  return true;
}

}  // namespace vorlan_render
