#include <vorlan_layout/cursor.hpp>

#include <pango/pango.h>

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

// The text Pango holds: the same bytes as Shaped::text except that a NUL or
// an invalid byte became "?", so character counts must be taken from it.
const char* pango_text(const Shaped& shaped) {
  return pango_layout_get_text(shaped.layout.pango.get());
}

int char_offset(const Shaped& shaped, std::size_t index) {
  return static_cast<int>(g_utf8_pointer_to_offset(pango_text(shaped), pango_text(shaped) + index));
}

std::size_t byte_offset(const Shaped& shaped, int chars) {
  const char* text = pango_text(shaped);
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(text, chars) - text);
}

// Byte index of the grapheme that ends at `index`.
std::size_t previous_cursor_position(const Shaped& shaped, std::size_t index) {
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(shaped.layout.pango.get(), &n);
  int at = char_offset(shaped, index);
  do {
    --at;
  } while (at > 0 && at < n && !attrs[at].is_cursor_position);
  return byte_offset(shaped, std::max(at, 0));
}

std::size_t advance_chars(const Shaped& shaped, std::size_t index, int chars) {
  return byte_offset(shaped, char_offset(shaped, index) + chars);
}

// The line under y: the first whose bottom lies below y, else the last.
std::size_t line_at_y(const Shaped& shaped, float y) {
  const auto& lines = shaped.layout.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (y < lines[i].bottom) return i;
  }
  return lines.empty() ? 0 : lines.size() - 1;
}

struct LineX {
  int line = 0;
  int x = 0;  // Pango units from the line's left edge
};

LineX locate(const Shaped& shaped, Cursor cursor) {
  const std::size_t index = clamp_index(shaped, cursor.index);
  LineX out;
  if (cursor.upstream && index > 0) {
    pango_layout_index_to_line_x(shaped.layout.pango.get(),
                                 static_cast<int>(previous_cursor_position(shaped, index)), TRUE,
                                 &out.line, &out.x);
  } else {
    pango_layout_index_to_line_x(shaped.layout.pango.get(), static_cast<int>(index), FALSE,
                                 &out.line, &out.x);
    // Past the last character of a line Pango answers with the line's right
    // end; the logical end of a right-to-left line is its left end.
    PangoLayoutLine* line = pango_layout_get_line_readonly(shaped.layout.pango.get(), out.line);
    if (line && static_cast<int>(index) >= line->start_index + line->length &&
        pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL)
      out.x = 0;
  }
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
  PangoLayoutLine* pango_line =
      pango_layout_get_line_readonly(shaped.layout.pango.get(), static_cast<int>(i));
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(pango_line, units(x - line.offset), &index, &trailing);
  if (trailing > 0) return {advance_chars(shaped, static_cast<std::size_t>(index), trailing), true};
  return {static_cast<std::size_t>(index), false};
}

std::vector<std::pair<std::size_t, Box>> selection_boxes(const Shaped& shaped, Cursor start,
                                                         Cursor end) {
  std::vector<std::pair<std::size_t, Box>> out;
  const std::size_t s = clamp_index(shaped, start.index);
  const std::size_t e = clamp_index(shaped, end.index);
  if (s >= e) return out;
  const auto& lines = shaped.layout.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::size_t a = std::max(s, line.range.start);
    const std::size_t b = std::min(e, line.range.end);
    if (a >= b) continue;
    PangoLayoutLine* pango_line =
        pango_layout_get_line_readonly(shaped.layout.pango.get(), static_cast<int>(i));
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(pango_line, static_cast<int>(a), static_cast<int>(b), &ranges,
                                   &count);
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
  return out;
}

text::Range word_at(const Shaped& shaped, float x, float y) {
  if (shaped.layout.lines.empty()) return {};
  const std::size_t i = line_at_y(shaped, y);
  const Line& line = shaped.layout.lines[i];
  PangoLayoutLine* pango_line =
      pango_layout_get_line_readonly(shaped.layout.pango.get(), static_cast<int>(i));
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(pango_line, units(x - line.offset), &index, &trailing);
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(shaped.layout.pango.get(), &n);
  const int chars = n - 1;  // one attribute per position between characters
  const int at = std::min(char_offset(shaped, static_cast<std::size_t>(index)), chars);
  int first = at;
  while (first > 0 && !attrs[first].is_word_boundary) --first;
  int last = std::min(at + 1, chars);
  while (last < chars && !attrs[last].is_word_boundary) ++last;
  return {byte_offset(shaped, first), byte_offset(shaped, last)};
}

Cursor move_visually(const Shaped& shaped, Cursor cursor, bool right) {
  const std::size_t index = clamp_index(shaped, cursor.index);
  int old_index = static_cast<int>(index);
  int old_trailing = 0;
  if (cursor.upstream && index > 0) {
    old_index = static_cast<int>(previous_cursor_position(shaped, index));
    old_trailing = 1;
  }
  int new_index = 0, new_trailing = 0;
  pango_layout_move_cursor_visually(shaped.layout.pango.get(), TRUE, old_index, old_trailing,
                                    right ? 1 : -1, &new_index, &new_trailing);
  if (new_index < 0 || new_index == G_MAXINT) return {index, cursor.upstream};
  if (new_trailing > 0) {
    return {advance_chars(shaped, static_cast<std::size_t>(new_index), new_trailing), true};
  }
  return {static_cast<std::size_t>(new_index), false};
}

}  // namespace vorlan_layout::cursor
