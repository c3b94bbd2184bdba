#pragma once
// Visual caret motion over one shaped paragraph, in the layout's own caret
// geometry: a step goes to the nearest caret place to the left or right on
// screen, so that what the caret does matches where the page draws it for
// the affinity the editor remembers.
//
// Pango's own visual motion moves its "strong" cursor and ignores the side a
// caret was drawn on at a direction boundary, so a step from the drawn caret
// could go backwards on screen; and from just after the direction mark it
// wraps to the line's far end. Positions here are indices into Shaped::text
// (direction mark included).
//
// Threads: queries the paragraph's Pango layout; the Typesetter's thread only.
#include <vorlan_layout/cursor.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlan_editor::visual {

using vorlan_layout::cursor::Cursor;
using vorlan_layout::typeset::Shaped;

// A place the caret can stand on a line, with its x in paragraph points.
struct Stop {
  Cursor cursor;
  float x = 0;
};

// The caret places of a paragraph, worked out a line at a time and kept for
// the length of one caret operation.
struct Paragraph {
  const Shaped& shaped;
  std::vector<std::optional<std::vector<Stop>>> lines;  // by line index, filled on demand
  std::vector<bool>
      graphemes;  // cluster boundaries per byte of Shaped::text and its end; on demand
  std::vector<bool> word_start;  // the same size: where words begin and end; find_words
  std::vector<bool> word_end;
  std::vector<std::uint8_t> levels;  // per byte: the embedding level of its run

  explicit Paragraph(const Shaped& paragraph);
  // Fills word_start and word_end, once: only a step by words reads them.
  void find_words();
  // The stops of line `line`, left to right; empty for a line the layout lacks.
  const std::vector<Stop>& stops(std::size_t line);
};

// One caret place to the right (`right`) or left on screen, onto the next or
// previous line at the end of one; unchanged at the edge of the paragraph.
Cursor step(Paragraph& paragraph, Cursor from, bool right);
// Steps until the caret stands at the right (`right`) or left edge of a word
// it crossed, or at the paragraph's edge.
Cursor word_step(Paragraph& paragraph, Cursor from, bool right);
// The logical start or end (`end`) of the line that shows `from`. The end of
// a wrapped line is just before its last character (the space it broke at),
// so that the caret stays on that line.
Cursor line_edge(Paragraph& paragraph, Cursor from, bool end);

}  // namespace vorlan_editor::visual
