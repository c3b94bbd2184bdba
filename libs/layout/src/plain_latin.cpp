#include "plain_latin.hpp"

#include <vorlan_layout/typeset.hpp>

#include "shape_paragraph.hpp"

#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstring>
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

bool plain_latin_text(std::string_view laid, std::size_t most_chars) {
  if (!laid.starts_with(kLeftMark)) return false;
  const std::string_view text = laid.substr(kLeftMark.size());
  const std::size_t n = text.size();
  if (n == 0 || n + 1 >= most_chars) return false;
  if (text.front() == ' ' || text.front() == '-' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (!in_set(c)) return false;
    const char next = i + 1 < n ? text[i + 1] : ' ';
    const char before = i > 0 ? text[i - 1] : ' ';
    switch (c) {
      case '-':
        if (before != ' ' || next != ' ') return false;
        break;
      case '!':
      case '?':
      case ')':
        if (!closes(next)) return false;
        break;
      case '.':
      case ',':
      case ';':
      case ':':
        if (next == '(') return false;
        break;
      case '(':
        if (i > 0 && (no_break_before(before) || before == '-')) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

bool set_plain_latin(Typesetter& typesetter, Shaped& out, const char* family, int size_units,
                     PangoAttrList* attributes, int width_units, float factor, float dx) {
  PangoContext* context = typesetter.layout_context.ltr.get();
  const PlainFace& face = face_for(context, family, size_units);
  const std::string& laid = out.text;
  const std::string_view text = std::string_view(laid).substr(kLeftMark.size());
  const std::size_t n = text.size();
  bool held = face.table;
  for (std::size_t i = 0; held && i < n; ++i) held = face.held[static_cast<unsigned char>(text[i])];
  if (!held) {
    pango_attr_list_unref(attributes);
    return false;
  }

  // The lines, as [start, end) of `text`: greedily at the width, the spaces ending a line
  // uncounted. Pango counts all of them but the last: where the others pass the width too, it
  // breaks elsewhere, and they are made to hang (hanging_space.hpp), which is left to it.
  std::vector<std::pair<std::size_t, std::size_t>> breaks;
  const auto width_of = [&](char c) { return face.advance[static_cast<unsigned char>(c)]; };
  for (std::size_t start = 0; start < n;) {
    std::int64_t filled = 0;
    std::int64_t content = 0;  // up to the last character but a space
    std::size_t best = 0;      // the last break that fits, 0 for none
    std::int64_t counted = 0;  // its width as Pango counts it
    std::size_t at = start;
    for (; at < n; ++at) {
      const std::int32_t advance = width_of(text[at]);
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
    if (at == n && filled <= width_units) {
      breaks.emplace_back(start, n);
      break;
    }
    // A word wider than the line, which Pango cuts, or spaces to hang: left to Pango.
    if (best == 0 || counted > width_units) {
      pango_attr_list_unref(attributes);
      return false;
    }
    breaks.emplace_back(start, best);
    start = best;
  }

  auto [known, fresh] = typesetter.run_fonts.fonts.try_emplace(face.font, nullptr);
  if (fresh) {
    g_object_ref(face.font);
    known->second = own_run_font(typesetter.run_fonts, run_font_of(face.font));
  }
  const std::shared_ptr<const RunFont>& font = known->second;

  const Edge side = edge_of(out.align);
  out.layout.pango_dx = dx;
  out.layout.lines.reserve(breaks.size());
  float y = 0;
  const std::size_t shift = kLeftMark.size();
  for (std::size_t k = 0; k < breaks.size(); ++k) {
    const auto [start, end] = breaks[k];
    const bool wrapped = k + 1 < breaks.size();
    // A wrapped line's final space takes no room.
    const std::size_t shown_end = wrapped && text[end - 1] == ' ' ? end - 1 : end;
    std::int64_t line_width = 0;
    for (std::size_t i = start; i < shown_end; ++i) line_width += width_of(text[i]);
    std::int64_t x = 0;
    if (side == Edge::Right) {
      x = width_units - line_width;
    } else if (side == Edge::Center) {
      x = (width_units - line_width) / 2;
      if (((width_units | line_width) & (PANGO_SCALE - 1)) == 0)
        x = (x + (PANGO_SCALE >> 1)) & ~(PANGO_SCALE - 1);
    }
    Line line;
    line.range = {k == 0 ? 0 : shift + start, shift + end};
    line.offset = points(x) + dx;
    Run run;
    run.range = line.range;
    run.level = 0;
    run.colour = out.colour;
    run.font = font;
    run.glyphs.reserve(shown_end - start);
    std::int64_t advance = 0;
    for (std::size_t i = start; i < shown_end; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      run.glyphs.push_back(Glyph{face.glyph[c], points(x + advance) + dx, points(0),
                                 points(face.advance[c]), static_cast<std::uint32_t>(shift + i)});
      advance += face.advance[c];
    }
    run.offset = points(x) + dx;
    run.advance = points(advance);
    line.advance = points(line_width);
    const float tallest = factor * out.size;
    line.top = y;
    line.bottom = y + tallest;
    line.baseline = y + (tallest + font->ascent - font->descent) / 2;
    run.baseline = line.baseline;
    run.glyphs.shift_y(line.baseline);
    run.glyphs.pack();
    line.runs.push_back(std::move(run));
    y = line.bottom;
    out.layout.lines.push_back(std::move(line));
  }

  PangoLayout* layout = pango_layout_new(context);
  out.layout.pieces.push_back(Piece{
      std::unique_ptr<PangoLayout, LayoutRelease>(layout, LayoutRelease{typesetter.releases.queue}),
      0, laid.size(), 0});
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_text(layout, laid.data(), static_cast<int>(laid.size()));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_alignment(layout, side == Edge::Left    ? PANGO_ALIGN_LEFT
                                     : side == Edge::Right ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_CENTER);
  pango_layout_set_width(layout, width_units);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  mark_plain_latin(layout);
  return true;
}

bool plain_latin_layout(PangoLayout* layout) {
  return g_object_get_qdata(reinterpret_cast<GObject*>(layout), plain_mark()) != nullptr;
}

void mark_plain_latin(PangoLayout* layout) {
  g_object_set_qdata(reinterpret_cast<GObject*>(layout), plain_mark(), GINT_TO_POINTER(1));
}

bool set_as_plain_latin(const Shaped& shaped) {
  const auto& pieces = shaped.layout.pieces;
  return pieces.size() == 1 && !shaped.rtl && pieces.front().pango &&
         plain_latin_layout(pieces.front().pango.get());
}

}  // namespace vorlan_layout::typeset::detail
