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
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlan_editor::visual {

using vorlan_layout::cursor::Cursor;
using vorlan_layout::typeset::Shaped;

// A place the caret can stand on a line, with its x in paragraph points.
struct Stop {
  Cursor cursor;
  float x = 0;
};

// Marks by byte of Shaped::text over the positions `covered` (both ends included), as a
// segmentation of the whole text gives them: `start[i - covered.start]` for position i.
struct Marks {
  vorlan_core::text::Range covered;
  std::vector<bool> start;  // a cluster boundary; or where a word begins
  std::vector<bool> end;    // where a word ends (words only)
};

// The embedding level of each byte in `covered` (end excluded).
struct Levels {
  vorlan_core::text::Range covered;
  std::vector<std::uint8_t> level;
};

// The caret places of a paragraph, and what they are worked out from, each found for the lines
// and words a caret operation reads and kept for its length: an operation costs what it looks
// at, not the paragraph's length.
struct Paragraph {
  const Shaped& shaped;
  std::map<std::size_t, std::vector<Stop>> lines;  // stops by line index
  // Each kept where it was first found, so that what was handed out stays.
  std::deque<Marks> graphemes;  // cluster boundaries
  std::deque<Marks> words;      // word edges
  std::deque<Levels> levels;    // by line
  std::size_t segmented = 0;    // bytes of text segmented so far

  explicit Paragraph(const Shaped& paragraph) : shaped(paragraph) {}
  // The stops of line `line`, left to right; empty for a line the layout lacks.
  const std::vector<Stop>& stops(std::size_t line);
};

// Cluster boundaries covering the positions of `range` (clamped to the text).
const Marks& clusters(Paragraph& paragraph, vorlan_core::text::Range range);
// Word edges covering position `at`: words begin and end only on segments that hold a letter
// or a digit, after the direction mark.
const Marks& word_edges(Paragraph& paragraph, std::size_t at);
// The embedding level of the run that shows byte `at` of the text; the paragraph's own where
// no run does.
std::uint8_t byte_level(Paragraph& paragraph, std::size_t at);

// Whole-text answers, for a paragraph whose operations may read all of it.
Marks all_clusters(std::string_view text);
Marks all_words(std::string_view text);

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
