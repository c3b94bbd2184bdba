#include "pango_pieces.hpp"

#include <vorlan_layout/typeset.hpp>

#include "hanging_space.hpp"
#include "release_queue.hpp"
#include "shape_paragraph.hpp"
#include "urdu_runs.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace vorlan_layout::typeset::detail {

namespace text = vorlan_core::text;
namespace emphasis = vorlan_core::emphasis;

namespace {

float points(std::int64_t u) {
  return static_cast<float>(static_cast<double>(u) / PANGO_SCALE);
}

bool has_underline(GSList* extra) {
  for (GSList* l = extra; l; l = l->next) {
    const auto* attr = static_cast<const PangoAttribute*>(l->data);
    if (attr->klass->type == PANGO_ATTR_UNDERLINE &&
        reinterpret_cast<const PangoAttrInt*>(attr)->value != PANGO_UNDERLINE_NONE)
      return true;
  }
  return false;
}

bool inside(const std::vector<text::Range>& sorted, std::size_t at) {
  auto it = std::upper_bound(sorted.begin(), sorted.end(), at,
                             [](std::size_t v, const text::Range& r) { return v < r.start; });
  return it != sorted.begin() && at < std::prev(it)->end;
}

// A paragraph is laid out in pieces from this length on; a piece's layout is given this much of
// the text to begin with, and at most `kMostWindow`, holding `kLinesPast` lines past its own.
constexpr std::size_t kLongBytes = 8192;
constexpr std::size_t kWindowBytes = 1536;
constexpr std::size_t kMostWindow = 1 << 16;
constexpr std::size_t kLinesPast = 2;

// What a piece's layout is marked with: the setting of its paragraph.
GQuark pieces_quark() {
  static const GQuark quark = g_quark_from_static_string("vorlan-pango-pieces");
  return quark;
}

std::string setting_key(const PangoSetting& s) {
  std::string out = s.family;
  out += '\0';
  out += s.urdu_family;
  out += '\0';
  for (const std::uint32_t v :
       {std::uint32_t(s.arabic), std::uint32_t(s.rtl), std::uint32_t(s.alignment),
        std::uint32_t(s.width_units), std::uint32_t(s.size_units), std::uint32_t(s.urdu_units),
        std::uint32_t(s.urdu_space_units), std::bit_cast<std::uint32_t>(s.dx),
        std::bit_cast<std::uint32_t>(s.factor), std::bit_cast<std::uint32_t>(s.size),
        std::bit_cast<std::uint32_t>(s.urdu_size),
        std::uint32_t(s.colour.r) << 24 | std::uint32_t(s.colour.g) << 16 |
            std::uint32_t(s.colour.b) << 8 | s.colour.a})
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

void mark(PangoLayout* layout, const std::string& key) {
  g_object_set_qdata_full(G_OBJECT(layout), pieces_quark(), new std::string(key),
                          [](gpointer data) { delete static_cast<std::string*>(data); });
}

const std::string* mark_of(PangoLayout* layout) {
  return static_cast<const std::string*>(g_object_get_qdata(G_OBJECT(layout), pieces_quark()));
}

// Characters that end the path: line and paragraph separators and other controls, explicit
// direction controls, and what Pango is given in place of a NUL or an invalid byte.
bool barred(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFFFD;
}

// A letter of a strong direction that a line may start with at a cut.
bool strong_letter(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  return (c >= 0x0620 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3) || c == 0x06D5 ||
         (c >= 0x06FA && c <= 0x06FC) || (c >= 0x0750 && c <= 0x077F);
}

// Brackets and quotes that Pango pairs, for the script of what they enclose, or that the bidi
// rules pair: the one that closes an opener, 0 for a character that opens nothing, and
// kUnknown for paired punctuation whose partner is not told here.
constexpr char32_t kUnknown = 0xFFFFFFFF;
char32_t closer_of(char32_t c) {
  switch (c) {
    case U'(':
      return U')';
    case U'[':
      return U']';
    case U'{':
      return U'}';
    case U'<':
      return U'>';
    case 0x00AB:
      return 0x00BB;
    case 0x2018:
      return 0x2019;
    case 0x201C:
      return 0x201D;
    case 0x2039:
      return 0x203A;
    default:
      break;
  }
  if (c < 0x80) return 0;
  switch (g_unichar_type(c)) {
    case G_UNICODE_OPEN_PUNCTUATION: {
      gunichar mirror = 0;
      return g_unichar_get_mirror_char(c, &mirror) ? mirror : kUnknown;
    }
    case G_UNICODE_INITIAL_PUNCTUATION:
    case G_UNICODE_FINAL_PUNCTUATION:
      return c == 0x00BB || c == 0x2019 || c == 0x201D || c == 0x203A ? 0 : kUnknown;
    default:
      return 0;
  }
}

bool is_closer(char32_t c) {
  switch (c) {
    case U')':
    case U']':
    case U'}':
    case U'>':
    case 0x00BB:
    case 0x2019:
    case 0x201D:
    case 0x203A:
      return true;
    default:
      return c >= 0x80 && g_unichar_type(c) == G_UNICODE_CLOSE_PUNCTUATION;
  }
}

// Pango's alignment of a setting.
PangoAlignment alignment_of(const PangoSetting& s) {
  return static_cast<PangoAlignment>(s.alignment);
}

PangoAttrList* copied_list(const std::vector<PangoAttribute*>& sorted) {
  PangoAttrList* list = pango_attr_list_new();
  for (PangoAttribute* attr : sorted) pango_attr_list_insert(list, pango_attribute_copy(attr));
  return list;
}

// Which of `starts`, the offsets of line starts in `held` (a stretch of the laid text that begins
// at its start or at a cut), are cuts, walking the text with the brackets and quotes open.
// Nothing when `held` holds what ends the path.
std::optional<std::vector<bool>> cuts_among(std::string_view held,
                                            const std::vector<std::size_t>& starts) {
  std::vector<char32_t> open;
  std::vector<bool> cut(starts.size(), false);
  std::size_t next_start = 1;
  for (std::size_t at = 0; at < held.size();) {
    const std::size_t here = at;
    while (next_start < starts.size() && starts[next_start] < here) ++next_start;
    const char32_t c = text::next(held, at);
    if (barred(c)) return std::nullopt;
    if (next_start < starts.size() && starts[next_start] == here) {
      cut[next_start] = open.empty() && here > 0 && held[here - 1] == ' ' && strong_letter(c);
      ++next_start;
    }
    if (const char32_t closer = closer_of(c)) {
      if (closer == kUnknown || open.size() >= 32) return std::nullopt;
      open.push_back(closer);
    } else if (is_closer(c) && !open.empty()) {
      if (open.back() == c) {
        open.pop_back();
      } else if (std::find(open.begin(), open.end(), c) != open.end()) {
        return std::nullopt;  // closes an opener over another left open
      }
    }
  }
  return cut;
}

// One piece laid out: its layout, what it holds, and where its own lines end.
struct Laid {
  std::shared_ptr<PangoLayout> layout;
  std::string pango_text;
  Gathered gathered;
  std::size_t end = 0;        // of its own text, in the laid text
  std::size_t own_lines = 0;  // lines of its own
  // The white space and dashes given no width (offsets of the layout's text), and whether the
  // lines Pango broke would not have stood without them.
  std::vector<text::Range> hanging;
  bool needs_hanging = false;
};

// How the white space and dashes that may hang past a line's end are set in a paragraph's
// pieces: as Pango sets them, where its lines stand everywhere; else, as one layout of the whole
// paragraph then sets them, all of them given no width where the breaking in hanging_space.hpp
// lets them hang.
enum class Hangs : char { AsPango, Hung };

// Whether the lines Pango broke in `layout` (its text set left to right) are those the breaking
// with white space and dashes hanging gives, with nothing to hang that Pango did not.
bool pango_lines_stand(PangoLayout* layout, const PangoSetting& s) {
  if (lines_stand(layout, true)) return true;
  const auto found = hanging_ranges(layout, s.width_units, {}, 0, true);
  return found && found->set_by_pango;
}

// Gives the white space and dashes of `layout` that hang no width, as one layout of the whole
// paragraph does when anything in it must hang, keeping them in `out`. False when it cannot.
bool hang(PangoLayout* layout, const PangoSetting& s, Laid& out) {
  std::optional<Hanging> found = hanging_ranges(layout, s.width_units, {}, 0, true);
  if (!found) {
    // Measured unbroken where Pango cut a word.
    pango_layout_set_width(layout, -1);
    found = hanging_ranges(layout, s.width_units, {}, 0, true);
    pango_layout_set_width(layout, s.width_units);
  }
  if (!found) return false;
  out.needs_hanging = !found->set_by_pango;
  out.hanging = std::move(found->ranges);
  if (out.hanging.empty()) return true;
  static const PangoRectangle kNothing{0, 0, 0, 0};
  PangoAttrList* list = pango_attr_list_copy(pango_layout_get_attributes(layout));
  for (const auto& h : out.hanging) {
    for (PangoAttribute* attr :
         {pango_attr_shape_new(&kNothing, &kNothing), pango_attr_letter_spacing_new(0)}) {
      attr->start_index = static_cast<guint>(h.start);
      attr->end_index = static_cast<guint>(h.end);
      pango_attr_list_insert(list, attr);
    }
  }
  pango_layout_set_attributes(layout, list);
  pango_attr_list_unref(list);
  // Should Pango break elsewhere after all, one layout of the whole sets the text as Pango breaks
  // it.
  return all_end_lines(layout, out.hanging);
}

// Lays out the piece that starts at `start` (0, or a cut), given the text's first `sizes` bytes
// one after another, then more, and chooses where its own lines end: at the end of the text, or
// at a cut with at least kLinesPast lines after it in the layout; the first at which `prefer`
// holds, else (unless `aimed`, the sizes chosen to reach such a cut) the last in the first three
// quarters of what the layout holds, else the last. Nothing when the path does not take the text.
// As Pango sets it, a piece of a paragraph that `may` hang anywhere is told whether it needs
// hanging whatever it holds: one layout of the whole hangs everything once Pango cut a word
// anywhere, not only where white space or a dash may hang.
std::optional<Laid> lay_piece(Typesetter& typesetter, const PangoSetting& s, std::size_t start,
                              const std::vector<std::size_t>& sizes, bool aimed, Hangs hangs,
                              bool may, const std::function<bool(std::size_t)>& prefer) {
  const std::string_view laid = s.laid;
  const std::size_t n = laid.size();
  // After `sizes`, the sizes a piece laid out from the start is given, so that either way the
  // same text is found too long for the path.
  std::size_t tried = 0;
  const auto next_size = [&](std::size_t size) {
    if (tried < sizes.size()) return sizes[tried++];
    std::size_t next = kWindowBytes;
    while (next <= size) next *= 2;
    return next;
  };
  for (std::size_t size = next_size(0); size <= kMostWindow; size = next_size(size)) {
    // Ending before a space, so that its last word is whole, dash and all.
    std::size_t held_end = start + size >= n ? n : text::floor_boundary(laid, start + size);
    if (held_end < n) {
      const std::size_t space = laid.rfind(' ', held_end);
      if (space != std::string_view::npos && space > start) held_end = space;
    }
    const std::string_view held = laid.substr(start, held_end - start);
    Laid out;
    out.gathered = gather_attributes(s, {start, held_end}, false);
    out.pango_text = for_pango(held);
    PangoLayout* layout = pango_layout_new(s.rtl ? typesetter.layout_context.rtl.get()
                                                 : typesetter.layout_context.ltr.get());
    out.layout.reset(layout, LayoutRelease{typesetter.releases.queue});
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_text(layout, out.pango_text.data(), static_cast<int>(held.size()));
    PangoAttrList* attrs = copied_list(out.gathered.attributes);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    // The layout holds copies: the lines are copied with the stretches and spaces alone.
    for (PangoAttribute* attr : out.gathered.attributes) pango_attribute_destroy(attr);
    out.gathered.attributes.clear();
    pango_layout_set_alignment(layout, alignment_of(s));
    pango_layout_set_width(layout, s.width_units);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // White space or a dash that may hang past a line's end.
    if (hangs == Hangs::Hung) {
      if (!hang(layout, s, out)) return std::nullopt;
    } else if (may || may_hang(held, !s.rtl)) {
      if (s.rtl || s.arabic) return std::nullopt;  // the whole paragraph decides
      out.needs_hanging = !pango_lines_stand(layout, s);
      if (out.needs_hanging) return out;
    }
    if (static_cast<std::size_t>(pango_layout_get_character_count(layout)) >= s.chunk)
      return std::nullopt;

    std::vector<std::size_t> starts;  // of the layout's lines, in offsets of `held`
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
      starts.push_back(
          static_cast<std::size_t>(static_cast<const PangoLayoutLine*>(l->data)->start_index));
    if (held_end == n) {
      out.end = n;
      out.own_lines = starts.size();
      return out;
    }
    const auto cut = cuts_among(held, starts);
    if (!cut) return std::nullopt;
    std::optional<std::size_t> chosen, early, last;
    for (std::size_t m = 1; m + kLinesPast < starts.size(); ++m) {
      if (!(*cut)[m]) continue;
      const std::size_t at = start + starts[m];
      if (prefer && prefer(at)) {
        chosen = m;
        break;
      }
      last = m;
      if (4 * starts[m] <= 3 * held.size()) early = m;
    }
    // A stretch given to reach a place ends as near it as it may.
    if (!chosen) chosen = early && !aimed ? early : last;
    if (!chosen) continue;  // a longer stretch of the text
    out.end = start + starts[*chosen];
    out.own_lines = *chosen;
    return out;
  }
  return std::nullopt;
}

// What a piece's mark ends with past its paragraph's setting: when its paragraph's white space
// hangs as Pango sets it, nothing, or whether anything in the paragraph may hang; else whether
// the piece holds what must hang.
std::string hangs_mark(Hangs hangs, bool may, bool needs) {
  if (hangs == Hangs::AsPango) return may ? "\x03" : "";
  return needs ? "\x02" : "\x01";
}

// How a paragraph was set, told from the mark of its first piece, `key`, and whether anything in
// it may hang; nothing when its setting is not `setting`.
struct HangsOf {
  Hangs hangs = Hangs::AsPango;
  bool may = false;
};
std::optional<HangsOf> hangs_of(const std::string& key, const std::string& setting) {
  if (key == setting) return HangsOf{Hangs::AsPango, false};
  if (key.size() != setting.size() + 1 || !key.starts_with(setting)) return std::nullopt;
  switch (key.back()) {
    case '\x01':
    case '\x02':
      return HangsOf{Hangs::Hung, true};
    case '\x03':
      return HangsOf{Hangs::AsPango, true};
    default:
      return std::nullopt;
  }
}

// Whether a piece holds what must hang, and whether any does.
bool needs_hanging(const Piece& piece) {
  const std::string* key = mark_of(piece.pango.get());
  return key && !key->empty() && key->back() == '\x02';
}

// Whether the layout of `piece` holds the text of `laid` as it now is: a piece kept after an edit
// may hold, past its own lines and those it must hold past them, the text as it was.
bool holds_text(const Piece& piece, std::string_view laid) {
  const char* held = pango_layout_get_text(piece.pango.get());
  const std::size_t size = std::strlen(held);
  return piece.start + size <= laid.size() &&
         std::memcmp(laid.data() + piece.start, held, size) == 0;
}

// Whether white space or a dash in `laid`, a text that holds no tab, may hang: told a stretch at a
// time, each from the character before it on, so as to stop at the first.
bool may_hang_anywhere(std::string_view laid, bool dashes) {
  constexpr std::size_t kStretch = 4096;
  for (std::size_t from = 0; from < laid.size();) {
    const std::size_t to = text::ceil_boundary(laid, from + kStretch);
    std::size_t back = from;
    if (back > 0) text::previous(laid, back);
    if (may_hang(laid.substr(back, to - back), dashes)) return true;
    from = to;
  }
  return false;
}

// Where pieces laid out after an edit may meet those of the paragraph before it.
struct Resume {
  std::size_t after = 0;  // no sooner than this
  std::function<bool(std::size_t)> at;
  // Bytes a piece that starts at a cut is given to begin with, one size after another, to reach
  // the next places it may meet the old pieces with the lines it must hold past them; none when
  // none is near.
  std::function<std::vector<std::size_t>(std::size_t)> windows;
};

// Where the layout of a paragraph edited from `p` of `laid` on starts again: at line `line` of
// the old paragraph, line 0 or a cut, after the first `pieces` old pieces, the last of them cut
// short there when it holds that line as its own.
struct Restart {
  std::size_t line = 0;
  std::size_t pieces = 0;
};

// Whether the layout of `piece`, whose own lines are its first `own`, holds as it was, before
// `p`, the kLinesPast lines after them and the first word of the next, as a piece laid out anew
// must.
bool holds_past(const Piece& piece, std::size_t own, std::size_t p) {
  const PangoLayoutLine* line =
      pango_layout_get_line_readonly(piece.pango.get(), static_cast<int>(own + kLinesPast));
  if (!line) return false;
  const std::string_view held = pango_layout_get_text(piece.pango.get());
  const auto start = static_cast<std::size_t>(line->start_index);
  const std::size_t space = held.find(' ', start + 1);
  const std::size_t word_end = space == std::string_view::npos ? held.size() : space + 1;
  return piece.start + word_end <= p;
}

// The last old line to lay out again from after an edit at `p` of `laid`: the new lines of the
// text start there as the old ones do, and every piece kept before it holds unedited what a
// piece must past its own lines.
Restart start_after_edit(std::string_view laid, const Layout& old, std::size_t p) {
  const Lines& lines = old.lines;
  const auto& pieces = old.pieces;
  // The lines that start before the edit.
  std::size_t before = 0, hi = lines.size();
  while (before < hi) {
    const std::size_t mid = before + (hi - before) / 2;
    if (lines.box(mid).range.start < p) {
      before = mid + 1;
    } else {
      hi = mid;
    }
  }
  const auto own_end = [&](std::size_t i) {
    return i + 1 < pieces.size() ? pieces[i + 1].first_line : lines.size();
  };
  // The last line kLinesPast whole lines before the edit's line, then earlier ones.
  std::size_t line = before > kLinesPast + 1 ? before - kLinesPast - 1 : 0;
  std::size_t i = pieces.size() - 1;
  std::vector<bool> cuts;  // of piece i's own lines
  std::size_t cuts_of = pieces.size();
  while (line > 0) {
    while (pieces[i].first_line > line) --i;
    const Piece& piece = pieces[i];
    // Whether the line starts a piece or is a cut, told from the start of its piece on.
    if (line > piece.first_line && cuts_of != i) {
      // Up to the line, before the edit: the text there is as it was.
      std::vector<std::size_t> starts;
      for (std::size_t l = piece.first_line; l <= line; ++l)
        starts.push_back(lines.box(l).range.start - piece.start);
      const std::size_t last = lines.box(line).range.start;
      auto found = cuts_among(
          laid.substr(piece.start, text::ceil_boundary(laid, last + 1) - piece.start), starts);
      cuts = found ? std::move(*found) : std::vector<bool>(starts.size(), false);
      cuts_of = i;
    }
    if (line > piece.first_line && !cuts[line - piece.first_line]) {
      --line;
      continue;
    }
    // The piece cut short there, or the one before, and those before it whose layouts reach the
    // edit, must hold their lines past as they were.
    std::size_t kept = line > piece.first_line ? i + 1 : i;
    std::optional<std::size_t> short_of;  // a piece that does not
    for (std::size_t j = kept; j-- > 0 && pieces[j].start + kMostWindow >= p;) {
      const std::size_t own = (j + 1 == kept ? line : own_end(j)) - pieces[j].first_line;
      if (pieces[j].start + std::strlen(pango_layout_get_text(pieces[j].pango.get())) < p) continue;
      if (!holds_past(pieces[j], own, p)) {
        short_of = j;
        break;
      }
    }
    if (!short_of) return Restart{line, kept};
    // Only lines inside that piece or before it can be kept.
    line = std::min(line - 1, own_end(*short_of) - 1);
  }
  return Restart{0, 0};
}

// Lays out pieces from `start` (line `first_line` at `y`) on, appending their lines and pieces,
// until the end of the text or, past `resume.after`, a cut at which `resume.at` holds. Returns
// where it stopped, nothing when the path does not take the text or, with `needed` set, when a
// piece set as Pango sets it needs hanging.
std::optional<std::size_t> lay_pieces(Typesetter& typesetter, const PangoSetting& s,
                                      std::size_t start, float y, Lines& lines,
                                      std::vector<Piece>& pieces, Hangs hangs, bool may,
                                      const Resume* resume, bool& needed) {
  const std::string key = setting_key(s);
  const auto prefer = [&](std::size_t at) {
    return resume && at >= resume->after && resume->at(at);
  };
  while (true) {
    std::vector<std::size_t> sizes;
    if (resume) sizes = resume->windows(start);
    const bool aimed = !sizes.empty();
    if (!aimed) sizes.push_back(kWindowBytes);
    auto piece = lay_piece(typesetter, s, start, sizes, aimed, hangs, may, prefer);
    needed = piece && hangs == Hangs::AsPango && piece->needs_hanging;
    if (!piece || needed) return std::nullopt;
    mark(piece->layout.get(), key + hangs_mark(hangs, may, piece->needs_hanging));
    bool overflowed = false;
    const std::size_t first = lines.size();
    y = copy_lines(typesetter, s, piece->layout.get(), piece->pango_text, start, piece->gathered,
                   piece->hanging, y, piece->own_lines, lines, overflowed);
    if (overflowed) return std::nullopt;
    pieces.push_back(Piece{std::move(piece->layout), start, piece->end, first});
    start = piece->end;
    if (start == s.laid.size() || prefer(start)) return start;
  }
}

}  // namespace

std::string for_pango(std::string_view laid) {
  std::string out(laid);
  char* at = out.data();
  char* const stop = out.data() + out.size();
  while (at < stop) {
    const gchar* bad = nullptr;
    if (g_utf8_validate(at, stop - at, &bad)) break;
    at = const_cast<char*>(bad);
    *at++ = '?';
  }
  return out;
}

Gathered gather_attributes(const PangoSetting& s, text::Range window, bool item_bounds) {
  Gathered out;
  const std::string_view laid = s.laid.substr(window.start, window.size());
  const std::size_t n = laid.size();
  auto add = [&out](PangoAttribute* attr, std::size_t start, std::size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    out.attributes.push_back(attr);
  };
  // Open-ended, so that an empty last line (after a final line break) has them too.
  constexpr std::size_t kToEnd = PANGO_ATTR_INDEX_TO_TEXT_END;
  add(pango_attr_family_new(s.family.c_str()), 0, kToEnd);
  add(pango_attr_size_new_absolute(s.size_units), 0, kToEnd);
  add(pango_attr_line_height_new_absolute(s.line_units), 0, kToEnd);
  // Item boundaries: every other stretch carries a letter spacing of 0, which
  // changes no advance but differs from its neighbours. Added before the
  // Urdu spaces, whose own spacing wins where both start together.
  bool marked = false;
  for (std::size_t start = 0, count = 0, at = 0; item_bounds && at < n;) {
    // At a space where there is one soon, so that no word is cut in two.
    const bool space = text::next(laid, at) == U' ';
    if (++count < s.chunk && at < n) continue;
    if (!space && count < s.chunk + 256 && at < n) continue;
    if (marked) add(pango_attr_letter_spacing_new(0), start, at);
    marked = !marked;
    start = at;
    count = 0;
  }

  // Runs of Arabic-script characters, colons after them and the spaces
  // between Urdu words take the Urdu size; the colons and spaces also the
  // Urdu-first stack, which gives Arabic-script letters the same font as the
  // normal one (its Latin family has none of them). So the touching ranges
  // are set as stretches, and a long Urdu paragraph carries a few properties
  // per stretch and one per space rather than several per word: Pango sorts
  // its attribute list out in time that grows with the square of its length.
  const UrduRuns urdu = urdu_runs(laid);
  std::vector<text::Range> urdu_ranges = urdu.arabic;
  urdu_ranges.insert(urdu_ranges.end(), urdu.colons.begin(), urdu.colons.end());
  urdu_ranges.insert(urdu_ranges.end(), urdu.spaces.begin(), urdu.spaces.end());
  std::sort(urdu_ranges.begin(), urdu_ranges.end(),
            [](const text::Range& a, const text::Range& b) { return a.start < b.start; });
  std::vector<text::Range> stretches;
  for (const auto& r : urdu_ranges) {
    if (!stretches.empty() && stretches.back().end == r.start) {
      stretches.back().end = r.end;
    } else {
      stretches.push_back(r);
    }
  }
  PangoLanguage* urdu_language = pango_language_from_string("ur");
  for (const auto& r : stretches) {
    add(pango_attr_size_new_absolute(s.urdu_units), r.start, r.end);
    add(pango_attr_line_height_new_absolute(s.urdu_line_units), r.start, r.end);
    add(pango_attr_language_new(urdu_language), r.start, r.end);
    add(pango_attr_family_new(s.urdu_family.c_str()), r.start, r.end);
  }
  for (const auto& r : urdu.spaces)
    add(pango_attr_letter_spacing_new(s.urdu_space_units), r.start, r.end);

  // The emphasis runs that reach into the window.
  constexpr std::size_t kMark = kMarkBytes;
  for (const auto& run : emphasis::runs(s.given.size(), *s.marks)) {
    if (run.emphasis.plain()) continue;
    const std::size_t start =
        std::max(kMark + text::floor_boundary(s.given, run.range.start), window.start);
    const std::size_t end =
        std::min(kMark + text::floor_boundary(s.given, run.range.end), window.end);
    if (start >= end) continue;
    const std::size_t a = start - window.start, b = end - window.start;
    if (run.emphasis.bold) add(pango_attr_weight_new(PANGO_WEIGHT_BOLD), a, b);
    if (run.emphasis.italic) add(pango_attr_style_new(PANGO_STYLE_ITALIC), a, b);
    if (run.emphasis.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), a, b);
  }

  // Pango appends an attribute that starts at or after the last one at once but walks its list
  // for any other; the order among equal starts holds, so a later setting of one kind still wins
  // over an earlier one.
  std::stable_sort(out.attributes.begin(), out.attributes.end(),
                   [](const PangoAttribute* a, const PangoAttribute* b) {
                     return a->start_index < b->start_index;
                   });
  for (auto& r : stretches) r = {r.start + window.start, r.end + window.start};
  out.stretches = std::move(stretches);
  out.spaces = urdu.spaces;
  for (auto& r : out.spaces) r = {r.start + window.start, r.end + window.start};
  return out;
}

float copy_lines(Typesetter& typesetter, const PangoSetting& s, PangoLayout* layout,
                 std::string_view pango_text, std::size_t shift, const Gathered& gathered,
                 const std::vector<text::Range>& hanging, float y, std::size_t most, Lines& lines,
                 bool& overflowed) {
  RunFonts& run_fonts = typesetter.run_fonts;
  const float dx = s.dx;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  // Sized once: a glyph list grown a glyph at a time leaves a trail of
  // freed blocks that slows every later allocation of a long pass.
  lines.reserve(lines.size() +
                std::min(most, static_cast<std::size_t>(pango_layout_get_line_count(layout))));
  std::size_t copied = 0;
  do {
    PangoLayoutLine* pango_line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    Line line;
    line.range = {shift + static_cast<std::size_t>(pango_line->start_index),
                  shift + static_cast<std::size_t>(pango_line->start_index + pango_line->length)};
    line.offset = points(logical.x) + dx;

    float tallest = 0, ascent = 0, descent = 0;
    std::int64_t x = logical.x;  // a line without wrapping may pass an int
    line.runs.reserve(g_slist_length(pango_line->runs));
    for (GSList* l = pango_line->runs; l; l = l->next) {
      const auto* item_run = static_cast<const PangoGlyphItem*>(l->data);
      const PangoItem* item = item_run->item;
      const std::size_t offset = shift + static_cast<std::size_t>(item->offset);
      Run run;
      run.range = {offset, offset + static_cast<std::size_t>(item->length)};
      run.level = item->analysis.level;
      run.colour = s.colour;
      run.underline = has_underline(item->analysis.extra_attrs);
      const float run_size = inside(gathered.stretches, run.range.start) ? s.urdu_size : s.size;
      tallest = std::max(tallest, s.factor * run_size);
      if (PangoFont* font = item->analysis.font) {
        auto [it, fresh] = run_fonts.fonts.try_emplace(font, nullptr);
        if (fresh) {
          g_object_ref(font);
          it->second = own_run_font(run_fonts, run_font_of(font));
        }
        run.font = it->second;
        ascent = std::max(ascent, run.font->ascent);
        descent = std::max(descent, run.font->descent);
      } else {
        ascent = std::max(ascent, 0.8f * run_size);
        descent = std::max(descent, 0.2f * run_size);
      }
      const PangoGlyphString* glyphs = item_run->glyphs;
      run.glyphs.reserve(static_cast<std::size_t>(glyphs->num_glyphs));
      std::int64_t advance = 0;
      std::int64_t hung = 0;  // the dashes set past the line's end so far
      for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& info = glyphs->glyphs[i];
        const std::size_t cluster = offset + static_cast<std::size_t>(glyphs->log_clusters[i]);
        if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info.glyph != PANGO_GLYPH_EMPTY) {
          run.glyphs.push_back(Glyph{info.glyph, points(x + advance + info.geometry.x_offset) + dx,
                                     points(info.geometry.y_offset), points(info.geometry.width),
                                     static_cast<std::uint32_t>(cluster)});
        } else if (info.glyph == PANGO_GLYPH_EMPTY && pango_text[cluster - shift] == '-' &&
                   !hanging.empty()) {
          // A hanging dash takes no room on its line but is drawn past it.
          if (const auto dash = hanging_dash(item->analysis.font)) {
            run.glyphs.push_back(Glyph{dash->glyph, points(x + advance + hung) + dx, 0,
                                       points(dash->advance), static_cast<std::uint32_t>(cluster)});
            hung += dash->advance;
          }
        }
        advance += info.geometry.width;
      }
      run.offset = points(x) + dx;
      run.advance = points(advance);
      x += advance;
      line.runs.push_back(std::move(run));
    }
    const std::int64_t line_width = x - logical.x;
    line.advance = points(line_width);
    overflowed = overflowed || line_width > std::numeric_limits<int>::max() / 2;

    line.top = y;
    if (line.runs.empty()) {
      // An empty line (after a final line break): Pango's box, which centres
      // the font's height in the line height just as below.
      line.bottom = y + points(logical.height);
      line.baseline = y + points(pango_layout_iter_get_baseline(iter) - logical.y);
    } else {
      line.bottom = y + tallest;
      line.baseline = y + (tallest + ascent - descent) / 2;
    }
    for (auto& run : line.runs) {
      run.baseline = line.baseline;
      run.glyphs.shift_y(line.baseline);
      run.glyphs.pack();
    }
    y = line.bottom;
    lines.push_back(std::move(line));
  } while (++copied < most && pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return y;
}

float splice_lines(Lines& lines, const Lines& old, std::size_t from, std::size_t to,
                   std::ptrdiff_t delta, float y) {
  if (from >= to) return y;
  // Lines that keep their place are shared with the old paragraph, not copied.
  if (y == old.box(from).top) {
    lines.append(old, from, to, delta);
    return old.box(to - 1).bottom;
  }
  lines.reserve(lines.size() + (to - from));
  const auto by = static_cast<std::size_t>(delta);
  for (std::size_t k = from; k < to; ++k) {
    Line line = old[k];
    const float dy = y - line.top;
    line.range = {line.range.start + by, line.range.end + by};
    line.top += dy;
    line.bottom += dy;
    line.baseline += dy;
    for (Run& run : line.runs) {
      run.range = {run.range.start + by, run.range.end + by};
      run.baseline += dy;
      run.glyphs.move_by(delta, dy);
    }
    y = line.bottom;
    lines.push_back(std::move(line));
  }
  return y;
}

EditSpan edit_span(std::string_view old, std::string_view now) {
  const std::size_t n = now.size();
  const std::size_t most = std::min(old.size(), n);
  // Compared a stretch at a time first, as memcmp compares, then byte by byte.
  constexpr std::size_t kStretch = 256;
  std::size_t p = 0;
  while (p + kStretch <= most && std::memcmp(old.data() + p, now.data() + p, kStretch) == 0)
    p += kStretch;
  while (p < most && old[p] == now[p]) ++p;
  std::size_t q = 0;
  while (q + kStretch <= most - p && std::memcmp(old.data() + old.size() - q - kStretch,
                                                 now.data() + n - q - kStretch, kStretch) == 0)
    q += kStretch;
  while (q < most - p && old[old.size() - 1 - q] == now[n - 1 - q]) ++q;
  // On character boundaries, which the same bytes tell alike in both.
  p = text::floor_boundary(now, p);
  while (q > 0 && !text::is_boundary(now, n - q)) --q;
  return {p, old.size() - q, n - q};
}

std::optional<text::Range> emphasis_difference(const emphasis::Marks& old, std::size_t old_size,
                                               const emphasis::Marks& now, std::size_t now_size,
                                               std::ptrdiff_t delta) {
  if (old.empty() && now.empty()) return std::nullopt;
  const emphasis::Marks a = emphasis::runs(old_size, old);
  const emphasis::Marks b = emphasis::runs(now_size, now);
  // The first position at which the styles differ, from the start.
  std::size_t front = std::min(old_size, now_size);
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (!(a[i].emphasis == b[j].emphasis)) {
      front = std::max(a[i].range.start, b[j].range.start);
      break;
    }
    const std::size_t end = std::min(a[i].range.end, b[j].range.end);
    if (a[i].range.end == end) ++i;
    if (b[j].range.end == end) ++j;
  }
  // Where the styles after which are those of the old text `delta` bytes earlier begin.
  const auto moved = [&](std::size_t at) { return std::ptrdiff_t(at) + delta; };
  std::ptrdiff_t back = std::ptrdiff_t(now_size);
  for (std::size_t i = a.size(), j = b.size(); i > 0 && j > 0;) {
    const auto& x = a[i - 1];
    const auto& y = b[j - 1];
    if (!(x.emphasis == y.emphasis)) break;
    back = std::max(moved(x.range.start), std::ptrdiff_t(y.range.start));
    if (moved(x.range.start) == back) --i;
    if (std::ptrdiff_t(y.range.start) == back) --j;
  }
  back = std::max<std::ptrdiff_t>(back, 0);
  if (back <= std::ptrdiff_t(front)) return std::nullopt;
  return text::Range{front, static_cast<std::size_t>(back)};
}

std::optional<bool> arabic_after_edit(const Shaped& before, std::string_view laid,
                                      std::optional<EditSpan>& span) {
  const auto& pieces = before.layout.pieces;
  if (pieces.empty() || !pieces.front().pango) return std::nullopt;
  const std::string* key = mark_of(pieces.front().pango.get());
  if (!key) return std::nullopt;
  // The first number after the two families.
  const std::size_t at = key->find('\0', key->find('\0') + 1) + 1;
  std::uint32_t arabic = 0;
  std::memcpy(&arabic, key->data() + at, sizeof arabic);
  if (arabic) return text::has_arabic_script(laid);
  span = edit_span(before.text, laid);
  return text::has_arabic_script(laid.substr(span->start, span->now_end - span->start));
}

std::string pieces_mark(PangoLayout* layout) {
  const std::string* key = mark_of(layout);
  return key ? *key : std::string();
}

void mark_pieces(PangoLayout* layout, const std::string& key) {
  if (!key.empty()) mark(layout, key);
}

bool long_for_pieces(std::size_t bytes) {
  return bytes >= kLongBytes;
}

bool set_in_pieces(Typesetter& typesetter, Shaped& out, const PangoSetting& setting) {
  if (!setting.wraps || !long_for_pieces(setting.laid.size())) return false;
  // What ends the path anywhere in the text, told before any of it is laid out.
  // White space or dashes that may hang past a line's end: set as Pango sets them, each piece
  // told whether that stands, and all again as they hang from the first that does not.
  const bool hazards = may_hang(setting.laid, !setting.rtl);
  if (hazards && (setting.rtl || setting.arabic)) return false;
  for (std::size_t at = 0; at < setting.laid.size();)
    if (barred(text::next(setting.laid, at))) return false;
  Lines lines;
  std::vector<Piece> pieces;
  bool needed = false;
  if (!lay_pieces(typesetter, setting, 0, 0, lines, pieces, Hangs::AsPango, hazards, nullptr,
                  needed)) {
    if (!needed) return false;
    lines = Lines();
    pieces.clear();
    if (!lay_pieces(typesetter, setting, 0, 0, lines, pieces, Hangs::Hung, true, nullptr, needed))
      return false;
  }
  out.layout.lines = std::move(lines);
  out.layout.pieces = std::move(pieces);
  out.layout.pango_dx = setting.dx;
  return true;
}

bool set_in_pieces_again(Typesetter& typesetter, Shaped& out, const Shaped& before,
                         const PangoSetting& s, std::optional<EditSpan> span) {
  const auto& old_pieces = before.layout.pieces;
  const auto& old_lines = before.layout.lines;
  if (!s.wraps || !long_for_pieces(s.laid.size()) || old_pieces.size() < 2 || before.rtl != s.rtl ||
      !old_pieces.front().pango)
    return false;
  const std::string* old_key = mark_of(old_pieces.front().pango.get());
  const auto hangs = old_key ? hangs_of(*old_key, setting_key(s)) : std::nullopt;
  if (!hangs) return false;

  const std::size_t n = s.laid.size();
  const std::ptrdiff_t delta = std::ptrdiff_t(n) - std::ptrdiff_t(before.text.size());
  EditSpan edit = span ? *span : edit_span(before.text, s.laid);
  const EditSpan text_edit = edit;
  // Emphasis changed beside the text's edit widens it.
  const auto styled = emphasis_difference(before.marks, before.text.size() - kMarkBytes, *s.marks,
                                          s.given.size(), delta);
  if (styled) {
    const std::size_t start = text::floor_boundary(s.laid, styled->start + kMarkBytes);
    const std::size_t end = text::ceil_boundary(s.laid, styled->end + kMarkBytes);
    const bool same_text = edit.start == n && edit.now_end == n && delta == 0;
    edit.start = same_text ? start : std::min(edit.start, start);
    edit.now_end = same_text ? end : std::max(edit.now_end, end);
  }
  const std::size_t p = edit.start;
  const std::size_t now_end = edit.now_end;
  if (p < kMarkBytes) return false;

  for (const Piece& piece : old_pieces)
    if (!piece.pango) return false;
  // An edit that may make white space or a dash hang where nothing else in the paragraph may:
  // the whole paragraph decides how it is set.
  if (hangs->hangs == Hangs::AsPango && !hangs->may) {
    std::size_t a = p, b = now_end;
    if (a > 0) text::previous(s.laid, a);
    if (b < n) text::next(s.laid, b);
    if (may_hang(s.laid.substr(a, b - a), !s.rtl)) return false;
  }
  // An edit that may take away what let white space or a dash hang (a deletion, or an insertion
  // between the two characters that made it): once nothing in the paragraph may, the whole
  // paragraph decides.
  if (hangs->may) {
    const std::string_view old_text = before.text;
    std::size_t a = text_edit.start, b = text_edit.old_end;
    if (a > 0) text::previous(old_text, a);
    if (b < old_text.size()) text::next(old_text, b);
    if (may_hang(old_text.substr(a, b - a), !s.rtl) && !may_hang_anywhere(s.laid, !s.rtl))
      return false;
  }

  // The old pieces that start past the edit, where their own text is as it was.
  const auto resume_piece = [&](std::size_t at) -> std::optional<std::size_t> {
    const auto was = static_cast<std::size_t>(std::ptrdiff_t(at) - delta);
    const auto it =
        std::lower_bound(old_pieces.begin(), old_pieces.end(), was,
                         [](const Piece& piece, std::size_t v) { return piece.start < v; });
    if (it == old_pieces.end() || it->start != was) return std::nullopt;
    return static_cast<std::size_t>(it - old_pieces.begin());
  };
  // A piece is given the text up to the next old piece it may meet, when that is near, with the
  // lines it must hold past it there as the old paragraph breaks them: kLinesPast lines and the
  // first word of the next.
  Resume resume;
  resume.at = [&](std::size_t at) { return resume_piece(at).has_value(); };
  resume.windows = [&](std::size_t at) {
    std::vector<std::size_t> out;
    const std::ptrdiff_t was = std::ptrdiff_t(std::max(at + 1, resume.after)) - delta;
    auto it = std::lower_bound(
        old_pieces.begin(), old_pieces.end(), was,
        [](const Piece& piece, std::ptrdiff_t v) { return std::ptrdiff_t(piece.start) < v; });
    for (; it != old_pieces.end() && out.size() < 3; ++it) {
      const std::size_t line = it->first_line + kLinesPast;
      if (line >= old_lines.size()) break;
      const std::string_view old_text = before.text;
      const text::Range next = old_lines.box(line).range;
      const std::size_t space = old_text.substr(0, next.end).find(' ', next.start + 1);
      const std::size_t end = space < next.end ? space + 1 : next.end;
      const std::size_t reach = static_cast<std::size_t>(std::ptrdiff_t(end) + delta) - at;
      if (reach > 2 * kWindowBytes) break;
      out.push_back(reach);
    }
    return out;
  };

  // Lays the paragraph out again from `from` on; false when the path does not take the text.
  Lines lines;
  std::vector<Piece> pieces;
  const auto lay_from = [&](const Restart& from) {
    const std::size_t start = from.line > 0 ? old_lines.box(from.line).range.start : 0;
    resume.after = std::max(now_end, start + 1);
    lines = Lines();
    lines.append(old_lines, 0, from.line);
    pieces.assign(old_pieces.begin(), old_pieces.begin() + std::ptrdiff_t(from.pieces));
    if (!pieces.empty()) pieces.back().end = start;
    const float y = lines.empty() ? 0 : lines.box(lines.size() - 1).bottom;
    bool needed = false;
    const auto stopped = lay_pieces(typesetter, s, start, y, lines, pieces, hangs->hangs,
                                    hangs->may, &resume, needed);
    if (!stopped) return false;
    if (*stopped < n) {
      const std::size_t j = *resume_piece(*stopped);
      const std::size_t moved_from = lines.size();
      const std::size_t first_old = old_pieces[j].first_line;
      splice_lines(lines, old_lines, first_old, old_lines.size(), delta,
                   lines.empty() ? 0 : lines.box(lines.size() - 1).bottom);
      for (std::size_t i = j; i < old_pieces.size(); ++i) {
        Piece piece = old_pieces[i];
        piece.start = static_cast<std::size_t>(std::ptrdiff_t(piece.start) + delta);
        piece.end = static_cast<std::size_t>(std::ptrdiff_t(piece.end) + delta);
        piece.first_line = piece.first_line - first_old + moved_from;
        pieces.push_back(std::move(piece));
      }
    }
    return true;
  };
  const Restart from = start_after_edit(s.laid, before.layout, p);
  if (!lay_from(from)) return false;
  // Whether anything must still hang, told by the pieces whose layouts hold the text as it now
  // is: else one layout of the whole paragraph may now set it as Pango does. A kept piece that
  // holds, past its own lines, the text as it was is laid out again, from its start on, should
  // it alone tell that something does.
  if (hangs->hangs == Hangs::Hung) {
    std::optional<std::size_t> doubtful;
    const auto needs = [&] {
      doubtful.reset();
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!needs_hanging(pieces[i])) continue;
        if (holds_text(pieces[i], s.laid)) return true;
        if (!doubtful) doubtful = i;
      }
      return false;
    };
    if (!needs()) {
      if (!doubtful || *doubtful >= from.pieces) return false;
      const std::size_t i = *doubtful;
      if (!lay_from(Restart{old_pieces[i].first_line, i}) || !needs()) return false;
    }
  }
  out.layout.lines = std::move(lines);
  out.layout.pieces = std::move(pieces);
  out.layout.pango_dx = s.dx;
  return true;
}

}  // namespace vorlan_layout::typeset::detail
