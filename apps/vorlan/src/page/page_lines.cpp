#include "page/page_lines.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "page/page_follow.hpp"

namespace vorlan {
namespace {

using vorlan_layout::typeset::Document;

const vorlan_layout::typeset::Shaped* shaped_of(const Document& document,
                                                const vorlan_layout::typeset::PageRow& row) {
  return row.shaped < document.shaped.size() ? document.shaped[row.shaped].get() : nullptr;
}

// Whether the page was made from the same rows and paragraphs as the record.
bool same_page(const PageRecord& record, const Document& document, std::size_t page) {
  const auto& rows = document.pages[page].rows;
  if (record.rows != rows || record.shaped.size() != rows.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (record.shaped[i].get() != shaped_of(document, rows[i])) return false;
  return true;
}

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Whether the page's rows are the record's and each paragraph of it set again has the old one's
// ink source and as many of the row's lines, and `alike(row, was, now, end)` holds of it, `end`
// being where the row's lines end.
template <class Alike>
bool rows_alike(const PageRecord& record, const Document& document, std::size_t page, Alike alike) {
  const auto& rows = document.pages[page].rows;
  if (record.rows != rows || record.shaped.size() != rows.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* was = record.shaped[i].get();
    const auto* now = shaped_of(document, rows[i]);
    if (was == now) continue;
    if (!was || !now || was->layout.ink_source != now->layout.ink_source) return false;
    const auto end = std::min<std::uint64_t>(rows[i].line_end, now->layout.lines.size());
    if (std::min<std::uint64_t>(rows[i].line_end, was->layout.lines.size()) != end) return false;
    if (!alike(rows[i], *was, *now, end)) return false;
  }
  return true;
}

using vorlan_layout::typeset::PageRow;
using vorlan_layout::typeset::Shaped;

// Whether the page's band lists are the record's though paragraphs of it were set again: its
// rows are the same, and each line of a paragraph set again keeps its ink number, of the same
// ink source, and its place, as the lines an edit left of a long paragraph do.
bool drawn_alike(const PageRecord& record, const Document& document, std::size_t page) {
  return rows_alike(
      record, document, page,
      [](const PageRow& row, const Shaped& was, const Shaped& now, std::uint64_t end) {
        if (!now.layout.ink_source) return false;
        const auto& a = was.layout.lines;
        const auto& b = now.layout.lines;
        if (row.line_start < end && b.drawn_alike(a, row.line_start, end)) return true;
        for (std::uint64_t k = row.line_start; k < end; ++k) {
          const auto x = a.box(k), y = b.box(k);
          if (y.ink == 0 || x.ink != y.ink || !same_bits(x.top, y.top) ||
              !same_bits(x.bottom, y.bottom))
            return false;
        }
        return true;
      });
}

// A paragraph of the page set again, by the address of the old and of the new.
struct Renamed {
  const void* was = nullptr;
  const void* now = nullptr;
};

// The paragraphs of the page set again whose lines there are the record's taken over, in the
// same places and with the same ink, though they are known by their paragraph: the page's band
// lists are then the record's with each old paragraph named by its new one. False when a line
// may stand or be known otherwise, or an old paragraph's address is a new one's on the page.
bool renamed_alike(const PageRecord& record, const Document& document, std::size_t page,
                   std::vector<Renamed>& out) {
  out.clear();
  const bool taken = rows_alike(
      record, document, page,
      [&](const PageRow& row, const Shaped& was, const Shaped& now, std::uint64_t end) {
        if (row.line_start < end &&
            !now.layout.lines.taken_from(was.layout.lines, row.line_start, end, row.line_start))
          return false;
        out.push_back({&was, &now});
        return true;
      });
  if (!taken) return false;
  // Every row of an old paragraph takes the same new one, and no new one was on the page.
  const auto& rows = document.pages[page].rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* was = record.shaped[i].get();
    const auto* now = shaped_of(document, rows[i]);
    for (const auto& r : out)
      if (was == r.now || (was == r.was && now != r.now)) return false;
  }
  return true;
}

// The band lists renamed as `renamed` says, marking dirty every band whose list changed.
void rename_lines(PageBands& bands, const std::vector<Renamed>& renamed, PageSlot& slot) {
  for (std::size_t b = 0; b < kPageBands; ++b)
    for (auto& ref : bands[b])
      for (const auto& r : renamed)
        if (ref.source == r.was) {
          ref.source = r.now;
          slot.dirty[b] = true;
          break;
        }
}

void take_page(PageRecord& record, const Document& document, std::size_t page) {
  const auto& rows = document.pages[page].rows;
  record.rows = rows;
  record.shaped.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    record.shaped[i] = rows[i].shaped < document.shaped.size()
                           ? document.shaped[rows[i].shaped]
                           : std::shared_ptr<const vorlan_layout::typeset::Shaped>();
}

LineRef line_ref(const vorlan_layout::typeset::Shaped& shaped, std::uint64_t k,
                 const vorlan_layout::typeset::PageRow& row) {
  const auto line = shaped.layout.lines.box(k);
  if (line.ink != 0 && shaped.layout.ink_source)
    return {shaped.layout.ink_source.get(), line.ink, row.x, row.y};
  return {&shaped, k, row.x, row.y};
}

// One line of a page as drawn: its identity and how far its ink may reach, in page points.
struct DrawnLine {
  LineRef ref;
  float top = 0;
  float bottom = 0;
};

bool before(const LineRef& a, const LineRef& b) {
  if (a.source != b.source) return std::less<>()(a.source, b.source);
  if (a.line != b.line) return a.line < b.line;
  const auto ax = std::bit_cast<std::uint32_t>(a.x), bx = std::bit_cast<std::uint32_t>(b.x);
  if (ax != bx) return ax < bx;
  return std::bit_cast<std::uint32_t>(a.y) < std::bit_cast<std::uint32_t>(b.y);
}

// The lines of `rows`, their paragraphs given by `shaped_at(i)` for row i, in identity order.
template <class ShapedAt>
std::vector<DrawnLine> drawn_lines(const std::vector<vorlan_layout::typeset::PageRow>& rows,
                                   ShapedAt shaped_at) {
  std::vector<DrawnLine> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const vorlan_layout::typeset::Shaped* shaped = shaped_at(i);
    if (!shaped) continue;
    const auto& lines = shaped->layout.lines;
    // The rasteriser draws a line wherever its box, grown by twice the paragraph's largest
    // size, meets the rows it draws.
    const float pad = 2 * std::max(shaped->size, shaped->urdu_size);
    const auto end = std::min<std::uint64_t>(row.line_end, lines.size());
    for (std::uint64_t k = row.line_start; k < end; ++k)
      out.push_back({line_ref(*shaped, k, row), lines.box(k).top + row.y - pad,
                     lines.box(k).bottom + row.y + pad});
  }
  std::ranges::sort(out,
                    [](const DrawnLine& a, const DrawnLine& b) { return before(a.ref, b.ref); });
  return out;
}

// Where the page's lines in the record and in the document differ; none when they do not, or
// when a line's place is not a finite number.
std::optional<std::pair<float, float>> changed_extent(const PageRecord& record,
                                                      const Document& document, std::size_t page) {
  const auto& rows = document.pages[page].rows;
  const auto was = drawn_lines(record.rows, [&](std::size_t i) {
    return i < record.shaped.size() ? record.shaped[i].get() : nullptr;
  });
  const auto now = drawn_lines(rows, [&](std::size_t i) { return shaped_of(document, rows[i]); });
  float top = std::numeric_limits<float>::infinity(), bottom = -top;
  const auto take = [&](const DrawnLine& l) {
    top = std::min(top, l.top);
    bottom = std::max(bottom, l.bottom);
  };
  std::size_t a = 0, b = 0;
  while (a < was.size() || b < now.size()) {
    if (b == now.size() || (a < was.size() && before(was[a].ref, now[b].ref))) {
      take(was[a++]);
    } else if (a == was.size() || before(now[b].ref, was[a].ref)) {
      take(now[b++]);
    } else {
      ++a, ++b;
    }
  }
  if (!(top <= bottom) || !std::isfinite(top) || !std::isfinite(bottom)) return std::nullopt;
  return std::pair{top, bottom};
}

}  // namespace

void page_bands(const Document& document, std::size_t page, PageBands& out) {
  for (auto& band : out) band.clear();
  if (page >= document.pages.size()) return;
  const float eighth = document.page_height / float(kPageBands);
  for (const auto& row : document.pages[page].rows) {
    const auto* shaped = shaped_of(document, row);
    if (!shaped) continue;
    const auto& lines = shaped->layout.lines;
    const auto end = std::min<std::uint64_t>(row.line_end, lines.size());
    for (std::uint64_t k = row.line_start; k < end; ++k) {
      const auto box = lines.box(k);
      const float top = box.top + row.y;
      const float bottom = box.bottom + row.y;
      for (std::size_t b = 0; b < kPageBands; ++b)
        if (float(b + 1) * eighth + kBandOverlap >= top &&
            float(b) * eighth - kBandOverlap <= bottom)
          out[b].push_back(line_ref(*shaped, k, row));
    }
  }
}

PageLines page_line_spans(const Document& document) {
  PageLines lines;
  lines.page_height = document.page_height;
  lines.pages.resize(document.pages.size());
  for (std::size_t p = 0; p < document.pages.size(); ++p) {
    take_page(lines.pages[p], document, p);
    page_bands(document, p, lines.pages[p].bands);
    // Kept for every page of the layout: no more room than the lines.
    for (auto& band : lines.pages[p].bands) band.shrink_to_fit();
  }
  return lines;
}

void follow_layout(PageLines& lines, const Document& document, std::vector<PageSlot>& slots) {
  follow_layout(lines, document, slots, std::nullopt);
}

void follow_layout(PageLines& lines, const Document& document, std::vector<PageSlot>& slots,
                   const std::optional<vorlan_layout::typeset::PlacedAgain>& placed) {
  std::vector<ChangedRows> unused;
  follow_layout(lines, document, slots, placed, {1, 0}, unused);
}

void follow_layout(PageLines& lines, const Document& document, std::vector<PageSlot>& slots,
                   const std::optional<vorlan_layout::typeset::PlacedAgain>& placed,
                   WatchedPages watched, std::vector<ChangedRows>& changed) {
  const std::size_t count = document.pages.size();
  slots.resize(count);
  const bool same_height = lines.page_height == document.page_height;
  // The pages that may differ from those the lines were made from. A page on either side of the
  // span is compared all the same: lines that were not those of the layout retypeset show there.
  std::size_t first = 0, end = count;
  if (placed && same_height && lines.pages.size() == count) {
    const std::size_t a = std::min<std::size_t>(placed->first, count);
    const std::size_t b = std::clamp<std::size_t>(placed->end, a, count);
    const bool before_same = a == 0 || same_page(lines.pages[a - 1], document, a - 1);
    const bool after_same = b == count || same_page(lines.pages[b], document, b);
    if (before_same && after_same) {
      first = a;
      end = b;
    }
  }
  lines.page_height = document.page_height;
  if (lines.pages.size() > count) lines.pages.resize(count);
  PageBands scratch;
  std::vector<Renamed> renamed;
  for (std::size_t p = first; p < end; ++p) {
    const bool existed = p < lines.pages.size();
    if (existed && same_height && same_page(lines.pages[p], document, p)) continue;
    if (existed && same_height && drawn_alike(lines.pages[p], document, p)) {
      take_page(lines.pages[p], document, p);
      continue;
    }
    // A page in view drawn whole is walked, to tell which of its rows to draw again.
    const bool watched_clean = slots[p].raster && p >= watched.first && p <= watched.last &&
                               std::ranges::none_of(slots[p].dirty, std::identity());
    if (existed && same_height && !watched_clean &&
        renamed_alike(lines.pages[p], document, p, renamed)) {
      rename_lines(lines.pages[p].bands, renamed, slots[p]);
      take_page(lines.pages[p], document, p);
      continue;
    }
    ++lines.pages_walked;
    page_bands(document, p, scratch);
    if (!existed) {
      slots[p].dirty.fill(true);
      lines.pages.emplace_back();
      lines.pages.back().bands = std::exchange(scratch, PageBands{});
    } else {
      auto& bands = lines.pages[p].bands;
      auto& dirty = slots[p].dirty;
      const bool clean = slots[p].raster && std::ranges::none_of(dirty, std::identity());
      bool marked = false;
      for (std::size_t b = 0; b < kPageBands; ++b)
        if (bands[b] != scratch[b]) dirty[b] = marked = true;
      // The old record still holds the paragraphs it names: the lines that changed are found
      // before it is replaced.
      if (clean && marked && same_height && p >= watched.first && p <= watched.last)
        if (const auto extent = changed_extent(lines.pages[p], document, p))
          changed.push_back({p, extent->first, extent->second});
      std::swap(bands, scratch);  // the old lists' room is used for the next page
    }
    take_page(lines.pages[p], document, p);
  }
}

}  // namespace vorlan
