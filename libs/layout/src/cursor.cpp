#include <vorlan_layout/cursor.hpp>

#include <pango/pango.h>

#include "plain_latin.hpp"

#include <algorithm>
#include <cmath>

namespace vorlan_layout::cursor {

namespace text = vorlan_core::text;
using typeset::Line;
using typeset::Shaped;

namespace {

int units(float points) {
  return static_cast<int>(std::lround(points * PANGO_SCALE));
}
float points(int u) {
  return static_cast<float>(u) / PANGO_SCALE;
}

std::size_t clamp_index(const Shaped& shaped, std::size_t index) {
  return text::floor_boundary(shaped.text, index);
}

using typeset::Piece;

// The piece that holds a byte offset: the line break between two pieces
// belongs to the end of the first.
const Piece& piece_at(const Shaped& shaped, std::size_t index) {
  const auto& pieces = shaped.layout.pieces;
  auto it = std::upper_bound(pieces.begin(), pieces.end(), index,
                             [](std::size_t v, const Piece& p) { return v < p.start; });
  return it == pieces.begin() ? pieces.front() : *std::prev(it);
}

const Piece& piece_of_line(const Shaped& shaped, std::size_t line) {
  const auto& pieces = shaped.layout.pieces;
  auto it = std::upper_bound(pieces.begin(), pieces.end(), line,
                             [](std::size_t v, const Piece& p) { return v < p.first_line; });
  return it == pieces.begin() ? pieces.front() : *std::prev(it);
}

// Whether piece p is followed by one that starts where it ends, at the start of a line: its
// layout then holds that line too (shaped.hpp).
bool soft_end(const Shaped& shaped, const Piece* p) {
  const auto& pieces = shaped.layout.pieces;
  return p + 1 < pieces.data() + pieces.size() && (p + 1)->start == p->end;
}

// The end of piece p's own lines in Layout::lines.
std::size_t own_lines_end(const Shaped& shaped, const Piece& piece) {
  const Piece* p = &piece;
  const auto& pieces = shaped.layout.pieces;
  return p + 1 < pieces.data() + pieces.size() ? (p + 1)->first_line : shaped.layout.lines.size();
}

int local(const Piece& piece, std::size_t index) {
  return static_cast<int>(std::clamp(index, piece.start, piece.end) - piece.start);
}

PangoLayoutLine* pango_line(const Piece& piece, std::size_t line) {
  return pango_layout_get_line_readonly(piece.pango.get(),
                                        static_cast<int>(line - piece.first_line));
}

// The text Pango holds: the same bytes as the piece of Shaped::text except
// that a NUL or an invalid byte became "?", so character counts must be
// taken from it. Offsets here are the piece's own.
int char_offset(const Piece& piece, int index) {
  const char* text = pango_layout_get_text(piece.pango.get());
  return static_cast<int>(g_utf8_pointer_to_offset(text, text + index));
}

int byte_offset(const Piece& piece, int chars) {
  const char* text = pango_layout_get_text(piece.pango.get());
  return static_cast<int>(g_utf8_offset_to_pointer(text, chars) - text);
}

// Byte index of the grapheme that ends at `index` (> 0).
int previous_cursor_position(const Piece& piece, int index) {
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(piece.pango.get(), &n);
  int at = char_offset(piece, index);
  do {
    --at;
  } while (at > 0 && at < n && !attrs[at].is_cursor_position);
  return byte_offset(piece, std::max(at, 0));
}

std::size_t advance_chars(const Piece& piece, int index, int chars) {
  return piece.start +
         static_cast<std::size_t>(byte_offset(piece, char_offset(piece, index) + chars));
}

// The line under y: the first whose bottom lies below y, else the last.
std::size_t line_at_y(const Shaped& shaped, float y) {
  const auto& lines = shaped.layout.lines;
  // Searched by the lines' boxes, which need no moved line made.
  std::size_t lo = 0, hi = lines.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (y < lines.box(mid).bottom) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo < lines.size()) return lo;
  return lines.empty() ? 0 : lines.size() - 1;
}

struct LineX {
  int line = 0;
  int x = 0;  // Pango units from the line's left edge
};

// The x of the boundary before byte `index` of a plain Latin paragraph's line, in Pango units
// from the line's left edge: each byte after the mark is a character and a glyph, whose pen
// positions are whole Pango units; the final space of a line wrapped there has no glyph and no
// width.
int plain_x(const Line& line, std::size_t index) {
  if (line.runs.empty() || line.runs.front().glyphs.empty()) return 0;
  const typeset::GlyphList& glyphs = line.runs.front().glyphs;
  const std::size_t first = glyphs.front().cluster;
  if (index <= first) return 0;
  if (index - first >= glyphs.size()) return units(line.advance);
  return units(glyphs[index - first].x - line.offset);
}

// The line whose characters hold byte `index` (its first when `index` starts a line), the
// last line for the end of the text.
std::size_t plain_line(const Shaped& shaped, std::size_t index) {
  const auto& lines = shaped.layout.lines;
  std::size_t lo = 0, hi = lines.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (index < lines.box(mid).range.start) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo == 0 ? 0 : lo - 1;
}

// As Pango places the cursor in a plain Latin paragraph, whose one left-to-right line after
// another: upstream is the trailing edge of the character before.
LineX locate_plain(const Shaped& shaped, std::size_t index, bool upstream) {
  LineX out;
  if (upstream && index > 0) {
    // The character before: the mark at the start, else the byte before.
    const std::size_t before = index <= typeset::kMarkBytes ? 0 : index - 1;
    const std::size_t line = plain_line(shaped, before);
    out.line = static_cast<int>(line);
    out.x = before == 0 ? 0 : plain_x(shaped.layout.lines[line], before + 1);
    return out;
  }
  const std::size_t line = plain_line(shaped, index);
  out.line = static_cast<int>(line);
  out.x = plain_x(shaped.layout.lines[line], index);
  return out;
}

LineX locate(const Shaped& shaped, Cursor cursor) {
  const std::size_t index = clamp_index(shaped, cursor.index);
  if (typeset::detail::set_as_plain_latin(shaped))
    return locate_plain(shaped, index, cursor.upstream);
  const Piece* piece = &piece_at(shaped, index);
  int at = local(*piece, index);
  bool upstream = cursor.upstream && index > 0;
  if (upstream && at == 0 && piece != &shaped.layout.pieces.front()) {
    // Before the start of a piece: the end of the one before it, which holds the line that
    // follows it too when it ends where this one starts.
    const bool soft = soft_end(shaped, piece - 1);
    --piece;
    at = local(*piece, piece->end);
    upstream = soft;
  }
  LineX out;
  if (upstream && at > 0) {
    pango_layout_index_to_line_x(piece->pango.get(), previous_cursor_position(*piece, at), TRUE,
                                 &out.line, &out.x);
  } else {
    pango_layout_index_to_line_x(piece->pango.get(), at, FALSE, &out.line, &out.x);
    // Past the last character of a line Pango answers with the line's right
    // end; the logical end of a right-to-left line is its left end.
    PangoLayoutLine* line = pango_layout_get_line_readonly(piece->pango.get(), out.line);
    if (line && at >= line->start_index + line->length &&
        pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL)
      out.x = 0;
  }
  out.line += static_cast<int>(piece->first_line);
  const int last = static_cast<int>(shaped.layout.lines.size()) - 1;
  out.line = std::clamp(out.line, 0, std::max(last, 0));
  return out;
}

}  // namespace

std::size_t line_of(const Shaped& shaped, Cursor cursor) {
  if (shaped.layout.lines.empty()) return 0;
  return static_cast<std::size_t>(locate(shaped, cursor).line);
}

Box caret_box(const Shaped& shaped, Cursor cursor, float width) {
  if (shaped.layout.lines.empty()) return {};
  const LineX at = locate(shaped, cursor);
  const Line& line = shaped.layout.lines[static_cast<std::size_t>(at.line)];
  const float x = line.offset + points(at.x);
  return {x, line.top, x + width, line.bottom};
}

Cursor from_point(const Shaped& shaped, float x, float y) {
  if (shaped.layout.lines.empty()) return {};
  const std::size_t i = line_at_y(shaped, y);
  const Line& line = shaped.layout.lines[i];
  const Piece& piece = piece_of_line(shaped, i);
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(pango_line(piece, i), units(x - line.offset), &index, &trailing);
  if (trailing > 0) return {advance_chars(piece, index, trailing), true};
  return {piece.start + static_cast<std::size_t>(index), false};
}

std::vector<std::pair<std::size_t, Box>> selection_boxes(const Shaped& shaped, Cursor start,
                                                         Cursor end) {
  std::vector<std::pair<std::size_t, Box>> out;
  const std::size_t s = clamp_index(shaped, start.index);
  const std::size_t e = clamp_index(shaped, end.index);
  if (s >= e) return out;
  const auto& lines = shaped.layout.lines;
  for (const Piece& piece : shaped.layout.pieces) {
    if (piece.end < s) continue;
    if (piece.start > e) break;
    std::size_t i = piece.first_line;
    const std::size_t own_end = own_lines_end(shaped, piece);
    for (GSList* l = pango_layout_get_lines_readonly(piece.pango.get()); l && i < own_end;
         l = l->next, ++i) {
      const Line& line = lines[i];
      const std::size_t a = std::max(s, line.range.start);
      const std::size_t b = std::min(e, line.range.end);
      if (a >= b) continue;
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(static_cast<PangoLayoutLine*>(l->data), local(piece, a),
                                     local(piece, b), &ranges, &count);
      std::size_t first = out.size();
      for (int k = 0; k < count; ++k) {
        const float x0 = points(ranges[2 * k]) + shaped.layout.pango_dx;
        const float x1 = points(ranges[2 * k + 1]) + shaped.layout.pango_dx;
        if (x1 <= x0) continue;
        if (out.size() > first && x0 <= out.back().second.x1 + 0.001f) {
          out.back().second.x1 = std::max(out.back().second.x1, x1);
          continue;
        }
        out.push_back({i, Box{x0, line.top, x1, line.bottom}});
      }
      g_free(ranges);
    }
  }
  return out;
}

text::Range word_at(const Shaped& shaped, float x, float y) {
  if (shaped.layout.lines.empty()) return {};
  const std::size_t i = line_at_y(shaped, y);
  const Line& line = shaped.layout.lines[i];
  const Piece& piece = piece_of_line(shaped, i);
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(pango_line(piece, i), units(x - line.offset), &index, &trailing);
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(piece.pango.get(), &n);
  const int chars = n - 1;  // one attribute per position between characters
  const int at = std::min(char_offset(piece, index), chars);
  int first = at;
  while (first > 0 && !attrs[first].is_word_boundary) --first;
  int last = std::min(at + 1, chars);
  while (last < chars && !attrs[last].is_word_boundary) ++last;
  return {piece.start + static_cast<std::size_t>(byte_offset(piece, first)),
          piece.start + static_cast<std::size_t>(byte_offset(piece, last))};
}

Cursor move_visually(const Shaped& shaped, Cursor cursor, bool right) {
  const std::size_t index = clamp_index(shaped, cursor.index);
  const auto& pieces = shaped.layout.pieces;
  const Piece* piece = &piece_at(shaped, index);
  int old_index = local(*piece, index);
  int old_trailing = 0;
  if (cursor.upstream && index > 0) {
    if (old_index == 0 && piece != &pieces.front() && soft_end(shaped, piece - 1)) {
      // The end of the line before, which the piece before holds with this one.
      --piece;
      old_index = previous_cursor_position(*piece, local(*piece, piece->end));
      old_trailing = 1;
    } else if (old_index == 0 && piece != &pieces.front()) {
      --piece;
      old_index = local(*piece, piece->end);
    } else if (old_index > 0) {
      old_index = previous_cursor_position(*piece, old_index);
      old_trailing = 1;
    }
  }
  int new_index = 0, new_trailing = 0;
  pango_layout_move_cursor_visually(piece->pango.get(), TRUE, old_index, old_trailing,
                                    right ? 1 : -1, &new_index, &new_trailing);
  // Off either end of a piece: on into the next or the previous one.
  if (new_index == G_MAXINT) {
    if (piece + 1 != pieces.data() + pieces.size()) return {(piece + 1)->start, false};
    return {index, cursor.upstream};
  }
  if (new_index < 0) {
    // Off the start of a line that the piece before holds too: there, as Pango moves inside one
    // layout.
    if (piece != &pieces.front() && soft_end(shaped, piece - 1)) {
      const Piece& before = *(piece - 1);
      pango_layout_move_cursor_visually(before.pango.get(), TRUE, local(before, before.end), 0,
                                        right ? 1 : -1, &new_index, &new_trailing);
      if (new_index < 0 || new_index == G_MAXINT) return {index, cursor.upstream};
      if (new_trailing > 0) return {advance_chars(before, new_index, new_trailing), true};
      return {before.start + static_cast<std::size_t>(new_index), false};
    }
    if (piece != &pieces.front()) return {(piece - 1)->end, true};
    return {index, cursor.upstream};
  }
  if (new_trailing > 0) return {advance_chars(*piece, new_index, new_trailing), true};
  return {piece->start + static_cast<std::size_t>(new_index), false};
}

}  // namespace vorlan_layout::cursor
