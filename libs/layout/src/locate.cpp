// Position queries on a typeset Document: between source offsets and page
// geometry, through the display maps and the paragraphs' cursor geometry.
#include <vorlan_layout/cursor.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/locate.hpp>

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <unordered_set>

namespace vorlan_layout::typeset {

using locate::Caret;
using locate::PageLine;
using locate::PageRect;
using locate::Rect;
using locate::TextPosition;
using locate::TitlePosition;
using locate::WordSpan;

namespace {

// Distances are compared in the total order of floats, so that a NaN point
// gives a fixed answer rather than whatever the comparisons happen to say.
bool less(float a, float b) {
  return std::strong_order(a, b) < 0;
}

// Distance of v outside [low, high]; 0 inside.
float gap(float v, float low, float high) {
  if (v < low) return low - v;
  if (v > high) return v - high;
  return 0;
}

const Line* line_of(const Shaped& shaped, std::uint64_t i) {
  if (i >= shaped.layout.lines.size()) return nullptr;
  return &shaped.layout.lines[i];
}

struct Placed {
  std::uint64_t page = 0;
  const PageRow* row = nullptr;
};

// The row that draws line `line` of block `block`, searched from the block's
// first page on.
std::optional<Placed> find_line(const Document& doc, std::uint64_t block, std::uint64_t line) {
  if (block >= doc.first_pages.size()) return std::nullopt;
  for (std::uint64_t p = doc.first_pages[block]; p < doc.pages.size(); ++p) {
    for (const PageRow& row : doc.pages[p].rows) {
      if (row.kind == RowKind::Line && row.owner == block && row.line_start <= line &&
          line < row.line_end)
        return Placed{p, &row};
    }
  }
  return std::nullopt;
}

const Shaped* block_paragraph(const Document& doc, std::uint64_t block) {
  if (block >= doc.shaped.size() || block >= doc.display_maps.size()) return nullptr;
  return doc.shaped[block].get();
}

// The first title-field row of a field, over all pages.
std::optional<Placed> find_title_row(const Document& doc, std::uint64_t field) {
  for (std::uint64_t p = 0; p < doc.pages.size(); ++p) {
    for (const PageRow& row : doc.pages[p].rows) {
      if (row.kind == RowKind::TitleField && row.owner == field) return Placed{p, &row};
    }
  }
  return std::nullopt;
}

Rect moved(const cursor::Box& box, const PageRow& row) {
  return {box.x0 + row.x, box.y0 + row.y, box.x1 + row.x, box.y1 + row.y};
}

float x_left(const Document& doc, const PageLine& line) {
  const Shaped* shaped = block_paragraph(doc, line.block);
  const Line* l = shaped ? line_of(*shaped, line.line) : nullptr;
  return line.x + (l ? l->offset : 0);
}

float x_right(const Document& doc, const PageLine& line) {
  const Shaped* shaped = block_paragraph(doc, line.block);
  const Line* l = shaped ? line_of(*shaped, line.line) : nullptr;
  return x_left(doc, line) + (l ? l->advance : 0);
}

float horizontal_gap(const Document& doc, const PageLine& line, float x) {
  return gap(x, x_left(doc, line), x_right(doc, line));
}

// Whether a candidate with keys (vertical, horizontal) is strictly better
// than the best so far: vertical keys within the tie window let the
// horizontal ones decide.
bool better(float vertical, float horizontal, float best_vertical, float best_horizontal) {
  if (std::fabs(vertical - best_vertical) < locate::kTieWindow)
    return less(horizontal, best_horizontal);
  return less(vertical, best_vertical);
}

std::optional<PageLine> nearest_line(const Document& doc, std::uint64_t page, float x, float y) {
  std::optional<PageLine> best;
  float best_v = 0, best_h = 0;
  for (const PageLine& line : doc.lines_on_page(page)) {
    const float v = gap(y, line.top, line.bottom);
    const float h = horizontal_gap(doc, line, x);
    if (!best || better(v, h, best_v, best_h)) {
      best = line;
      best_v = v;
      best_h = h;
    }
  }
  return best;
}

// The cursor at page x on a placed line, at the line's vertical middle.
std::optional<cursor::Cursor> cursor_on(const Document& doc, const PageLine& line, float x) {
  const Shaped* shaped = block_paragraph(doc, line.block);
  if (!shaped) return std::nullopt;
  return cursor::from_point(*shaped, x - line.x, (line.top + line.bottom) / 2 - line.y);
}

// Where neighbouring boxes overlap vertically they meet half-way, so that
// a highlight is never painted twice.
void meet_halfway(std::vector<PageRect>& rects) {
  for (std::size_t i = 0; i + 1 < rects.size(); ++i) {
    Rect& r = rects[i].rect;
    Rect& n = rects[i + 1].rect;
    if (rects[i].page != rects[i + 1].page) continue;
    if (!(n.x0 < r.x1 && r.x0 < n.x1)) continue;
    if (!(n.y0 < r.y1 && r.y1 < n.y1)) continue;
    const float mid = (r.y1 + n.y0) / 2;
    r.y1 = mid;
    n.y0 = mid;
  }
}

// Where a text position stands: the page and the zero-width box at its
// boundary, as tall as its line.
struct Place {
  std::uint64_t page = 0;
  Rect box;
};

std::optional<Place> caret_place(const Document& doc, std::uint64_t block, std::size_t offset,
                                 bool upstream) {
  const Shaped* shaped = block_paragraph(doc, block);
  if (!shaped) return std::nullopt;
  const std::size_t d = doc.display_maps[block].to_display(offset);
  const cursor::Box box = cursor::caret_box(*shaped, {d, upstream}, 0);
  const float m = (box.y0 + box.y1) / 2;
  // The first line that holds the middle: a paragraph's lines stand one below the other, so it
  // is the first whose bottom is not above it, searched by the lines' boxes.
  const auto& lines = shaped->layout.lines;
  std::uint64_t lo = 0, hi = lines.size();
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (lines.box(mid).bottom < m) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const std::uint64_t line = lo < lines.size() && lines.box(lo).top <= m ? lo : 0;
  const auto placed = find_line(doc, block, line);
  if (!placed) return std::nullopt;
  return Place{placed->page, moved(box, *placed->row)};
}

// The caret box is centred on the boundary it shows: its middle is the text
// position itself, so a press on the drawn caret gives that position back
// even beside glyphs narrower than the caret.
Caret centred(std::uint64_t page, const Rect& boundary) {
  return Caret{page, boundary.x0 - locate::kCaretWidth / 2, boundary.y0, boundary.y1};
}

// Page height available to text, at least 1.
float text_height(const Document& doc) {
  return std::max(doc.page_height - doc.margin_top - doc.margin_bottom, 1.0f);
}

}  // namespace

std::optional<Caret> Document::caret_at(std::uint64_t block, std::size_t offset,
                                        bool upstream) const {
  const auto at = caret_place(*this, block, offset, upstream);
  if (!at) return std::nullopt;
  return centred(at->page, at->box);
}

std::optional<Caret> Document::caret(std::uint64_t block, std::size_t offset) const {
  return caret_at(block, offset, false);
}

std::optional<Caret> Document::title_caret(std::uint64_t field, std::size_t offset) const {
  if (field >= title_maps.size()) return std::nullopt;
  const auto placed = find_title_row(*this, field);
  if (!placed || placed->row->shaped >= shaped.size()) return std::nullopt;
  const std::size_t d = title_maps[field].to_display(offset);
  const cursor::Box box = cursor::caret_box(*shaped[placed->row->shaped], {d, false}, 0);
  return centred(placed->page, moved(box, *placed->row));
}

std::vector<PageRect> Document::selection_rects(std::uint64_t start_block, std::size_t start_offset,
                                                std::uint64_t end_block,
                                                std::size_t end_offset) const {
  std::vector<PageRect> out;
  if (display_maps.empty()) return out;
  const std::uint64_t last = std::min<std::uint64_t>(end_block, display_maps.size() - 1);
  for (std::uint64_t b = start_block; b <= last; ++b) {
    const Shaped* shaped = block_paragraph(*this, b);
    if (!shaped) continue;
    const display::DisplayMap& map = display_maps[b];
    const std::size_t s = std::min(b == start_block ? start_offset : 0, map.source_len);
    const std::size_t e = std::min(b == end_block ? end_offset : map.source_len, map.source_len);
    const std::size_t ds = map.to_display(s);
    const std::size_t de = map.to_display(e);
    if (ds < de) {
      for (const auto& [line, box] : cursor::selection_boxes(*shaped, {ds, false}, {de, true})) {
        const auto placed = find_line(*this, b, line);
        if (placed) out.push_back({placed->page, moved(box, *placed->row)});
      }
    } else if (b != end_block) {
      // The selected paragraph break: a box past the end of the text, on
      // the side where a right-to-left line ends.
      if (const auto at = caret_place(*this, b, s, false)) {
        Rect r = at->box;
        if (shaped->rtl) {
          r.x0 -= locate::kBreakWidth;
        } else {
          r.x1 += locate::kBreakWidth;
        }
        out.push_back({at->page, r});
      }
    }
  }
  meet_halfway(out);
  return out;
}

std::vector<PageRect> Document::selection_rects_on(std::uint64_t start_block,
                                                   std::size_t start_offset,
                                                   std::uint64_t end_block, std::size_t end_offset,
                                                   std::uint64_t first_page,
                                                   std::uint64_t end_page) const {
  end_page = std::min<std::uint64_t>(end_page, pages.size());
  // The blocks with a line on those pages: a box is drawn on the page of its line, and the boxes
  // of other blocks meet none of theirs halfway (that takes a box on the same page).
  std::uint64_t low = kNoOwner, high = 0;
  for (std::uint64_t p = first_page; p < end_page; ++p)
    for (const PageRow& row : pages[p].rows)
      if ((row.kind == RowKind::Line || row.kind == RowKind::Cue) &&
          row.owner < display_maps.size()) {
        low = std::min(low, row.owner);
        high = std::max(high, row.owner);
      }
  if (low == kNoOwner) return {};
  if (start_block < low) {
    start_block = low;
    start_offset = 0;
  }
  // Up to the start of the block after the last, so that the last one's break is selected as in
  // the whole selection.
  if (end_block > high + 1) {
    end_block = high + 1;
    end_offset = 0;
  }
  if (start_block > end_block) return {};
  auto out = selection_rects(start_block, start_offset, end_block, end_offset);
  std::erase_if(out, [&](const PageRect& r) { return r.page < first_page || r.page >= end_page; });
  return out;
}

std::vector<PageRect> Document::title_selection_rects(std::uint64_t field, std::size_t start,
                                                      std::size_t end) const {
  std::vector<PageRect> out;
  if (field >= title_maps.size() || start >= end) return out;
  const auto placed = find_title_row(*this, field);
  if (!placed || placed->row->shaped >= shaped.size()) return out;
  const display::DisplayMap& map = title_maps[field];
  for (const auto& [line, box] :
       cursor::selection_boxes(*shaped[placed->row->shaped], {map.to_display(start), false},
                               {map.to_display(end), true}))
    out.push_back({placed->page, moved(box, *placed->row)});
  return out;
}

std::vector<PageRect> Document::block_rects(const std::vector<std::uint64_t>& blocks) const {
  std::vector<PageRect> out;
  const std::unordered_set<std::uint64_t> wanted(blocks.begin(), blocks.end());
  if (wanted.empty()) return out;
  for (std::uint64_t p = 0; p < pages.size(); ++p) {
    for (const PageRow& row : pages[p].rows) {
      if (row.kind != RowKind::Line && row.kind != RowKind::Cue) continue;
      if (!wanted.contains(row.owner) || row.shaped >= shaped.size()) continue;
      const Shaped& paragraph = *shaped[row.shaped];
      for (std::uint64_t i = row.line_start; i < row.line_end; ++i) {
        const Line* line = line_of(paragraph, i);
        if (!line) continue;
        float x_min = std::numeric_limits<float>::infinity();
        float x_max = -std::numeric_limits<float>::infinity();
        for (const Run& run : line->runs) {
          x_min = std::min(x_min, run.offset);
          x_max = std::max(x_max, run.offset + run.advance);
        }
        if (!(x_max > x_min)) continue;
        out.push_back({p,
                       {row.x + x_min - locate::kHighlightPad, row.y + line->top,
                        row.x + x_max + locate::kHighlightPad, row.y + line->bottom}});
      }
    }
  }
  return out;
}

std::vector<PageLine> Document::lines_on_page(std::uint64_t page) const {
  std::vector<PageLine> out;
  if (page >= pages.size()) return out;
  for (const PageRow& row : pages[page].rows) {
    if (row.kind != RowKind::Line || row.shaped >= shaped.size()) continue;
    const Shaped& paragraph = *shaped[row.shaped];
    for (std::uint64_t i = row.line_start; i < row.line_end; ++i) {
      const Line* line = line_of(paragraph, i);
      if (!line) continue;
      out.push_back({page, row.owner, i, row.x, row.y, row.y + line->top, row.y + line->bottom});
    }
  }
  return out;
}

std::optional<TextPosition> Document::hit(std::uint64_t page, float x, float y) const {
  const auto line = nearest_line(*this, page, x, y);
  if (!line) return std::nullopt;
  const auto at = cursor_on(*this, *line, x);
  if (!at) return std::nullopt;
  return TextPosition{line->block, display_maps[line->block].to_source(at->index)};
}

std::optional<WordSpan> Document::word_at(std::uint64_t page, float x, float y) const {
  const auto line = nearest_line(*this, page, x, y);
  if (!line) return std::nullopt;
  const Shaped* shaped = block_paragraph(*this, line->block);
  if (!shaped) return std::nullopt;
  const auto word = cursor::word_at(*shaped, x - line->x, (line->top + line->bottom) / 2 - line->y);
  const display::DisplayMap& map = display_maps[line->block];
  return WordSpan{line->block, {map.to_source(word.start), map.to_source(word.end)}};
}

std::optional<TitlePosition> Document::title_hit(std::uint64_t page, float x, float y) const {
  if (page >= pages.size()) return std::nullopt;
  const PageRow* best_row = nullptr;
  const Line* best_line = nullptr;
  float best = 0;
  for (const PageRow& row : pages[page].rows) {
    if (row.kind != RowKind::TitleField || row.shaped >= shaped.size()) continue;
    for (std::uint64_t i = row.line_start; i < row.line_end; ++i) {
      const Line* line = line_of(*shaped[row.shaped], i);
      if (!line) continue;
      const float top = row.y + line->top;
      const float bottom = row.y + line->bottom;
      const float left = row.x + line->offset;
      const float right = left + line->advance;
      const float dy = top > y ? top - y : std::max(0.0f, y - bottom);
      const float dx = left > x ? left - x : std::max(0.0f, x - right);
      const float score = locate::kTitleVerticalWeight * dy + dx;
      if (!best_line || less(score, best)) {
        best_row = &row;
        best_line = line;
        best = score;
      }
    }
  }
  if (!best_line || best_row->owner >= title_maps.size()) return std::nullopt;
  const cursor::Cursor at = cursor::from_point(*shaped[best_row->shaped], x - best_row->x,
                                               (best_line->top + best_line->bottom) / 2);
  const display::DisplayMap& map = title_maps[best_row->owner];
  return TitlePosition{best_row->owner, std::min(map.to_source(at.index), map.source_len)};
}

std::optional<PageLine> Document::adjacent_line(const Caret& from, bool down, float goal_x) const {
  const float m = (from.top + from.bottom) / 2;
  if (from.page >= pages.size()) return std::nullopt;
  for (std::uint64_t p = from.page;;) {
    std::optional<PageLine> best;
    float best_key = 0, best_h = 0;
    for (const PageLine& line : lines_on_page(p)) {
      if (p == from.page && (down ? !(m <= line.top) : !(m >= line.bottom))) continue;
      // Going down the smallest top is nearest, going up the largest bottom:
      // negate the bottom so that smaller is better both ways.
      const float key = down ? line.top : -line.bottom;
      const float h = horizontal_gap(*this, line, goal_x);
      if (!best || better(key, h, best_key, best_h)) {
        best = line;
        best_key = key;
        best_h = h;
      }
    }
    if (best) return best;
    if (down) {
      if (++p >= pages.size()) return std::nullopt;
    } else {
      if (p == 0) return std::nullopt;
      --p;
    }
  }
}

TextPosition Document::position_in_line(const PageLine& line, float x) const {
  const auto at = cursor_on(*this, line, x);
  if (!at) return {line.block, 0};
  return {line.block, display_maps[line.block].to_source(at->index)};
}

float Document::length_in_pages() const {
  std::uint64_t numbered = 0;
  std::uint64_t last = 0;
  for (std::uint64_t p = 0; p < pages.size(); ++p) {
    if (!pages[p].numbered) continue;
    ++numbered;
    last = p;
  }
  if (numbered == 0) return 0;
  float used = margin_top;
  for (const PageLine& line : lines_on_page(last)) used = std::max(used, line.bottom);
  const float fraction = std::clamp((used - margin_top) / text_height(*this), 0.0f, 1.0f);
  return static_cast<float>(numbered - 1) + fraction;
}

std::vector<float> Document::scene_lengths(const std::vector<std::uint64_t>& headings) const {
  // Numbered pages before each page, so that a position costs no page walk.
  std::vector<std::uint64_t> numbered_before(pages.size() + 1, 0);
  for (std::size_t p = 0; p < pages.size(); ++p)
    numbered_before[p + 1] = numbered_before[p] + (pages[p].numbered ? 1 : 0);

  std::vector<std::optional<float>> positions;
  positions.reserve(headings.size());
  for (const std::uint64_t block : headings) {
    const auto c = caret(block, 0);
    if (!c) {
      positions.push_back(std::nullopt);
      continue;
    }
    const float fraction = std::clamp((c->top - margin_top) / text_height(*this), 0.0f, 1.0f);
    positions.push_back(static_cast<float>(numbered_before[c->page]) + fraction);
  }

  const float total = length_in_pages();
  std::vector<float> out(headings.size(), 0);
  std::optional<float> next;  // the nearest known position after heading i
  for (std::size_t i = headings.size(); i-- > 0;) {
    const float end = next.value_or(total);
    const float length = end - positions[i].value_or(total);
    out[i] = std::max(length, 0.0f);
    if (positions[i]) next = positions[i];
  }
  return out;
}

}  // namespace vorlan_layout::typeset

namespace vorlan_layout::locate {

std::ostream& operator<<(std::ostream& out, const Caret& caret) {
  return out << "Caret{page " << caret.page << ", x " << caret.x << ", " << caret.top << ".."
             << caret.bottom << "}";
}

std::ostream& operator<<(std::ostream& out, const PageLine& line) {
  return out << "PageLine{page " << line.page << ", block " << line.block << ", line " << line.line
             << ", at (" << line.x << ", " << line.y << "), " << line.top << ".." << line.bottom
             << "}";
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << "(" << rect.x0 << ", " << rect.y0 << ")-(" << rect.x1 << ", " << rect.y1 << ")";
}

std::ostream& operator<<(std::ostream& out, const PageRect& rect) {
  return out << "page " << rect.page << " " << rect.rect;
}

std::ostream& operator<<(std::ostream& out, const TextPosition& position) {
  return out << "block " << position.block << " @" << position.offset;
}

std::ostream& operator<<(std::ostream& out, const TitlePosition& position) {
  return out << "field " << position.field << " @" << position.offset;
}

std::ostream& operator<<(std::ostream& out, const WordSpan& span) {
  return out << "block " << span.block << " " << span.range;
}

}  // namespace vorlan_layout::locate
