#include <vorlan_layout/typeset.hpp>

#include <vorlan_layout/idle_lines.hpp>
#include <vorlan_layout/released.hpp>

#include "hanging_space.hpp"
#include "pango_pieces.hpp"
#include "plain_latin.hpp"
#include "release_queue.hpp"
#include "shape_paragraph.hpp"
#include "urdu_runs.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace vorlan_layout::typeset {

namespace text = vorlan_core::text;
namespace emphasis = vorlan_core::emphasis;
using vorlan_core::lang::UrduFace;
using vorlan_core::lang::UrduSpacing;

namespace {

// Lines break at the width plus this many Pango units (1/1024 pt): glyph
// advances are rounded to whole units, so 60 Courier characters of 7.2 pt
// come to a few units more than 432 pt.
constexpr int kBreakTolerance = 64;
constexpr double kUnits = PANGO_SCALE;

int units(double points) {
  return static_cast<int>(std::lround(points * kUnits));
}
float points(std::int64_t u) {
  return static_cast<float>(static_cast<double>(u) / kUnits);
}

// Pango keeps the width of a run of text in an int of 1/1024 pt, which
// overflows past some two million points: a paragraph of a few hundred
// thousand characters laid out as one item then counts as fitting on one
// line. Item boundaries every so many characters keep each item far below
// that (advances of up to four times the size) and bound the work Pango does
// on an item for every line it breaks out of it.
std::size_t item_chars(float size) {
  const double most = 0x1p31 / (4.0 * std::max(1.0, size * kUnits));
  return static_cast<std::size_t>(std::clamp(most, 64.0, 4096.0));
}

// Sizes Pango can work with; the Shaped keeps the size asked for.
float usable_size(float size) {
  if (!(size > 0.0f)) return 0.5f;  // zero, negative or NaN
  return std::clamp(size, 0.5f, 4096.0f);
}

PangoContext* make_context(PangoFontMap* map, PangoDirection direction) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 72.0);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_base_dir(context, direction);
  pango_context_set_language(context, pango_language_from_string("en"));
  return context;
}

std::shared_ptr<const RunFont> make_run_font(PangoFont* font) {
  auto out = std::make_shared<RunFont>();
  PangoFontDescription* description = pango_font_describe_with_absolute_size(font);
  out->size = points(pango_font_description_get_size(description));
  pango_font_description_free(description);

  PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
  out->ascent = points(pango_font_metrics_get_ascent(metrics));
  out->descent = points(pango_font_metrics_get_descent(metrics));
  out->underline_offset = points(pango_font_metrics_get_underline_position(metrics));
  out->underline_thickness = points(pango_font_metrics_get_underline_thickness(metrics));
  pango_font_metrics_unref(metrics);

  if (!PANGO_IS_FC_FONT(font)) return out;
  FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch)
    out->file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch)
    out->face_index = static_cast<std::uint32_t>(index);
  FcChar8* variations = nullptr;
  if (FcPatternGetString(pattern, FC_FONT_VARIATIONS, 0, &variations) == FcResultMatch)
    out->variations = reinterpret_cast<const char*>(variations);
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
    out->synthetic_bold = embolden;
  FcMatrix* matrix = nullptr;
  if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->yy != 0) {
    const double degrees = std::atan(matrix->xy / matrix->yy) * 180.0 / std::numbers::pi;
    out->synthetic_slant = static_cast<std::int32_t>(std::lround(degrees));
  }

  // A scaled font of the bare face, without the synthesis, hinting or
  // resolution of Pango's own.
  FcPattern* plain = FcPatternCreate();
  if (file) FcPatternAddString(plain, FC_FILE, file);
  FcPatternAddInteger(plain, FC_INDEX, index);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(plain);
  FcPatternDestroy(plain);
  cairo_matrix_t font_matrix, identity;
  cairo_matrix_init_scale(&font_matrix, out->size, out->size);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  if (!out->variations.empty()) cairo_font_options_set_variations(options, out->variations.c_str());
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &font_matrix, &identity, options);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
  if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
    out->scaled.reset(scaled);
  } else {
    cairo_scaled_font_destroy(scaled);
  }
  return out;
}

// Every value of a RunFont but its scaled font, which these give: two RunFonts of the same
// description draw alike.
std::string description(const RunFont& font) {
  std::string out = font.file;
  out += '\0';
  out += font.variations;
  out += '\0';
  for (const std::uint32_t v :
       {font.face_index, std::bit_cast<std::uint32_t>(font.size),
        static_cast<std::uint32_t>(font.synthetic_bold),
        static_cast<std::uint32_t>(font.synthetic_slant), std::bit_cast<std::uint32_t>(font.ascent),
        std::bit_cast<std::uint32_t>(font.descent),
        std::bit_cast<std::uint32_t>(font.underline_offset),
        std::bit_cast<std::uint32_t>(font.underline_thickness)})
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

enum class Edge : std::uint8_t { Left, Right, Center };

Edge physical(Alignment align, bool rtl) {
  switch (align) {
    case Alignment::Start:
      return rtl ? Edge::Right : Edge::Left;
    case Alignment::End:
      return rtl ? Edge::Left : Edge::Right;
    case Alignment::Center:
      return Edge::Center;
  }
  return Edge::Left;
}

// Pango aligns the lines of a layout without a width to its widest line, in
// an int of 1/1024 pt: past that range its offsets are meaningless, and a
// paragraph laid out in pieces has each piece aligned on its own. The
// offsets are then set again from the lines' own advances.
void align_unwrapped(std::span<Line> lines, Edge side) {
  float widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.advance);
  for (Line& line : lines) {
    const float offset = side == Edge::Left    ? 0
                         : side == Edge::Right ? widest - line.advance
                                               : (widest - line.advance) / 2;
    const float shift = offset - line.offset;
    line.offset = offset;
    for (Run& run : line.runs) {
      run.offset += shift;
      run.glyphs.shift_x(shift);
    }
  }
}

// Pango appends an attribute that starts at or after the last one at once
// but walks its list for any other; the order among equal starts holds, so a
// later setting of one kind still wins over an earlier one.
void sort_by_start(std::vector<PangoAttribute*>& attrs) {
  std::stable_sort(attrs.begin(), attrs.end(),
                   [](const PangoAttribute* a, const PangoAttribute* b) {
                     return a->start_index < b->start_index;
                   });
}

// A list of the attributes, or of copies of them (`copies`), those of letter
// spacing set to none (`no_spacing`, copies only).
PangoAttrList* list_of(const std::vector<PangoAttribute*>& sorted, bool copies,
                       bool no_spacing = false) {
  PangoAttrList* list = pango_attr_list_new();
  for (PangoAttribute* attr : sorted) {
    PangoAttribute* added = copies ? pango_attribute_copy(attr) : attr;
    if (no_spacing && copies && added->klass->type == PANGO_ATTR_LETTER_SPACING)
      reinterpret_cast<PangoAttrInt*>(added)->value = 0;
    pango_attr_list_insert(list, added);
  }
  return list;
}

// Where a paragraph is cut into pieces: at a U+000A (not after a U+000D,
// whose pair Pango takes as one break) once a piece holds this many bytes.
constexpr std::size_t kPieceBytes = 4096;

std::vector<text::Range> piece_bounds(std::string_view laid) {
  std::vector<text::Range> out;
  std::size_t start = 0;
  for (std::size_t at = laid.find('\n', kPieceBytes); at != std::string_view::npos;
       at = laid.find('\n', at + 1)) {
    if (at - start < kPieceBytes || laid[at - 1] == '\r') continue;
    out.push_back({start, at});
    start = at + 1;
  }
  out.push_back({start, laid.size()});
  return out;
}

// Copies of the attributes (sorted by their starts) for each piece, clipped
// to it and shifted to its own offsets, still sorted.
std::vector<std::vector<PangoAttribute*>> split_attributes(
    const std::vector<PangoAttribute*>& sorted, const std::vector<text::Range>& pieces) {
  std::vector<std::vector<PangoAttribute*>> out(pieces.size());
  for (PangoAttribute* attr : sorted) {
    auto first = std::upper_bound(pieces.begin(), pieces.end(), std::size_t{attr->start_index},
                                  [](std::size_t v, const text::Range& r) { return v < r.start; });
    if (first != pieces.begin()) --first;
    for (auto p = first; p != pieces.end() && p->start < attr->end_index; ++p) {
      const std::size_t start = std::max<std::size_t>(attr->start_index, p->start);
      const bool to_end = attr->end_index == PANGO_ATTR_INDEX_TO_TEXT_END;
      const std::size_t end = to_end ? p->end : std::min<std::size_t>(attr->end_index, p->end);
      if (start >= end && !to_end) continue;
      PangoAttribute* copy = pango_attribute_copy(attr);
      copy->start_index = static_cast<guint>(start - p->start);
      copy->end_index = to_end ? PANGO_ATTR_INDEX_TO_TEXT_END : static_cast<guint>(end - p->start);
      out[static_cast<std::size_t>(p - pieces.begin())].push_back(copy);
    }
  }
  return out;
}

}  // namespace

void ContextRelease::operator()(PangoContext* context) const {
  g_object_unref(context);
}

RunFonts& RunFonts::operator=(RunFonts&& other) noexcept {
  if (this != &other) {
    for (auto& [font, run_font] : fonts) g_object_unref(font);
    fonts = std::move(other.fonts);
    other.fonts.clear();
    by_description = std::move(other.by_description);
    other.by_description.clear();
  }
  return *this;
}

RunFonts::~RunFonts() {
  for (auto& [font, run_font] : fonts) g_object_unref(font);
}

ReleaseOwner::ReleaseOwner() : queue(std::make_shared<detail::ReleaseQueue>()) {}

ReleaseOwner& ReleaseOwner::operator=(ReleaseOwner&& other) noexcept {
  if (this != &other) {
    if (queue) queue->close();
    queue = std::move(other.queue);
  }
  return *this;
}

ReleaseOwner::~ReleaseOwner() {
  if (queue) queue->close();
}

Typesetter::Typesetter(fonts::FontContext collection, fonts::FontSet set)
    : font_collection(std::move(collection)), base_fonts(std::move(set)) {
  assert(font_collection.font_map && "a typesetter needs a font collection");
  layout_context.ltr.reset(make_context(font_collection.font_map.get(), PANGO_DIRECTION_LTR));
  layout_context.rtl.reset(make_context(font_collection.font_map.get(), PANGO_DIRECTION_RTL));
  urdu_present = fonts::has_family(font_collection, base_fonts.urdu);
  fonts = base_fonts.for_urdu_in(urdu_face, urdu_spacing, urdu_present);
}

void Typesetter::begin_pass(UrduFace face, UrduSpacing spacing) {
  releases.queue->claim(kFreedAtWork);
  if (face != urdu_face || spacing != urdu_spacing) {
    urdu_face = face;
    urdu_spacing = spacing;
    fonts = base_fonts.for_urdu_in(face, spacing, urdu_present);
    cache.clear();
    kept = KeptLayout{};  // its paragraphs were shaped with the old fonts
  }
  ++generation;
}

void Typesetter::end_pass() {
  cache.sweep(generation);
  releases.queue->claim(kFreedAtWork);
}

void Typesetter::end_incremental_pass(const std::vector<std::shared_ptr<const Shaped>>& replaced) {
  for (const auto& shaped : replaced) {
    if (shaped) cache.drop(*shaped, generation);
  }
  releases.queue->claim(kFreedAtWork);
}

std::shared_ptr<const Shaped> Typesetter::shape_sized(std::string_view text,
                                                      const emphasis::Marks& marks, bool rtl,
                                                      float width, float size, Alignment align,
                                                      const Shaped* edited) {
  const ShapeKeyView key{text, marks, width, size, rtl, align};
  if (auto hit = cache.find(key, generation)) return hit;
  releases.queue->claim(kFreedAtWork);
  ++shaped_count;
  auto shaped = std::make_shared<const Shaped>(detail::shape_paragraph(
      *this, text, marks, width, size, rtl, align, kScriptInk, true, edited));
  cache.insert_held(shaped, generation);
  return shaped;
}

Shaped Typesetter::shape_with(std::string_view given, const emphasis::Marks& marks, float width,
                              float size, bool rtl, Alignment align, Rgba colour) {
  releases.queue->claim(kFreedAtWork);
  ++shaped_count;
  return detail::shape_paragraph(*this, given, marks, width, size, rtl, align, colour);
}

std::shared_ptr<const RunFont> detail::own_run_font(RunFonts& fonts,
                                                    std::shared_ptr<const RunFont> font) {
  const auto [it, fresh] = fonts.by_description.try_emplace(description(*font), font);
  return fresh ? std::move(font) : it->second;
}

std::shared_ptr<const RunFont> detail::run_font_of(PangoFont* font) {
  return make_run_font(font);
}

Shaped detail::shape_paragraph(Typesetter& typesetter, std::string_view given,
                               const emphasis::Marks& marks, float width, float size, bool rtl,
                               Alignment align, Rgba colour, bool plain, const Shaped* before,
                               detail::Laying laying) {
  const fonts::FontSet& fonts = typesetter.fonts;
  const LayoutContext& layout_context = typesetter.layout_context;
  const auto& releases = typesetter.releases;

  Shaped out;
  out.text = rtl ? "\u200F" : "\u200E";
  out.text += given;
  out.marks = marks;
  out.width = width;
  out.size = size;
  out.urdu_size = fonts.urdu_scale * size;
  out.urdu_space = fonts.urdu_space * size;
  out.rtl = rtl;
  out.align = align;
  out.colour = colour;

  const std::string& laid = out.text;
  const std::size_t n = laid.size();
  const float base_size = usable_size(size);
  const float urdu_size = usable_size(out.urdu_size);

  const std::string family = fonts.family();
  const Edge side = physical(align, rtl);
  const bool wraps = std::isfinite(width) && width * kUnits < 1e9;
  float dx = 0;
  if (wraps) {
    if (side == Edge::Right) dx = -points(kBreakTolerance);
    if (side == Edge::Center) dx = -points(kBreakTolerance) / 2;
  }
  const std::size_t chunk = item_chars(base_size);

  // The plain path is given the attribute list the paragraph's layout would have: the family,
  // size and line height alone, every item boundary and Urdu stretch being ruled out by its text
  // (and a long paragraph's pieces each holding less than an item).
  const auto all_plain = [&] {
    for (const auto& run : emphasis::runs(given.size(), marks))
      if (!run.emphasis.plain()) return false;
    return true;
  };
  const auto plain_request = [&](float factor) {
    PangoAttrList* attributes = pango_attr_list_new();
    for (PangoAttribute* attr :
         {pango_attr_family_new(family.c_str()), pango_attr_size_new_absolute(units(base_size)),
          pango_attr_line_height_new_absolute(units(factor * base_size))}) {
      attr->start_index = 0;
      attr->end_index = PANGO_ATTR_INDEX_TO_TEXT_END;
      pango_attr_list_insert(attributes, attr);
    }
    const detail::PlainRequest request{
        family.c_str(), units(base_size), std::max(0, units(width)) + kBreakTolerance, factor, dx,
        chunk};
    return std::pair{request, attributes};
  };
  const bool may_be_plain = plain && !rtl && wraps;
  // A long paragraph set again after an edit, around the edit alone; its text, being plain,
  // holds no Arabic-script character.
  if (may_be_plain && before && n > chunk && all_plain()) {
    auto [request, attributes] = plain_request(fonts.latin_line);
    if (detail::set_plain_latin_again(typesetter, out, *before, request, attributes)) {
      if (typesetter.idle_as_shaped) idle_lines(out);
      return out;
    }
  }

  // After an edit of a paragraph set in pieces, told from the edit where it held none.
  std::optional<bool> arabic;
  std::optional<detail::EditSpan> span;  // the edit's, once found
  if (before && laying == detail::Laying::Pieces)
    arabic = detail::arabic_after_edit(*before, laid, span);
  if (!arabic) arabic = text::has_arabic_script(laid);
  const float factor = *arabic ? fonts.urdu_line : fonts.latin_line;
  if (may_be_plain && detail::plain_latin_text(laid) && all_plain()) {
    auto [request, attributes] = plain_request(factor);
    if (detail::set_plain_latin(typesetter, out, request, attributes)) {
      if (typesetter.idle_as_shaped) idle_lines(out);
      return out;
    }
  }

  detail::PangoSetting setting;
  setting.laid = laid;
  setting.given = given;
  setting.marks = &marks;
  setting.rtl = rtl;
  setting.alignment = side == Edge::Left    ? PANGO_ALIGN_LEFT
                      : side == Edge::Right ? PANGO_ALIGN_RIGHT
                                            : PANGO_ALIGN_CENTER;
  setting.wraps = wraps;
  setting.width_units = wraps ? std::max(0, units(width)) + kBreakTolerance : -1;
  setting.dx = dx;
  setting.colour = colour;
  setting.arabic = *arabic;
  setting.factor = factor;
  setting.size = out.size;
  setting.urdu_size = out.urdu_size;
  setting.size_units = units(base_size);
  setting.urdu_units = units(urdu_size);
  setting.line_units = units(factor * base_size);
  setting.urdu_line_units = units(factor * urdu_size);
  setting.urdu_space_units = units(out.urdu_space);
  setting.family = family;
  setting.urdu_family = fonts.urdu_first_family();
  setting.chunk = chunk;
  // A long paragraph, in pieces of whole lines: after an edit, around the edit alone.
  if (laying == detail::Laying::Pieces &&
      ((before && detail::set_in_pieces_again(typesetter, out, *before, setting, span)) ||
       detail::set_in_pieces(typesetter, out, setting))) {
    if (typesetter.idle_as_shaped) idle_lines(out);
    return out;
  }

  detail::Gathered gathered =
      detail::gather_attributes(setting, {0, n}, laying != detail::Laying::Uncut);
  const auto& urdu_spaces = gathered.spaces;

  out.layout.pango_dx = dx;

  const std::string pango_text = detail::for_pango(laid);
  const std::vector<text::Range> bounds = piece_bounds(laid);
  std::vector<std::vector<PangoAttribute*>> piece_attrs =
      split_attributes(gathered.attributes, bounds);
  for (PangoAttribute* attr : gathered.attributes) pango_attribute_destroy(attr);
  gathered.attributes.clear();

  float y = 0;
  bool overflowed = false;  // a line too wide for Pango's own extents
  for (std::size_t p = 0; p < bounds.size(); ++p) {
    const text::Range piece = bounds[p];
    std::vector<PangoAttribute*>& attrs = piece_attrs[p];
    PangoLayout* layout =
        pango_layout_new(rtl ? layout_context.rtl.get() : layout_context.ltr.get());
    out.layout.pieces.push_back(
        Piece{std::shared_ptr<PangoLayout>(layout, LayoutRelease{releases.queue}), piece.start,
              piece.end, out.layout.lines.size()});
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_text(layout, pango_text.data() + piece.start,
                          static_cast<int>(piece.end - piece.start));
    PangoAttrList* natural = list_of(attrs, true);
    pango_layout_set_attributes(layout, natural);
    pango_layout_set_alignment(layout, side == Edge::Left    ? PANGO_ALIGN_LEFT
                                       : side == Edge::Right ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_CENTER);
    if (wraps) {
      pango_layout_set_width(layout, std::max(0, units(width)) + kBreakTolerance);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
      pango_layout_set_width(layout, -1);
    }

    // White space that must hang at the end of lines, given no width where
    // it would pass the width. Without letter spacing between Urdu words the
    // text measures the same as it is set, so the wrapped layout is measured
    // itself: when nothing hangs but what Pango already let hang, it stands,
    // and the paragraph is laid out once; most often its break opportunities
    // and white space alone tell so, without its widths. Otherwise, or when
    // Pango cut a word, the text is measured without a width.
    std::vector<text::Range> hanging;
    const std::string_view piece_text = std::string_view(laid).substr(piece.start, piece.size());
    // A final dash hangs in text set left to right.
    const bool dashes = !rtl;
    if (wraps && detail::may_hang(piece_text, dashes)) {
      const int wrap_width = pango_layout_get_width(layout);
      std::vector<text::Range> widened;
      for (const auto& r : urdu_spaces) {
        if (r.start >= piece.start && r.end <= piece.end)
          widened.push_back({r.start - piece.start, r.end - piece.start});
      }
      std::optional<detail::Hanging> found;
      if (widened.empty()) {
        found = detail::lines_stand(layout, dashes)
                    ? detail::Hanging{{}, true}
                    : detail::hanging_ranges(layout, wrap_width, {}, 0, dashes);
      }
      if (found && found->set_by_pango) found->ranges.clear();
      if (!found) {
        PangoAttrList* measure = list_of(attrs, true, true);
        pango_layout_set_attributes(layout, measure);
        pango_attr_list_unref(measure);
        pango_layout_set_width(layout, -1);
        found = detail::hanging_ranges(layout, wrap_width, widened, units(out.urdu_space), dashes);
        pango_layout_set_width(layout, wrap_width);
        pango_layout_set_attributes(layout, natural);
      }
      if (found) hanging = std::move(found->ranges);
    }
    if (hanging.empty()) {
      for (PangoAttribute* attr : attrs) pango_attribute_destroy(attr);
    } else {
      static const PangoRectangle kNothing{0, 0, 0, 0};
      for (const auto& h : hanging) {
        for (PangoAttribute* attr :
             {pango_attr_shape_new(&kNothing, &kNothing), pango_attr_letter_spacing_new(0)}) {
          attr->start_index = static_cast<guint>(h.start);
          attr->end_index = static_cast<guint>(h.end);
          attrs.push_back(attr);
        }
      }
      sort_by_start(attrs);
      PangoAttrList* with_hanging = list_of(attrs, false);
      pango_layout_set_attributes(layout, with_hanging);
      pango_attr_list_unref(with_hanging);
      // Should Pango break elsewhere after all, a space given no width in the
      // middle of a line would show; the text is then set as Pango breaks it.
      if (!detail::all_end_lines(layout, hanging)) pango_layout_set_attributes(layout, natural);
    }
    pango_attr_list_unref(natural);

    y = detail::copy_lines(typesetter, setting, layout,
                           std::string_view(pango_text).substr(piece.start), piece.start, gathered,
                           hanging, y, std::numeric_limits<std::size_t>::max(), out.layout.lines,
                           overflowed);
  }
  // Without a width each piece aligns its lines to its own widest line.
  if (overflowed || (!wraps && bounds.size() > 1)) align_unwrapped(out.layout.lines.own(), side);
  for (auto& line : out.layout.lines.own())
    for (auto& run : line.runs) run.glyphs.pack();
  if (typesetter.idle_as_shaped) idle_lines(out);
  return out;
}

}  // namespace vorlan_layout::typeset
