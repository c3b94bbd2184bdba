#include "page_lines.hpp"

namespace vorlan {

std::vector<PageBands> page_line_spans(const vorlan_layout::typeset::Document& document) {
  std::vector<PageBands> pages(document.pages.size());
  const float eighth = document.page_height / float(kPageBands);
  for (std::size_t p = 0; p < document.pages.size(); ++p) {
    for (const auto& row : document.pages[p].rows) {
      if (row.shaped >= document.shaped.size() || !document.shaped[row.shaped]) continue;
      const auto& shaped = document.shaped[row.shaped];
      const auto& lines = shaped->layout.lines;
      const auto end = std::min<std::uint64_t>(row.line_end, lines.size());
      for (std::uint64_t k = row.line_start; k < end; ++k) {
        const float top = lines[k].top + row.y;
        const float bottom = lines[k].bottom + row.y;
        for (std::size_t b = 0; b < kPageBands; ++b) {
          if (float(b + 1) * eighth + kBandOverlap >= top &&
              float(b) * eighth - kBandOverlap <= bottom)
            pages[p][b].push_back({shaped, k, row.x, row.y});
        }
      }
    }
  }
  return pages;
}

void mark_changed_bands(const std::vector<PageBands>& before, const std::vector<PageBands>& now,
                        std::vector<PageSlot>& slots) {
  slots.resize(now.size());
  for (std::size_t p = 0; p < now.size(); ++p)
    for (std::size_t b = 0; b < kPageBands; ++b)
      if (p >= before.size() || before[p][b] != now[p][b]) slots[p].dirty[b] = true;
}

}  // namespace vorlan
