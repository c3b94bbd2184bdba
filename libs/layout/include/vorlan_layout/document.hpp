#pragma once
// The typeset script: its shaped paragraphs, its fixed pages of placed rows,
// the display maps of its blocks and title fields, and the page geometry.
// Part of the typeset module; made whole by Typesetter::typeset, never
// changed afterwards (Typesetter::retypeset may take one back, by value, and
// build the next from its lists).
//
// Geometry is in points, 72 to the inch, origin at the top left of the page,
// y growing downwards. A Document may be read on any thread; its paragraphs
// are shared with the shape cache of the Typesetter that made it.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/display.hpp>
#include <vorlan_layout/locate.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vorlan_layout::typeset {

// What a row shows. The numbers are fixed: every reader of pages tests them.
enum class RowKind : std::uint8_t {
  Line = 0,           // lines of the owner block's own paragraph
  More = 1,           // "(MORE)" under the first part of a split speech; owner = the cue
  Cue = 2,            // the cue repeated with the continued word; owner = the cue
  SceneNumber = 3,    // beside a scene heading (two per heading); owner = the heading
  PageNumber = 4,     // no owner
  TitleField = 5,     // owner = the title field's index
  RevisionMark = 6,   // a "*" beside one line of a revised block; owner = the block
  RevisionLabel = 7,  // no owner
  Header = 8,         // one piece of the episode header; no owner
  EndMark = 9,        // the closing line of a drama script; no owner
};

// The owner of the kinds that have none.
inline constexpr std::uint64_t kNoOwner = std::numeric_limits<std::uint64_t>::max();

bool has_owner(RowKind kind);

// One placed run of lines of one shaped paragraph. The paragraph's line k is
// drawn with its top at `y` plus the line's own top, so the rows of one
// paragraph on consecutive pages need no other offset.
struct PageRow {
  RowKind kind = RowKind::Line;
  std::uint64_t owner = kNoOwner;  // block or title field index, by kind
  std::uint64_t shaped = 0;        // index into Document::shaped
  std::uint64_t line_start = 0;    // lines drawn, end exclusive
  std::uint64_t line_end = 0;
  float x = 0;  // left edge of the paragraph's box
  float y = 0;  // page y of the paragraph's origin
  friend bool operator==(const PageRow&, const PageRow&) = default;
};

struct Page {
  std::vector<PageRow> rows;         // in placing order, which is the drawing order
  std::optional<std::string> label;  // set only when the script locks pages
  std::uint32_t number = 0;          // 0 for the title page; script pages count from 1
  bool numbered = true;              // false for the title page

  // The label when set, else the number in decimal ("12A", "7"; no full stop).
  std::string printed() const;
  // Whether the page holds a row of kind Line or Cue.
  bool holds_block_lines() const;
  friend bool operator==(const Page&, const Page&) = default;
};

// The first page of a block that has no Line row anywhere.
inline constexpr std::uint64_t kNoPage = std::numeric_limits<std::uint64_t>::max();

struct Document {
  // Entry i below the number of blocks is block i's paragraph; the extra
  // paragraphs (title fields, "(MORE)", repeated cues, scene and page
  // numbers, "*", header pieces, revision labels, the end mark) follow.
  std::vector<std::shared_ptr<const Shaped>> shaped;
  std::vector<Page> pages;                        // the title page, when there is one, is page 0
  std::vector<display::DisplayMap> display_maps;  // one per block
  std::vector<display::DisplayMap> title_maps;    // one per title field
  std::vector<std::uint64_t> first_pages;         // one per block, kNoPage without a Line row
  float page_width = 612;
  float page_height = 792;
  float margin_top = 72;
  float margin_bottom = 72;
  float header_y = 36;

  std::optional<std::uint64_t> first_page_of(std::uint64_t block) const;
  std::optional<std::string> printed_page_of_block(std::uint64_t block) const;
  // For each numbered page with a Line row: the owner of its first Line row
  // and the lock that would keep the page as printed (continued when that
  // row starts inside its block).
  std::vector<std::pair<std::uint64_t, vorlan_core::script::PageLock>> page_anchors() const;

  // ---- Position queries (locate.cpp; result types in <vorlan_layout/locate.hpp>) ----
  // Offsets are source offsets, clamped to the text; out-of-range indices
  // give nothing. The queries that take or give text positions use the
  // paragraphs' cursor geometry: call them only on the thread of the
  // Typesetter that made the document. `block_rects`, `lines_on_page` and
  // `length_in_pages` read plain data and may run anywhere.

  // The caret of a position, on the page that draws it; none when no page does.
  std::optional<locate::Caret> caret_at(std::uint64_t block, std::size_t offset,
                                        bool upstream) const;
  std::optional<locate::Caret> caret(std::uint64_t block, std::size_t offset) const;
  std::optional<locate::Caret> title_caret(std::uint64_t field, std::size_t offset) const;
  // The boxes of the text from the start position to the end position (start
  // first), with a narrow box for each selected paragraph break.
  std::vector<locate::PageRect> selection_rects(std::uint64_t start_block, std::size_t start_offset,
                                                std::uint64_t end_block,
                                                std::size_t end_offset) const;
  // The same boxes on pages [first_page, end_page) alone, made from the blocks those pages hold
  // rather than the whole selection: what a window draws of a long selection.
  std::vector<locate::PageRect> selection_rects_on(std::uint64_t start_block,
                                                   std::size_t start_offset,
                                                   std::uint64_t end_block, std::size_t end_offset,
                                                   std::uint64_t first_page,
                                                   std::uint64_t end_page) const;
  std::vector<locate::PageRect> title_selection_rects(std::uint64_t field, std::size_t start,
                                                      std::size_t end) const;
  // The highlight of whole blocks: each drawn line's glyphs, padded; a cue
  // repeated at the top of a page counts with its block.
  std::vector<locate::PageRect> block_rects(const std::vector<std::uint64_t>& blocks) const;
  // The block lines of a page that can be hit, in row order.
  std::vector<locate::PageLine> lines_on_page(std::uint64_t page) const;
  // The text position nearest to a point: on the nearest line, at its middle.
  std::optional<locate::TextPosition> hit(std::uint64_t page, float x, float y) const;
  std::optional<locate::WordSpan> word_at(std::uint64_t page, float x, float y) const;
  std::optional<locate::TitlePosition> title_hit(std::uint64_t page, float x, float y) const;
  // The nearest line below (`down`) or above the caret, on its page or the
  // pages after (before) it; ties within half a point go to the line nearer
  // to `goal_x`.
  std::optional<locate::PageLine> adjacent_line(const locate::Caret& from, bool down,
                                                float goal_x) const;
  // The position on a line of this document at page x.
  locate::TextPosition position_in_line(const locate::PageLine& line, float x) const;
  // Numbered pages, the last counted by how far down its text runs.
  float length_in_pages() const;
  // The length in pages of each scene, given its heading blocks in script order.
  std::vector<float> scene_lengths(const std::vector<std::uint64_t>& headings) const;
};

std::ostream& operator<<(std::ostream& out, RowKind kind);
std::ostream& operator<<(std::ostream& out, const PageRow& row);

}  // namespace vorlan_layout::typeset
