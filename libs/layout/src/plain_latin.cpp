#include "plain_latin.hpp"

#include <vorlan_layout/typeset.hpp>

#include "pango_pieces.hpp"
#include "shape_paragraph.hpp"

#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace vorlan_layout::typeset::detail {

namespace {

constexpr std::string_view kLeftMark = "\u200E";

// Marks the Pango layout of a paragraph set here.
GQuark plain_mark() {
  static const GQuark quark = g_quark_from_static_string("vorlan-plain-latin");
  return quark;
}

bool letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The characters of the path: between any two of them a line may end only after a space or
// where breaks_before_digit says.
bool in_set(char c) {
  if (letter_or_digit(c)) return true;
  switch (c) {
    case ' ':
    case '.':
    case ',':
    case ';':
    case ':':
    case '\'':
    case '"':
    case '!':
    case '?':
    case '(':
    case ')':
    case '&':
    case '-':
      return true;
    default:
      return false;
  }
}

// What may follow "!", "?" or ")" without a line break opportunity between them.
bool closes(char c) {
  switch (c) {
    case ' ':
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case ')':
    case '"':
    case '\'':
      return true;
    default:
      return false;
  }
}

// Characters a line never starts with, even after a space.
bool no_break_before(char c) {
  switch (c) {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case ')':
      return true;
    default:
      return false;
  }
}

// Whether a line may end after the space at `at` of `text` (the text without the mark): after
// the last of a run of spaces, unless what comes next never starts a line or what came before
// holds it.
bool breaks_after_space(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at + 1] == ' ' || no_break_before(text[at + 1])) return false;
  std::size_t first = at;
  while (text[first - 1] == ' ') --first;  // the text never starts with a space
  const char before = text[first - 1];
  if (before == '(') return false;
  if ((before == '"' || before == '\'') && text[at + 1] == '(') return false;
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool separates_numbers(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':';
}

// Whether a line may end after the mark at `at` of `text`, one of ". , ; :" before a digit
// ("PK.|302", "No.|5"): it may, unless a number runs up to it ("3.|5" stays whole, as does
// "10:|30" and "1,2.|5").
bool breaks_before_digit(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || !separates_numbers(text[at]) || !is_digit(text[at + 1]))
    return false;
  for (std::size_t i = at; i-- > 0;) {
    if (is_digit(text[i])) return false;
    if (!separates_numbers(text[i])) return true;
  }
  return true;
}

// The glyphs of one face at one size for the ASCII characters, when shaping it is looking them
// up: nothing of its substitution or positioning tables applies to Latin or common text.
struct PlainFace {
  std::string family;
  int size = 0;
  PangoFont* font = nullptr;  // a reference of its own
  bool table = false;         // whether its shaping is the lookup below
  std::array<bool, 128> held{};
  std::array<std::uint32_t, 128> glyph{};
  std::array<std::int32_t, 128> advance{};
};

struct PlainFaces {
  std::vector<PlainFace> faces;
  PlainFaces() = default;
  PlainFaces(const PlainFaces&) = delete;
  PlainFaces& operator=(const PlainFaces&) = delete;
  ~PlainFaces() {
    for (PlainFace& face : faces)
      if (face.font) g_object_unref(face.font);
  }
};

constexpr const char* kFacesKey = "vorlan-plain-faces";

bool has_table(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* blob = hb_face_reference_table(face, tag);
  const bool present = hb_blob_get_length(blob) > 0;
  hb_blob_destroy(blob);
  return present;
}

// The features HarfBuzz turns on by itself for left-to-right text of the default shaper.
constexpr hb_tag_t kDefaultFeatures[] = {
    HB_TAG('a', 'b', 'v', 'm'), HB_TAG('b', 'l', 'w', 'm'), HB_TAG('c', 'c', 'm', 'p'),
    HB_TAG('l', 'o', 'c', 'l'), HB_TAG('m', 'a', 'r', 'k'), HB_TAG('m', 'k', 'm', 'k'),
    HB_TAG('r', 'l', 'i', 'g'), HB_TAG('c', 'a', 'l', 't'), HB_TAG('c', 'l', 'i', 'g'),
    HB_TAG('c', 'u', 'r', 's'), HB_TAG('d', 'i', 's', 't'), HB_TAG('k', 'e', 'r', 'n'),
    HB_TAG('l', 'i', 'g', 'a'), HB_TAG('r', 'c', 'l', 't'), HB_TAG('r', 'v', 'r', 'n'),
    HB_TAG('l', 't', 'r', 'a'), HB_TAG('l', 't', 'r', 'm'), HB_TAG_NONE};
// Latin and common text in English.
constexpr hb_tag_t kScripts[] = {HB_OT_TAG_DEFAULT_SCRIPT, HB_TAG('l', 'a', 't', 'n'), HB_TAG_NONE};
constexpr hb_tag_t kLanguages[] = {HB_OT_TAG_DEFAULT_LANGUAGE, HB_TAG('E', 'N', 'G', ' '),
                                   HB_TAG_NONE};
// Those it applies only around a fraction slash (U+2044), never to ASCII.
constexpr hb_tag_t kFractionFeatures[] = {HB_TAG('f', 'r', 'a', 'c'), HB_TAG('n', 'u', 'm', 'r'),
                                          HB_TAG('d', 'n', 'o', 'm'), HB_TAG_NONE};

// Whether HarfBuzz, shaping ASCII text with this face and the default features, looks glyphs
// up and advances them one by one and nothing else: no default feature has a lookup for Latin
// or common text in English, and the lookups a shaping plan for Latin or common text in English
// holds are all of the fraction features.
bool shapes_as_table(hb_font_t* font) {
  hb_face_t* face = hb_font_get_face(font);
  for (const hb_tag_t tag :
       {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'),
        HB_TAG('k', 'e', 'r', 'x'), HB_TAG('t', 'r', 'a', 'k')})
    if (has_table(face, tag)) return false;
  hb_set_t* used = hb_set_create();
  hb_set_t* fraction = hb_set_create();
  for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    hb_ot_layout_collect_lookups(face, table, kScripts, kLanguages, kDefaultFeatures, used);
    hb_ot_layout_collect_lookups(face, table, nullptr, nullptr, kFractionFeatures, fraction);
  }
  bool plain = hb_set_is_empty(used);
  for (const hb_script_t script : {HB_SCRIPT_LATIN, HB_SCRIPT_COMMON}) {
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = HB_DIRECTION_LTR;
    props.script = script;
    props.language = hb_language_from_string("en", -1);
    hb_shape_plan_t* plan = hb_shape_plan_create_cached(face, &props, nullptr, 0, nullptr);
    hb_set_t* lookups = hb_set_create();
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, lookups);
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, lookups);
    hb_set_subtract(lookups, fraction);
    plain = plain && hb_set_is_empty(lookups);
    hb_set_destroy(lookups);
    hb_shape_plan_destroy(plan);
  }
  hb_set_destroy(fraction);
  hb_set_destroy(used);
  return plain;
}

PlainFace make_face(PangoContext* context, const char* family, int size) {
  PlainFace out;
  out.family = family;
  out.size = size;
  PangoFontDescription* description =
      pango_font_description_copy(pango_context_get_font_description(context));
  pango_font_description_set_family(description, family);
  pango_font_description_set_absolute_size(description, size);
  PangoFontset* fontset =
      pango_context_load_fontset(context, description, pango_context_get_language(context));
  pango_font_description_free(description);
  if (!fontset) return out;
  out.font = pango_fontset_get_font(fontset, 'a');
  hb_font_t* hb = out.font ? pango_font_get_hb_font(out.font) : nullptr;
  if (hb && shapes_as_table(hb)) {
    out.table = true;
    for (char32_t c = 0x20; c < 0x7F; ++c) {
      // A space chooses no face: it takes its neighbours'.
      if (c != U' ') {
        PangoFont* chosen = pango_fontset_get_font(fontset, c);
        const bool same = chosen == out.font;
        if (chosen) g_object_unref(chosen);
        if (!same) continue;
      }
      hb_codepoint_t glyph = 0;
      if (!hb_font_get_nominal_glyph(hb, c, &glyph)) continue;
      out.held[c] = true;
      out.glyph[c] = glyph;
      out.advance[c] = hb_font_get_glyph_h_advance(hb, glyph);
    }
  }
  g_object_unref(fontset);
  return out;
}

const PlainFace& face_for(PangoContext* context, const char* family, int size) {
  auto* faces = static_cast<PlainFaces*>(g_object_get_data(G_OBJECT(context), kFacesKey));
  if (!faces) {
    faces = new PlainFaces;
    g_object_set_data_full(G_OBJECT(context), kFacesKey, faces,
                           [](gpointer data) { delete static_cast<PlainFaces*>(data); });
  }
  for (const PlainFace& face : faces->faces)
    if (face.size == size && face.family == family) return face;
  faces->faces.push_back(make_face(context, family, size));
  return faces->faces.back();
}

enum class Edge : std::uint8_t { Left, Right, Center };

// The edge a left-to-right paragraph aligns to.
Edge edge_of(Alignment align) {
  return align == Alignment::End      ? Edge::Right
         : align == Alignment::Center ? Edge::Center
                                      : Edge::Left;
}

float points(std::int64_t u) {
  return static_cast<float>(static_cast<double>(u) / PANGO_SCALE);
}

}  // namespace

namespace {

// Whether character `i` of `text` (the text without the mark) is one the path sets, beside its
// neighbours: what the rules below read of a character is it and the ones either side of it.
bool plain_at(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  const char c = text[i];
  if (!in_set(c)) return false;
  const char next = i + 1 < n ? text[i + 1] : ' ';
  const char before = i > 0 ? text[i - 1] : ' ';
  switch (c) {
    case '-':
      return before == ' ' && next == ' ';
    case '!':
    case '?':
    case ')':
      return closes(next);
    case '.':
    case ',':
    case ';':
    case ':':
      return next != '(';
    case '(':
      return i == 0 || (!no_break_before(before) && before != '-');
    default:
      return true;
  }
}

// Whether the ends of `text` allow the path.
bool plain_ends(std::string_view text) {
  return !text.empty() && text.front() != ' ' && text.front() != '-' && text.back() != ' ';
}

// Where the line that starts at `start` of `text` ends: greedily at the width, the spaces ending
// a line uncounted. Pango counts all of them but the last: where the others pass the width too,
// it breaks elsewhere, and they are made to hang (hanging_space.hpp), which is left to it, as is
// a word wider than the line, which Pango cuts: nothing then. A line reads the text from its
// start up to the character that passes the width, never before its start: a line starts with
// neither a space nor ". , ; : ! ? )".
std::optional<std::size_t> line_end(const PlainFace& face, std::string_view text, std::size_t start,
                                    int width_units) {
  const std::size_t n = text.size();
  std::int64_t filled = 0;
  std::int64_t content = 0;  // up to the last character but a space
  std::size_t best = 0;      // the last break that fits, 0 for none
  std::int64_t counted = 0;  // its width as Pango counts it
  std::size_t at = start;
  for (; at < n; ++at) {
    const std::int32_t advance = face.advance[static_cast<unsigned char>(text[at])];
    filled += advance;
    if (text[at] != ' ') {
      content = filled;
      if (content > width_units) break;
      if (breaks_before_digit(text, at)) {
        best = at + 1;
        counted = content;
      }
      continue;
    }
    if (!breaks_after_space(text, at)) continue;
    best = at + 1;
    counted = filled - advance;
  }
  if (at == n && filled <= width_units) return n;
  if (best == 0 || counted > width_units) return std::nullopt;
  return best;
}

// What every line of one paragraph is set with.
struct Setting {
  const PlainFace& face;
  std::shared_ptr<const RunFont> font;
  std::string_view text;  // without the mark
  Edge side = Edge::Left;
  int width_units = 0;
  float dx = 0;
  float tallest = 0;  // every line's height
  Rgba colour;
};

// Places a line at `y`: its top, bottom and baseline, and its glyphs on the baseline.
void place(const Setting& s, Line& line, float y) {
  line.top = y;
  line.bottom = y + s.tallest;
  line.baseline = y + (s.tallest + s.font->ascent - s.font->descent) / 2;
  for (Run& run : line.runs) run.baseline = line.baseline;
}

// A new ink number of the typesetter's.
std::uint32_t new_ink(Typesetter& typesetter) {
  if (++typesetter.last_ink == 0) ++typesetter.last_ink;
  return typesetter.last_ink;
}

// The line of text [start, end) at `y`.
Line make_line(const Setting& s, std::size_t start, std::size_t end, float y, std::uint32_t ink) {
  const std::string_view text = s.text;
  const auto width_of = [&](char c) { return s.face.advance[static_cast<unsigned char>(c)]; };
  // A wrapped line's final space takes no room.
  const bool wrapped = end < text.size();
  const std::size_t shown_end = wrapped && text[end - 1] == ' ' ? end - 1 : end;
  std::int64_t line_width = 0;
  for (std::size_t i = start; i < shown_end; ++i) line_width += width_of(text[i]);
  std::int64_t x = 0;
  if (s.side == Edge::Right) {
    x = s.width_units - line_width;
  } else if (s.side == Edge::Center) {
    x = (s.width_units - line_width) / 2;
    if (((s.width_units | line_width) & (PANGO_SCALE - 1)) == 0)
      x = (x + (PANGO_SCALE >> 1)) & ~(PANGO_SCALE - 1);
  }
  const std::size_t shift = kLeftMark.size();
  Line line;
  line.range = {start == 0 ? 0 : shift + start, shift + end};
  line.offset = points(x) + s.dx;
  line.ink = ink;
  Run run;
  run.range = line.range;
  run.level = 0;
  run.colour = s.colour;
  run.font = s.font;
  run.glyphs.reserve(shown_end - start);
  std::int64_t advance = 0;
  for (std::size_t i = start; i < shown_end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    run.glyphs.push_back(Glyph{s.face.glyph[c], points(x + advance) + s.dx, points(0),
                               points(s.face.advance[c]), static_cast<std::uint32_t>(shift + i)});
    advance += s.face.advance[c];
  }
  run.offset = points(x) + s.dx;
  run.advance = points(advance);
  line.advance = points(line_width);
  line.runs.push_back(std::move(run));
  place(s, line, y);
  line.runs.front().glyphs.shift_y(line.baseline);
  line.runs.front().glyphs.pack();
  return line;
}

// A piece's Pango layout over `held` of the laid-out text, to be laid out only when queried.
std::shared_ptr<PangoLayout> piece_layout(Typesetter& typesetter, std::string_view held,
                                          PangoAttrList* attributes, Edge side, int width_units) {
  PangoLayout* layout = pango_layout_new(typesetter.layout_context.ltr.get());
  std::shared_ptr<PangoLayout> out(layout, LayoutRelease{typesetter.releases.queue});
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_text(layout, held.data(), static_cast<int>(held.size()));
  pango_layout_set_attributes(layout, attributes);
  pango_layout_set_alignment(layout, side == Edge::Left    ? PANGO_ALIGN_LEFT
                                     : side == Edge::Right ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_CENTER);
  pango_layout_set_width(layout, width_units);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  mark_plain_latin(layout);
  return out;
}

// Pieces for lines [from, to) of `out`, each of its lines' bytes up to `piece_chars` (one line
// at least), holding the two lines after its own too: Pango moves a cursor off the end of a line
// as it would inside the paragraph only while a line follows that one.
void cut_pieces(Typesetter& typesetter, Shaped& out, PangoAttrList* attributes, Edge side,
                int width_units, std::size_t from, std::size_t to, std::size_t piece_chars) {
  const auto& lines = out.layout.lines;
  const std::string_view laid = out.text;
  for (std::size_t a = from; a < to;) {
    const std::size_t start = a == 0 ? 0 : lines.box(a).range.start;
    std::size_t b = a + 1;
    while (b < to && lines.box(b).range.end - start <= piece_chars) ++b;
    const std::size_t end = lines.box(b - 1).range.end;
    const std::size_t held = b + 1 < lines.size() ? lines.box(b + 1).range.end : laid.size();
    out.layout.pieces.push_back(Piece{
        piece_layout(typesetter, laid.substr(start, held - start), attributes, side, width_units),
        start, end, a});
    a = b;
  }
}

struct Prepared {
  const PlainFace* face = nullptr;
  std::shared_ptr<const RunFont> font;
};

// The face of the request and its run font, when its shaping is a table.
std::optional<Prepared> prepare(Typesetter& typesetter, const PlainRequest& request) {
  PangoContext* context = typesetter.layout_context.ltr.get();
  const PlainFace& face = face_for(context, request.family, request.size_units);
  if (!face.table) return std::nullopt;
  auto [known, fresh] = typesetter.run_fonts.fonts.try_emplace(face.font, nullptr);
  if (fresh) {
    g_object_ref(face.font);
    known->second = own_run_font(typesetter.run_fonts, run_font_of(face.font));
  }
  return Prepared{&face, known->second};
}

Setting setting_of(const Prepared& prepared, const Shaped& out, const PlainRequest& request) {
  return Setting{*prepared.face,
                 prepared.font,
                 std::string_view(out.text).substr(kLeftMark.size()),
                 edge_of(out.align),
                 request.width_units,
                 request.dx,
                 request.factor * out.size,
                 out.colour};
}

}  // namespace

bool plain_latin_text(std::string_view laid) {
  if (!laid.starts_with(kLeftMark)) return false;
  const std::string_view text = laid.substr(kLeftMark.size());
  if (!plain_ends(text)) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!plain_at(text, i)) return false;
  return true;
}

bool set_plain_latin(Typesetter& typesetter, Shaped& out, const PlainRequest& request,
                     PangoAttrList* attributes) {
  const auto prepared = prepare(typesetter, request);
  const std::string_view text = std::string_view(out.text).substr(kLeftMark.size());
  const std::size_t n = text.size();
  bool held = prepared.has_value();
  for (std::size_t i = 0; held && i < n; ++i)
    held = prepared->face->held[static_cast<unsigned char>(text[i])];
  std::vector<std::pair<std::size_t, std::size_t>> breaks;
  for (std::size_t start = 0; held && start < n;) {
    const auto end = line_end(*prepared->face, text, start, request.width_units);
    if (!end) held = false;
    if (held) breaks.emplace_back(start, *end);
    start = end.value_or(n);
  }
  if (!held) {
    pango_attr_list_unref(attributes);
    return false;
  }

  const Setting s = setting_of(*prepared, out, request);
  out.layout.pango_dx = request.dx;
  out.layout.ink_source = typesetter.ink_source;
  out.layout.lines.reserve(breaks.size());
  float y = 0;
  for (const auto& [start, end] : breaks) {
    out.layout.lines.push_back(make_line(s, start, end, y, new_ink(typesetter)));
    y = out.layout.lines.back().bottom;
  }
  cut_pieces(typesetter, out, attributes, s.side, request.width_units, 0, out.layout.lines.size(),
             request.piece_chars);
  pango_attr_list_unref(attributes);
  return true;
}

bool set_plain_latin_again(Typesetter& typesetter, Shaped& out, const Shaped& before,
                           const PlainRequest& request, PangoAttrList* attributes) {
  const auto fail = [&] {
    pango_attr_list_unref(attributes);
    return false;
  };
  const auto& old_lines = before.layout.lines;
  const auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  if (!set_as_plain_latin(before) || old_lines.empty() || out.rtl ||
      !same(before.width, out.width) || !same(before.size, out.size) || before.align != out.align ||
      !(before.colour == out.colour) || !same(before.layout.pango_dx, request.dx) ||
      !out.text.starts_with(kLeftMark))
    return fail();
  const auto prepared = prepare(typesetter, request);
  if (!prepared) return fail();
  const Setting s = setting_of(*prepared, out, request);
  // Set in this face at this size and line height.
  if (old_lines.front().runs.size() != 1 || old_lines.front().runs.front().font != s.font ||
      !same(old_lines.front().bottom, s.tallest))
    return fail();

  // The edit: old [p, old_end) became now [p, now_end).
  const std::string_view old = std::string_view(before.text).substr(kLeftMark.size());
  const std::string_view now = s.text;
  const std::size_t n = now.size();
  const EditSpan edit = edit_span(old, now);
  const std::size_t p = edit.start;
  const std::size_t now_end = edit.now_end;
  const auto delta = static_cast<std::int64_t>(n) - static_cast<std::int64_t>(old.size());
  if (!plain_ends(now)) return fail();
  // The characters whose neighbours changed, and the new ones in the face.
  for (std::size_t i = p > 0 ? p - 1 : 0; i < std::min(now_end + 1, n); ++i)
    if (!plain_at(now, i)) return fail();
  for (std::size_t i = p; i < now_end; ++i)
    if (!s.face.held[static_cast<unsigned char>(now[i])]) return fail();

  const std::size_t shift = kLeftMark.size();
  const auto start_of = [&](std::size_t k) {
    return k == 0 ? std::size_t{0} : old_lines.box(k).range.start - shift;
  };
  // From the line before the one the edit begins in: an edit in a line's first word may take
  // it back onto the line before. The lines before that read nothing the edit changed.
  // Searched by their boxes: a moved line is not made to be read.
  const auto first_starting_past = [&](std::size_t from, std::size_t v) {
    std::size_t lo = from, hi = old_lines.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (old_lines.box(mid).range.start <= v) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  };
  const std::size_t j = first_starting_past(0, p + shift) - 1;
  const std::size_t r = j > 0 ? j - 1 : 0;

  // Lines set again until one starts, past the edit, where one started before: the lines from
  // there on read only text the edit did not touch, and are the old ones moved.
  std::vector<std::pair<std::size_t, std::size_t>> breaks;
  std::optional<std::size_t> resume;  // the old line they are taken over from
  for (std::size_t start = start_of(r); start < n;) {
    const auto end = line_end(s.face, now, start, request.width_units);
    if (!end) return fail();
    breaks.emplace_back(start, *end);
    if (*end == n) break;
    if (*end >= now_end) {
      const auto was = static_cast<std::size_t>(static_cast<std::int64_t>(*end) - delta);
      const std::size_t found = first_starting_past(1, was + shift - 1);
      if (found < old_lines.size() && old_lines.box(found).range.start == was + shift) {
        resume = found;
        break;
      }
    }
    start = *end;
  }

  auto& lines = out.layout.lines;
  out.layout.pango_dx = request.dx;
  out.layout.ink_source = typesetter.ink_source;
  // A line taken over keeps its ink number while it stays in its place, of this typesetter's.
  const bool own_ink = before.layout.ink_source == typesetter.ink_source;
  // The lines before the edit are shared, as are those after it when they keep their places on
  // the page and their ink: only their places in the text move on.
  lines.append(old_lines, 0, r);
  if (!own_ink)
    for (Line& line : lines.own()) line.ink = new_ink(typesetter);
  float y = r > 0 ? old_lines.box(r - 1).bottom : 0;
  for (const auto& [start, end] : breaks) {
    lines.push_back(make_line(s, start, end, y, new_ink(typesetter)));
    y = lines.back().bottom;
  }
  const std::size_t moved_from = lines.size();
  const auto same_place = [&] {
    return own_ink && lines.size() == *resume && same(old_lines.box(*resume).top, y);
  };
  if (resume && same_place()) {
    lines.append(old_lines, *resume, old_lines.size(), delta);
  } else if (resume) {
    for (std::size_t k = *resume; k < old_lines.size(); ++k) {
      Line line = old_lines[k];
      if (!own_ink || lines.size() != k) line.ink = new_ink(typesetter);
      line.range = {line.range.start + std::size_t(delta), line.range.end + std::size_t(delta)};
      place(s, line, y);
      for (Run& run : line.runs) {
        run.range = {run.range.start + std::size_t(delta), run.range.end + std::size_t(delta)};
        run.glyphs.move(delta, line.baseline);
      }
      y = line.bottom;
      lines.push_back(std::move(line));
    }
  }

  // The pieces: the old ones whose lines, and the two lines after, come before the lines set
  // again;
  // the old ones after them, moved; new ones between.
  const auto& old_pieces = before.layout.pieces;
  std::size_t kept = 0;
  while (kept + 1 < old_pieces.size() && old_pieces[kept + 1].first_line + 1 < r) ++kept;
  for (std::size_t i = 0; i < kept; ++i) out.layout.pieces.push_back(old_pieces[i]);
  const std::size_t from = kept < old_pieces.size() ? old_pieces[kept].first_line : 0;
  std::size_t after = old_pieces.size();
  if (resume) {
    after = kept;
    while (after < old_pieces.size() && old_pieces[after].first_line < *resume) ++after;
  }
  const std::size_t to = after < old_pieces.size()
                             ? old_pieces[after].first_line - *resume + moved_from
                             : lines.size();
  cut_pieces(typesetter, out, attributes, s.side, request.width_units, from, to,
             request.piece_chars);
  for (std::size_t i = after; i < old_pieces.size(); ++i) {
    Piece piece = old_pieces[i];
    piece.start += std::size_t(delta);
    piece.end += std::size_t(delta);
    piece.first_line = piece.first_line - *resume + moved_from;
    out.layout.pieces.push_back(std::move(piece));
  }
  pango_attr_list_unref(attributes);
  return true;
}

bool plain_latin_layout(PangoLayout* layout) {
  return g_object_get_qdata(reinterpret_cast<GObject*>(layout), plain_mark()) != nullptr;
}

void mark_plain_latin(PangoLayout* layout) {
  g_object_set_qdata(reinterpret_cast<GObject*>(layout), plain_mark(), GINT_TO_POINTER(1));
}

bool set_as_plain_latin(const Shaped& shaped) {
  // The path marks all of a paragraph's pieces, Pango's own setting none.
  const auto& pieces = shaped.layout.pieces;
  return !pieces.empty() && !shaped.rtl && pieces.front().pango &&
         plain_latin_layout(pieces.front().pango.get());
}

}  // namespace vorlan_layout::typeset::detail
