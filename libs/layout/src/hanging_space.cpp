#include "hanging_space.hpp"

#include <pango/pango.h>

#include <hb.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vorlan_layout::typeset::detail {

namespace text = vorlan_core::text;

namespace {

std::int64_t hyphen_width(PangoFont* font) {
  if (!font) return 0;
  hb_font_t* hb = pango_font_get_hb_font(font);
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(hb, 0x2010, &glyph) && !hb_font_get_nominal_glyph(hb, '-', &glyph))
    return 0;
  return hb_font_get_glyph_h_advance(hb, glyph);
}

// Whether the character at `i` of a line from `start` may hang at its end: white space, or a dash
// right after another character than white space.
bool hangs(std::span<const BreakChar> chars, std::size_t start, std::size_t i) {
  return chars[i].white || (chars[i].dash && i > start && !chars[i - 1].white);
}

// The end of the line that starts at `start`: the last break opportunity
// whose text, less the white space and final dashes before it, fits; when not
// even one word fits, the last character break that fits with its hyphen (at
// least one character).
std::size_t line_end(std::span<const BreakChar> chars, std::size_t start, std::int64_t width) {
  const std::size_t n = chars.size();
  std::size_t best = start;
  std::int64_t used = 0, content = 0;
  for (std::size_t i = start; i < n; ++i) {
    used += chars[i].width;
    if (!hangs(chars, start, i)) content = used;
    if (content > width) break;
    if (i + 1 == n || chars[i + 1].line_break) best = i + 1;
  }
  if (best > start) return best;

  best = start + 1;
  used = 0;
  for (std::size_t i = start; i < n; ++i) {
    used += chars[i].width;
    const std::size_t at = i + 1;
    if (at < n && !chars[at].char_break) continue;
    const std::int64_t extra = at < n && chars[at].inserts_hyphen ? chars[i].hyphen : 0;
    if (used + extra > width) break;
    best = at;
  }
  return best;
}

// The advance of a character alone in `font`, in Pango units.
std::optional<std::int64_t> char_width(PangoFont* font, gunichar c) {
  if (!font) return std::nullopt;
  hb_font_t* hb = pango_font_get_hb_font(font);
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(hb, c, &glyph)) return std::nullopt;
  return hb_font_get_glyph_h_advance(hb, glyph);
}

}  // namespace

std::vector<CharRange> hanging_spaces(std::span<const BreakChar> chars, std::int64_t width) {
  std::vector<CharRange> out;
  for (std::size_t start = 0; start < chars.size();) {
    const std::size_t end = line_end(chars, start, width);
    // The white space at the line's end, and the dashes before it.
    std::size_t tail = end;
    while (tail > start && chars[tail - 1].white) --tail;
    while (tail > start && chars[tail - 1].dash && hangs(chars, start, tail - 1)) --tail;
    std::int64_t used = 0;
    for (std::size_t i = start; i < tail; ++i) used += chars[i].width;
    std::size_t keep = tail;
    while (keep < end && used + chars[keep].width <= width) used += chars[keep++].width;
    if (keep < end) out.push_back({keep, end});
    start = end;
  }
  return out;
}

bool may_hang(std::string_view laid, bool dashes) {
  bool previous = false;  // the character before is white space
  bool first = true;
  bool run = false;
  for (std::size_t at = 0; at < laid.size();) {
    const char32_t c = text::next(laid, at);
    if (c == U'\t') return false;
    const bool white =
        text::is_white_space(c) && c != U'\n' && c != U'\r' && c != U'\u2028' && c != U'\u2029';
    run = run || (white && previous) || (dashes && c == U'-' && !previous && !first);
    previous = white;
    first = false;
  }
  return run;
}

std::optional<Hanging> hanging_ranges(PangoLayout* layout, int width,
                                      const std::vector<text::Range>& widened, int spacing,
                                      bool dashes) {
  const Hanging none;
  const char* chars_text = pango_layout_get_text(layout);
  const auto bytes = static_cast<std::size_t>(std::strlen(chars_text));
  int count = 0;
  const PangoLogAttr* log = pango_layout_get_log_attrs_readonly(layout, &count);
  const auto n = static_cast<std::size_t>(std::max(count - 1, 0));
  std::vector<std::size_t> byte_of;
  std::vector<std::uint32_t> char_of(bytes + 1, 0);
  byte_of.reserve(n + 1);
  for (const char* p = chars_text; static_cast<std::size_t>(p - chars_text) < bytes;
       p = g_utf8_next_char(p)) {
    char_of[static_cast<std::size_t>(p - chars_text)] = static_cast<std::uint32_t>(byte_of.size());
    byte_of.push_back(static_cast<std::size_t>(p - chars_text));
  }
  char_of[bytes] = static_cast<std::uint32_t>(byte_of.size());
  byte_of.push_back(bytes);
  if (byte_of.size() != n + 1) return none;

  std::vector<BreakChar> chars(n);
  for (std::size_t c = 0; c < n; ++c) {
    chars[c].white = log[c].is_white;
    chars[c].line_break = log[c].is_line_break;
    chars[c].char_break = log[c].is_char_break;
    chars[c].inserts_hyphen = log[c].break_inserts_hyphen;
    chars[c].dash = dashes && chars_text[byte_of[c]] == '-';
  }
  std::vector<PangoFont*> fonts(n, nullptr);
  std::vector<int> widths;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(l->data);
    for (GSList* r = line->runs; r; r = r->next) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      const std::size_t first = char_of[static_cast<std::size_t>(run->item->offset)];
      const auto k = static_cast<std::size_t>(run->item->num_chars);
      if (first + k > n) return none;
      widths.assign(k, 0);
      pango_glyph_item_get_logical_widths(run, chars_text, widths.data());
      const std::int64_t hyphen = hyphen_width(run->item->analysis.font);
      for (std::size_t i = 0; i < k; ++i) {
        chars[first + i].width = widths[i];
        chars[first + i].hyphen = hyphen;
        fonts[first + i] = run->item->analysis.font;
      }
    }
  }

  for (const auto& r : widened) chars[char_of[r.start]].width += spacing;

  // The paragraphs, each as one stretch of characters. Where Pango wrapped a
  // line, the widths hold only when it broke between words, and the white
  // character it left at the end has its width back.
  std::vector<CharRange> paragraphs;
  std::vector<std::size_t> wrapped_ends;  // where Pango wrapped, in characters
  std::vector<bool> zeroed(n, false);
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(l->data);
    const std::size_t a = char_of[static_cast<std::size_t>(line->start_index)];
    const std::size_t b = char_of[static_cast<std::size_t>(line->start_index + line->length)];
    if (paragraphs.empty() || line->is_paragraph_start) {
      paragraphs.push_back({a, b});
    } else {
      paragraphs.back().end = b;
    }
    const bool wrapped =
        l->next && !static_cast<const PangoLayoutLine*>(l->next->data)->is_paragraph_start;
    if (!wrapped) continue;
    if (b <= a || b >= n || !chars[b].line_break) return std::nullopt;
    wrapped_ends.push_back(b);
    BreakChar& last = chars[b - 1];
    if (last.white && last.width == 0) {
      zeroed[b - 1] = true;
      const std::optional<std::int64_t> natural =
          char_width(fonts[b - 1], g_utf8_get_char(chars_text + byte_of[b - 1]));
      if (!natural) return std::nullopt;
      last.width = *natural;
    }
  }

  // Pango's own lines stand when it broke where the greedy breaking does and
  // what must hang is only the white character it already gave no width.
  Hanging out;
  bool pango_lines = true;
  std::size_t next_end = 0;
  for (const CharRange& p : paragraphs) {
    const auto span = std::span<const BreakChar>(chars).subspan(p.start, p.end - p.start);
    for (const auto& r : hanging_spaces(span, width)) {
      out.ranges.push_back({byte_of[p.start + r.start], byte_of[p.start + r.end]});
      pango_lines = pango_lines && r.end == r.start + 1 && zeroed[p.start + r.start];
    }
    for (std::size_t at = 0; pango_lines && at < span.size();) {
      at = line_end(span, at, width);
      if (at == span.size()) break;
      pango_lines = next_end < wrapped_ends.size() && wrapped_ends[next_end++] == p.start + at;
    }
  }
  out.set_by_pango = pango_lines && next_end == wrapped_ends.size();
  return out;
}

bool lines_stand(PangoLayout* layout, bool dashes) {
  int count = 0;
  const PangoLogAttr* log = pango_layout_get_log_attrs_readonly(layout, &count);
  const char* chars_text = pango_layout_get_text(layout);
  const int n = count - 1;  // characters; attributes sit between them
  const PangoLayoutLine* previous = nullptr;
  int offset = 0;  // characters before `previous`'s start
  for (GSList* l = pango_layout_get_lines_readonly(layout);; l = l ? l->next : nullptr) {
    const auto* line = l ? static_cast<const PangoLayoutLine*>(l->data) : nullptr;
    if (line && (!line->runs || line->runs->next)) return false;
    if (previous && line && !line->is_paragraph_start) {
      // `previous` was wrapped: its end is a break opportunity.
      const char* start = chars_text + previous->start_index;
      const int b = offset + static_cast<int>(g_utf8_strlen(start, previous->length));
      if (b <= 0 || b >= n || !log[b].is_line_break) return false;
      if (log[b - 1].is_white) {
        const auto* run = static_cast<const PangoGlyphItem*>(previous->runs->data);
        const PangoGlyphString* glyphs = run->glyphs;
        const int last = run->item->analysis.level % 2 ? 0 : glyphs->num_glyphs - 1;
        if (glyphs->num_glyphs < 1 || glyphs->glyphs[last].geometry.width != 0) return false;
      }
      int next = b + 1;
      while (next < n && !log[next].is_line_break) ++next;
      if (next >= 2 && log[next - 1].is_white && log[next - 2].is_white) return false;
      // The word after the line, should it end in a dash after a letter, may fit with the dash
      // hanging.
      if (dashes) {
        const char* p = start + previous->length;  // character b
        bool dash_ends = false, after_white = true;
        for (int c = b; c < next; ++c, p = g_utf8_next_char(p)) {
          if (!log[c].is_white) dash_ends = *p == '-' && !after_white;
          after_white = log[c].is_white;
        }
        if (dash_ends) return false;
      }
    }
    if (!line) return true;
    if (previous)
      offset += static_cast<int>(g_utf8_strlen(chars_text + previous->start_index,
                                               line->start_index - previous->start_index));
    previous = line;
  }
}

std::optional<DashGlyph> hanging_dash(PangoFont* font) {
  if (!font) return std::nullopt;
  hb_font_t* hb = pango_font_get_hb_font(font);
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(hb, '-', &glyph)) return std::nullopt;
  return DashGlyph{glyph, hb_font_get_glyph_h_advance(hb, glyph)};
}

bool all_end_lines(PangoLayout* layout, const std::vector<text::Range>& hanging) {
  std::size_t next = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l && next < hanging.size();
       l = l->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(l->data);
    const auto end = static_cast<std::size_t>(line->start_index + line->length);
    while (next < hanging.size() && hanging[next].end <= end) {
      if (hanging[next].end != end) return false;
      ++next;
    }
  }
  return next == hanging.size();
}

}  // namespace vorlan_layout::typeset::detail
