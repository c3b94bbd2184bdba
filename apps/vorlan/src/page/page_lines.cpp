#include "page/page_lines.hpp"

#include <algorithm>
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

void take_page(PageRecord& record, const Document& document, std::size_t page) {
  const auto& rows = document.pages[page].rows;
  record.rows = rows;
  record.shaped.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    record.shaped[i] = rows[i].shaped < document.shaped.size()
                           ? document.shaped[rows[i].shaped]
                           : std::shared_ptr<const vorlan_layout::typeset::Shaped>();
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
      const float top = lines[k].top + row.y;
      const float bottom = lines[k].bottom + row.y;
      for (std::size_t b = 0; b < kPageBands; ++b)
        if (float(b + 1) * eighth + kBandOverlap >= top &&
            float(b) * eighth - kBandOverlap <= bottom)
          out[b].push_back({shaped, k, row.x, row.y});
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
  for (std::size_t p = first; p < end; ++p) {
    const bool existed = p < lines.pages.size();
    if (existed && same_height && same_page(lines.pages[p], document, p)) continue;
    page_bands(document, p, scratch);
    if (!existed) {
      slots[p].dirty.fill(true);
      lines.pages.emplace_back();
      lines.pages.back().bands = std::exchange(scratch, PageBands{});
    } else {
      auto& bands = lines.pages[p].bands;
      for (std::size_t b = 0; b < kPageBands; ++b)
        if (bands[b] != scratch[b]) slots[p].dirty[b] = true;
      std::swap(bands, scratch);  // the old lists' room is used for the next page
    }
    take_page(lines.pages[p], document, p);
  }
}

}  // namespace vorlan
