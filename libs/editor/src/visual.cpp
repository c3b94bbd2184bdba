#include "visual_detail.hpp"

#include <vorlan_editor/segment.hpp>

#include <vorlan_core/text.hpp>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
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

// Extended grapheme cluster boundaries of `s` from `from` to `to` (both included), by byte: ICU
// is given the text from `from` to `to` and the character after it, which is all the right
// context a boundary's rules read. `from` is the start of the text or just after a character
// that no rule joins with what comes before it, so that the answers are those of the whole text.
// Without ICU's data every character boundary counts.
Marks cluster_window(std::string_view s, std::size_t from, std::size_t to, std::size_t& segmented) {
  Marks out{{from, to}, std::vector<bool>(to - from + 1, false), {}};
  // The end of the character that holds or starts at `to`.
  std::size_t stop = std::min(to + 1, s.size());
  while (stop < s.size() && !text::is_boundary(s, stop)) ++stop;
  const std::string_view w = s.substr(from, stop - from);
  segmented += w.size();
  // ASCII without a carriage return (after the direction mark): every character is a cluster.
  const std::size_t mark =
      from == 0 && (s.starts_with("\u200E") || s.starts_with("\u200F")) ? kMarkBytes : 0;
  if (std::all_of(w.begin() + std::ptrdiff_t(std::min(mark, w.size())), w.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; })) {
    for (std::size_t at = from; at <= to; ++at) out.start[at - from] = text::is_boundary(s, at);
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, TextDeleter> ut(
      utext_openUTF8(nullptr, w.data(), static_cast<std::int64_t>(w.size()), &status));
  std::unique_ptr<UBreakIterator, BreakDeleter> it;
  if (U_SUCCESS(status)) it.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_SUCCESS(status)) ubrk_setUText(it.get(), ut.get(), &status);
  if (!it || U_FAILURE(status)) {
    for (std::size_t at = from; at <= to; ++at) out.start[at - from] = text::is_boundary(s, at);
    return out;
  }
  for (std::int32_t at = ubrk_first(it.get()); at != UBRK_DONE; at = ubrk_next(it.get())) {
    const std::size_t b = from + static_cast<std::size_t>(at);
    // ICU steps over an invalid byte on its own; keep to character boundaries.
    if (b <= to && text::is_boundary(s, b)) out.start[b - from] = true;
  }
  if (to == s.size()) out.start[to - from] = true;
  return out;
}

// Whether a character ends every cluster rule's reach backwards: a boundary after it is decided
// by it and what follows alone.
bool starts_clusters_afresh(char32_t c) {
  const auto kind = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
  return (kind == U_GCB_OTHER || kind == U_GCB_CONTROL || kind == U_GCB_LF) &&
         !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC);
}

// Whether a word boundary at `at` is certain and cuts every word rule's reach across it: a space
// before it and, after it, a character that neither joins that space nor is passed over by the
// rules.
bool word_safe(std::string_view s, std::size_t at) {
  if (at == 0 || at >= s.size() || s[at - 1] != ' ') return false;
  std::size_t i = at;
  const char32_t c = text::next(s, i);
  if (c < 0x80) return c != ' ';
  const auto kind = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_WORD_BREAK);
  return kind != U_WB_EXTEND && kind != U_WB_FORMAT && kind != U_WB_ZWJ && kind != U_WB_WSEGSPACE;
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
std::uint8_t level(Paragraph& paragraph, Cursor c) {
  const std::string_view s = paragraph.shaped.text;
  const std::uint8_t own = paragraph.shaped.rtl ? 1 : 0;
  std::size_t owner = c.index;
  if (c.upstream) {
    if (owner == 0) return own;
    text::previous(s, owner);
  }
  if (owner >= s.size()) return own;
  return byte_level(paragraph, owner);
}

// Of two stops at one place on screen, the one to move to from index `from`:
// the one that belongs to the outer run, then one that changes the text position, then the
// logically nearer, then the one that belongs to the character after it.
bool preferred(Paragraph& paragraph, const Stop& a, const Stop& b, std::size_t from) {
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
bool better(Paragraph& paragraph, const Stop& a, const Stop& b, bool rightmost, std::size_t from) {
  if (std::fabs(a.x - b.x) <= kSameX) return preferred(paragraph, a, b, from);
  return rightmost ? a.x > b.x : a.x < b.x;
}

// Word edges of the text from `from` to `to`, each the start of the text after the direction mark,
// its end, or a place word_safe finds: the segmentation of that stretch is the whole text's
// there. An edge at `from` or `to` is known only where that is the text's own start or end.
Marks word_window(std::string_view s, std::size_t from, std::size_t to, std::size_t& segmented) {
  const std::size_t skip = std::min(kMarkBytes, s.size());
  const std::size_t first = from == skip ? from : from + 1, last = to == s.size() ? to : to - 1;
  Marks out{{first, last},
            std::vector<bool>(last + 1 - first, false),
            std::vector<bool>(last + 1 - first, false)};
  const std::string_view w = s.substr(from, to - from);
  segmented += w.size();
  const std::vector<text::Range> segments = segment::word_segments(w);
  // Without ICU's data any text is one segment, and so is the whole text.
  if (segments.size() == 1 && (from != skip || to != s.size()) &&
      segment::word_segments("a b").size() == 1)
    return word_window(s, skip, s.size(), segmented);
  const auto mark = [&](std::vector<bool>& marks, std::size_t at) {
    if (at >= first && at <= last) marks[at - first] = true;
  };
  for (const text::Range& r : segments) {
    if (!has_word_character(w.substr(r.start, r.size()))) continue;
    mark(out.start, from + r.start);
    mark(out.end, from + r.end);
  }
  return out;
}

}  // namespace

Marks all_clusters(std::string_view text) {
  std::size_t segmented = 0;
  return cluster_window(text, 0, text.size(), segmented);
}

Marks all_words(std::string_view text) {
  std::size_t segmented = 0;
  return word_window(text, std::min(kMarkBytes, text.size()), text.size(), segmented);
}

const Marks& clusters(Paragraph& paragraph, text::Range range) {
  const std::string_view s = paragraph.shaped.text;
  const std::size_t to = std::min(range.end, s.size());
  const std::size_t at = std::min(range.start, to);
  for (const Marks& m : paragraph.graphemes) {
    if (m.covered.start <= at && to <= m.covered.end) return m;
  }
  // Back to the start of the text or to a character no rule reaches past.
  std::size_t from = at;
  while (from > 0 && !text::is_boundary(s, from)) --from;
  while (from > 0) {
    std::size_t before = from;
    const char32_t c = text::previous(s, before);
    from = before;
    if (starts_clusters_afresh(c)) break;
  }
  Marks m = cluster_window(s, from, to, paragraph.segmented);
  const std::size_t drop = at - from;
  m.covered.start = at;
  m.start.erase(m.start.begin(), m.start.begin() + std::ptrdiff_t(drop));
  paragraph.graphemes.push_back(std::move(m));
  return paragraph.graphemes.back();
}

const Marks& word_edges(Paragraph& paragraph, std::size_t at) {
  const std::string_view s = paragraph.shaped.text;
  const std::size_t skip = std::min(kMarkBytes, s.size());
  at = std::clamp(at, skip, s.size());
  for (const Marks& m : paragraph.words) {
    if (m.covered.start <= at && at <= m.covered.end) return m;
  }
  // From the nearest safe place before `at` to the nearest after it: about a word.
  std::size_t from = at > skip ? at - 1 : skip;
  while (from > skip && !word_safe(s, from)) --from;
  std::size_t to = at + 1;
  while (to < s.size() && !word_safe(s, to)) ++to;
  to = std::min(to, s.size());
  paragraph.words.push_back(word_window(s, from, to, paragraph.segmented));
  return paragraph.words.back();
}

std::uint8_t byte_level(Paragraph& paragraph, std::size_t at) {
  const Shaped& shaped = paragraph.shaped;
  const std::uint8_t own = shaped.rtl ? 1 : 0;
  if (at >= shaped.text.size()) return own;
  for (const Levels& l : paragraph.levels) {
    if (l.covered.start <= at && at < l.covered.end) return l.level[at - l.covered.start];
  }
  const auto& lines = shaped.layout.lines;
  // The line whose range holds the byte: the last that starts at or before it.
  std::size_t lo = 0, hi = lines.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (lines.box(mid).range.start <= at)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return own;
  const auto& line = lines[lo - 1];
  const std::size_t start = line.range.start, end = std::min(line.range.end, shaped.text.size());
  if (at >= end) return own;
  Levels l{{start, end}, std::vector<std::uint8_t>(end - start, own)};
  for (const auto& run : line.runs) {
    for (std::size_t i = std::max(run.range.start, start); i < std::min(run.range.end, end); ++i)
      l.level[i - start] = run.level;
  }
  paragraph.levels.push_back(std::move(l));
  return paragraph.levels.back().level[at - start];
}

const std::vector<Stop>& Paragraph::stops(std::size_t line) {
  static const std::vector<Stop> kNone;
  if (line >= shaped.layout.lines.size()) return kNone;
  if (const auto known = lines.find(line); known != lines.end()) return known->second;
  const auto& laid = shaped.layout.lines[line];
  const text::Range range = laid.range;
  const Marks& graphemes = clusters(*this, range);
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
    if (!graphemes.start[i - graphemes.covered.start]) continue;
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
  return lines.emplace(line, std::move(out)).first->second;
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
  Cursor at = from;
  // Every step reaches a new place on screen, so the paragraph's places
  // bound the walk; the bound only guards against a layout that cycles.
  const std::size_t limit = 2 * paragraph.shaped.text.size() + 4;
  for (std::size_t n = 0; n < limit; ++n) {
    const Cursor next = step(paragraph, at, right);
    if (next == at) return at;
    // Stepping forward in the text over a word's last character, or
    // backward over its first, puts the caret at the word's edge.
    if (next.index != at.index) {
      const Marks& words = word_edges(paragraph, next.index);
      const std::size_t i = next.index - words.covered.start;
      if (next.index > at.index && words.end[i]) return next;
      if (next.index < at.index && words.start[i]) return next;
    }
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
  if (at_end.index > range.start) {
    const Marks& graphemes = clusters(paragraph, range);
    std::size_t last = at_end.index - 1;  // where the line's last character starts
    while (last > range.start && !graphemes.start[last - graphemes.covered.start]) --last;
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
