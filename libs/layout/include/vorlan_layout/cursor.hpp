#pragma once
// Caret and hit geometry of a shaped paragraph: cursors from byte offsets and
// from points, caret and selection boxes, the word at a point and visual
// cursor motion. Horizontal positions come from the Pango layout, vertical
// ones from the paragraph's own lines (Shaped::layout.lines), so that boxes
// agree with what the rasteriser draws. In a plain Latin paragraph the caret and
// the line of a cursor are read from its lines alone, where Pango would put them,
// so that its Pango layout is not laid out for them.
//
// Threads: these query `Shaped::layout.pango`; call them only on the thread
// that owns the Typesetter that made the paragraph.
#include <vorlan_core/text.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace vorlan_layout::cursor {

// A position between characters of Shaped::text (a byte offset, direction
// mark included) with an affinity: downstream belongs to the character after
// the offset, upstream to the one before it. At a line break the two sides
// lie on different lines; at a direction boundary at different x.
struct Cursor {
  std::size_t index = 0;
  bool upstream = false;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// A rectangle in paragraph coordinates, points.
struct Box {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// The index of the line that shows the cursor. The index is clamped to the
// text and to a character boundary.
std::size_t line_of(const typeset::Shaped& shaped, Cursor cursor);
// The caret of a cursor: `width` wide from its x, as tall as its line.
Box caret_box(const typeset::Shaped& shaped, Cursor cursor, float width);
// The cursor nearest to a point: on the line at y (the first or last line
// when y is above or below them), at the character edge nearest to x.
Cursor from_point(const typeset::Shaped& shaped, float x, float y);
// The boxes covering the text from `start` to `end` (start before end), each
// with the index of its line; one box per run of adjacent glyphs on a line.
std::vector<std::pair<std::size_t, Box>> selection_boxes(const typeset::Shaped& shaped,
                                                         Cursor start, Cursor end);
// The word, or run of spaces or punctuation, under a point, as a byte range of
// Shaped::text (word boundaries by Unicode's rules).
vorlan_core::text::Range word_at(const typeset::Shaped& shaped, float x, float y);
// One cluster to the right (`right`) or to the left in visual order, across
// direction runs and lines. At the visual edge of the paragraph the cursor
// comes back unchanged.
Cursor move_visually(const typeset::Shaped& shaped, Cursor cursor, bool right);

}  // namespace vorlan_layout::cursor
