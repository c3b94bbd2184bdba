#pragma once
// What each eighth of a laid-out page shows, as line identities: two layouts whose band lists
// agree draw that band the same, so only bands whose lists differ are rendered again.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <vorlan_layout/document.hpp>

#include "page/page_slot.hpp"

namespace vorlan {

// One line of a placed row: the shaped paragraph object itself (the typesetter hands the same
// object out again for an unchanged paragraph) and the line's number in it, or, for a line with
// an ink number (Line::ink), its ink source and that number, which a line an edit left alone
// keeps in the paragraph set again; and the row's place.
struct LineRef {
  const void* source = nullptr;  // the paragraph or the ink source
  std::uint64_t line = 0;
  float x = 0;
  float y = 0;
  friend bool operator==(const LineRef& a, const LineRef& b) {
    return a.source == b.source && a.line == b.line &&
           std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y);
  }
};

using PageBands = std::array<std::vector<LineRef>, kPageBands>;

// One page of a layout as its band lists were made from it: its rows, the paragraph of each row
// (null where the row names none) and the lists. The paragraphs are held as long as the record
// is, so that no paragraph named here can be freed and its address given to another before the
// next layout is compared with this record. A page whose rows and paragraphs are the same in the
// next layout shows the same lists, so only pages that differ are walked again.
struct PageRecord {
  std::vector<vorlan_layout::typeset::PageRow> rows;
  std::vector<std::shared_ptr<const vorlan_layout::typeset::Shaped>> shaped;
  PageBands bands;
};

// The band lists of every page of one layout.
struct PageLines {
  std::vector<PageRecord> pages;
  float page_height = 0;  // the layout's, which sets the bands' heights
  // Pages whose lists follow_layout made again from their lines, over the record's life.
  std::uint64_t pages_walked = 0;
  std::size_t size() const { return pages.size(); }
  const PageBands& operator[](std::size_t page) const { return pages[page].bands; }
};

// How far each band reaches beyond its eighth of the page, above and below, in points.
inline constexpr float kBandOverlap = 28;

// The lines of the page's rows that meet each widened band, in row then line order.
void page_bands(const vorlan_layout::typeset::Document& document, std::size_t page, PageBands& out);
PageLines page_line_spans(const vorlan_layout::typeset::Document& document);

// Replaces `lines` by those of `document`, marking dirty in `slots` (resized to the new page
// count) every band whose list changed; a page that did not exist before counts as changed.
// Flags already set stay set. Pages whose rows and paragraphs are unchanged are not walked, nor,
// but for those in view drawn whole, pages whose lines are the old ones taken over in their places.
void follow_layout(PageLines& lines, const vorlan_layout::typeset::Document& document,
                   std::vector<PageSlot>& slots);

}  // namespace vorlan
