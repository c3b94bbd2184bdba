/*
 * Lists the lines that touch each widened band of a page, then compares those lists between
 * layouts to mark the bands to redraw. A line is identified by its shaped paragraph's address, so
 * the lists are only comparable while the paragraphs they point to are held.
 */
#include "page_lines.hpp"

#include <utility>

namespace vorlan {

void page_bands(const vorlan_layout::typeset::Document& document, std::size_t page,
                PageBands& out) {
  for (auto& band : out) band.clear();
  if (page >= document.pages.size()) return;
  const float eighth = document.page_height / float(kPageBands);
  for (const auto& row : document.pages[page].rows) {
    if (row.shaped >= document.shaped.size() || !document.shaped[row.shaped]) continue;
    const auto* shaped = document.shaped[row.shaped].get();
    const auto& lines = shaped->layout.lines;
    const auto end = std::min<std::uint64_t>(row.line_end, lines.size());
    for (std::uint64_t k = row.line_start; k < end; ++k) {
      const float top = lines[k].top + row.y;
      const float bottom = lines[k].bottom + row.y;
      // A line near an edge enters several bands: with eighths of 100 points, one from 205 to 217
      // meets band 1 (72 to 228) and band 2 (172 to 328).
      for (std::size_t b = 0; b < kPageBands; ++b)
        if (float(b + 1) * eighth + kBandOverlap >= top &&
            float(b) * eighth - kBandOverlap <= bottom)
          out[b].push_back({shaped, k, row.x, row.y});
    }
  }
}

PageLines page_line_spans(const vorlan_layout::typeset::Document& document) {
  PageLines lines;
  lines.pages.resize(document.pages.size());
  for (std::size_t p = 0; p < document.pages.size(); ++p) page_bands(document, p, lines.pages[p]);
  lines.held = document.shaped;
  return lines;
}

void follow_layout(PageLines& lines, const vorlan_layout::typeset::Document& document,
                   std::vector<PageSlot>& slots) {
  const std::size_t count = document.pages.size();
  slots.resize(count);
  PageBands scratch;
  for (std::size_t p = 0; p < count; ++p) {
    page_bands(document, p, scratch);
    const bool existed = p < lines.pages.size();
    // Flags are only ever set here, so bands still waiting from an earlier layout stay dirty.
    for (std::size_t b = 0; b < kPageBands; ++b)
      if (!existed || lines.pages[p][b] != scratch[b]) slots[p].dirty[b] = true;
    if (existed)
      std::swap(lines.pages[p], scratch);  // the old lists' room is used for the next page
    else
      lines.pages.push_back(std::exchange(scratch, PageBands{}));
  }
  lines.pages.resize(count);
  // Replaced only after the comparisons: releasing the old paragraphs sooner could let a new one
  // reuse an address and pass as unchanged.
  lines.held = document.shaped;
}

}  // namespace vorlan
