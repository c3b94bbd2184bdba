#include "visual_detail.hpp"

#include <vorlan_editor/segment.hpp>

#include <vorlan_core/text.hpp>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorlan_editor::visual {

namespace text = vorlan_core::text;
using vorlan_layout::typeset::kMarkBytes;

namespace {

// Caret places closer than this stand at the same place on screen, points.
constexpr float kSameX = 0.01f;

struct BreakDeleter {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
struct TextDeleter {
  void operator()(UText* t) const { utext_close(t); }
};

// Extended grapheme cluster boundaries (both ends included), by byte. Without
// ICU's data every character boundary counts.
std::vector<bool> grapheme_boundaries(std::string_view s) {
  // After the direction mark, ASCII without a carriage return: every character is a cluster.
  if ((s.starts_with("\u200E") || s.starts_with("\u200F")) &&
      std::all_of(s.begin() + kMarkBytes, s.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; })) {
    std::vector<bool> out(s.size() + 1, true);
    out[1] = out[2] = false;  // inside the mark
    return out;
  }
  std::vector<bool> out(s.size() + 1, false);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, TextDeleter> ut(
      utext_openUTF8(nullptr, s.data(), static_cast<std::int64_t>(s.size()), &status));
  std::unique_ptr<UBreakIterator, BreakDeleter> it;
  if (U_SUCCESS(status)) it.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_SUCCESS(status)) ubrk_setUText(it.get(), ut.get(), &status);
  if (!it || U_FAILURE(status)) {
    for (std::size_t at = 0; at <= s.size(); ++at) out[at] = text::is_boundary(s, at);
    return out;
  }
  for (std::int32_t at = ubrk_first(it.get()); at != UBRK_DONE; at = ubrk_next(it.get())) {
    const auto b = static_cast<std::size_t>(at);
    // ICU steps over an invalid byte on its own; keep to character boundaries.
    if (b <= s.size() && text::is_boundary(s, b)) out[b] = true;
  }
  out[s.size()] = true;
  return out;
}

bool has_word_character(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const char32_t c = text::next(s, at);
    if (text::is_alphabetic(c) || text::is_numeric(c)) return true;
  }
  return false;
}

std::size_t distance(std::size_t a, std::size_t b) {
  return a > b ? a - b : b - a;
}

// The embedding level of the character a caret belongs to; a caret with no such character (at
// the text's end) has the paragraph's own. Where runs meet, the positions at their edge show at
// the same place; the one that belongs to the outer run (the lower level: the paragraph's own
// text around an Urdu phrase, the phrase around its digits) is where typing continues as the
// reader expects, and so each position of a line is the pick at one place on screen.
std::uint8_t level(const Paragraph& paragraph, Cursor c) {
  const std::string_view s = paragraph.shaped.text;
  const std::uint8_t own = paragraph.shaped.rtl ? 1 : 0;
  std::size_t owner = c.index;
  if (c.upstream) {
    if (owner == 0) return own;
    text::previous(s, owner);
  }
  if (owner >= s.size()) return own;
  return paragraph.levels[owner];
}

// Of two stops at one place on screen, the one to move to from index `from`:
// the one that belongs to the outer run, then one that changes the text position, then the
// logically nearer, then the one that belongs to the character after it.
bool preferred(const Paragraph& paragraph, const Stop& a, const Stop& b, std::size_t from) {
  const std::uint8_t a_level = level(paragraph, a.cursor), b_level = level(paragraph, b.cursor);
  if (a_level != b_level) return a_level < b_level;
  const bool a_moves = a.cursor.index != from, b_moves = b.cursor.index != from;
  if (a_moves != b_moves) return a_moves;
  const std::size_t da = distance(a.cursor.index, from), db = distance(b.cursor.index, from);
  if (da != db) return da < db;
  return !a.cursor.upstream && b.cursor.upstream;
}

// Whether `a` is a better pick than `b`: further in the wanted direction
// (`rightmost`) or nearer to it, with places on screen compared loosely.
bool better(const Paragraph& paragraph, const Stop& a, const Stop& b, bool rightmost,
            std::size_t from) {
  if (std::fabs(a.x - b.x) <= kSameX) return preferred(paragraph, a, b, from);
  return rightmost ? a.x > b.x : a.x < b.x;
}

}  // namespace

Paragraph::Paragraph(const Shaped& paragraph)
    : shaped(paragraph),
      lines(paragraph.layout.lines.size()),
      levels(paragraph.text.size(), paragraph.rtl ? 1 : 0) {
  for (const auto& line : shaped.layout.lines) {
    for (const auto& run : line.runs) {
      for (std::size_t i = run.range.start; i < std::min(run.range.end, shaped.text.size()); ++i)
        levels[i] = run.level;
    }
  }
}

void Paragraph::find_words() {
  if (!word_start.empty()) return;
  word_start.assign(shaped.text.size() + 1, false);
  word_end.assign(shaped.text.size() + 1, false);
  // Segments of the text after the direction mark, so that the mark never
  // joins a word.
  const std::string_view all = shaped.text;
  const std::size_t skip = std::min(kMarkBytes, all.size());
  const std::string_view body = all.substr(skip);
  for (const text::Range& r : segment::word_segments(body)) {
    if (!has_word_character(body.substr(r.start, r.size()))) continue;
    word_start[skip + r.start] = true;
    word_end[skip + r.end] = true;
  }
}

const std::vector<Stop>& Paragraph::stops(std::size_t line) {
  static const std::vector<Stop> kNone;
  if (line >= lines.size()) return kNone;
  if (lines[line]) return *lines[line];
  if (graphemes.empty()) graphemes = grapheme_boundaries(shaped.text);
  const auto& laid = shaped.layout.lines[line];
  const text::Range range = laid.range;
  // The two sides of a position show at different places only where runs
  // meet (direction or style changes) and at the ends of the line; inside a
  // run the trailing edge of one character is the leading edge of the next.
  std::vector<std::size_t> edges{range.start, range.end};
  for (const auto& run : laid.runs) {
    edges.push_back(run.range.start);
    edges.push_back(run.range.end);
  }
  const auto is_edge = [&](std::size_t i) {
    return std::find(edges.begin(), edges.end(), i) != edges.end();
  };
  std::vector<Stop> out;
  // Offsets inside or before the direction mark show the same place as the
  // one just after it.
  const std::size_t first = std::max(range.start, std::min(kMarkBytes, shaped.text.size()));
  const std::size_t last = std::min(range.end, shaped.text.size());
  for (std::size_t i = first; i <= last; ++i) {
    if (!graphemes[i]) continue;
    const bool edge = is_edge(i);
    std::optional<float> downstream_x;
    for (const bool upstream : {false, true}) {
      if (upstream && !edge) continue;
      const Cursor c{i, upstream};
      if (edge && vorlan_layout::cursor::line_of(shaped, c) != line) continue;
      const float x = vorlan_layout::cursor::caret_box(shaped, c, 0).x0;
      if (upstream && downstream_x && std::fabs(*downstream_x - x) <= kSameX) continue;
      if (!upstream) downstream_x = x;
      out.push_back({c, x});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Stop& a, const Stop& b) { return a.x < b.x; });
  lines[line] = std::move(out);
  return *lines[line];
}

Cursor step(Paragraph& paragraph, Cursor from, bool right) {
  const Shaped& shaped = paragraph.shaped;
  if (shaped.layout.lines.empty()) return from;
  const std::size_t line = vorlan_layout::cursor::line_of(shaped, from);
  const float x = vorlan_layout::cursor::caret_box(shaped, from, 0).x0;

  std::optional<Stop> best;
  for (const Stop& s : paragraph.stops(line)) {
    if (right ? !(s.x > x + kSameX) : !(s.x < x - kSameX)) continue;
    // The nearest place on the wanted side.
    if (!best || better(paragraph, s, *best, !right, from.index)) best = s;
  }
  if (best) return best->cursor;

  // Past the end of the line on screen: the line before or after it, in
  // logical order, entered at its near edge.
  const bool next_line = right != shaped.rtl;
  if (!next_line && line == 0) return from;
  const std::size_t other = next_line ? line + 1 : line - 1;
  for (const Stop& s : paragraph.stops(other)) {
    if (!best || better(paragraph, s, *best, !right, from.index)) best = s;
  }
  return best ? best->cursor : from;
}

Cursor word_step(Paragraph& paragraph, Cursor from, bool right) {
  paragraph.find_words();
  Cursor at = from;
  // Every step reaches a new place on screen, so the paragraph's places
  // bound the walk; the bound only guards against a layout that cycles.
  const std::size_t limit = 2 * paragraph.shaped.text.size() + 4;
  for (std::size_t n = 0; n < limit; ++n) {
    const Cursor next = step(paragraph, at, right);
    if (next == at) return at;
    // Stepping forward in the text over a word's last character, or
    // backward over its first, puts the caret at the word's edge.
    if (next.index > at.index && paragraph.word_end[next.index]) return next;
    if (next.index < at.index && paragraph.word_start[next.index]) return next;
    at = next;
  }
  return at;
}

Cursor line_edge(Paragraph& paragraph, Cursor from, bool end) {
  const Shaped& shaped = paragraph.shaped;
  if (shaped.layout.lines.empty()) return from;
  const std::size_t line = vorlan_layout::cursor::line_of(shaped, from);
  const text::Range range = shaped.layout.lines[line].range;
  if (!end) return {range.start, false};
  const Cursor at_end{std::min(range.end, shaped.text.size()), false};
  if (vorlan_layout::cursor::line_of(shaped, at_end) == line) return at_end;
  // A wrapped line: its end belongs to the next line. A line that broke at
  // a space stops before that space, where a press past the line's end
  // lands too; one that broke inside a word or after a hyphen keeps all its
  // characters, so the caret stands after the last of them, on this line's
  // side of the break.
  if (paragraph.graphemes.empty()) paragraph.graphemes = grapheme_boundaries(shaped.text);
  if (at_end.index > range.start) {
    std::size_t last = at_end.index - 1;  // where the line's last character starts
    while (last > range.start && !paragraph.graphemes[last]) --last;
    std::size_t at = last;
    if (!text::is_white_space(text::next(shaped.text, at))) {
      const Cursor upstream{at_end.index, true};
      if (vorlan_layout::cursor::line_of(shaped, upstream) == line) return upstream;
    }
    return {last, false};
  }
  return {at_end.index, true};
}

}  // namespace vorlan_editor::visual
