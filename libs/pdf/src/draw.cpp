#include <vorlan_pdf/draw.hpp>

#include "draw_detail.hpp"

#include <vorlan_layout/faux_bold.hpp>

#include <cairo.h>
#include <fribidi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vorlan_pdf {

namespace text = vorlan_core::text;
namespace typeset = vorlan_layout::typeset;

namespace detail {

namespace {

// The degree in radians, as the slant has always been computed.
constexpr float kDegree = 0.017453292f;
// The faux-bold stroke, as a fraction of the font size.
constexpr double kBoldStroke = 0.03;

bool is_rtl(const typeset::Run& run) {
  return run.level % 2 == 1;
}

}  // namespace

std::vector<RunPiece> line_pieces(const typeset::Line& line) {
  std::vector<RunPiece> out;
  line_pieces(line, out);
  return out;
}

void line_pieces(const typeset::Line& line, std::vector<RunPiece>& out) {
  std::vector<std::uint32_t> clusters;
  std::vector<std::size_t> nexts;
  std::vector<typeset::Glyph> in;  // the run's glyphs, unpacked once
  std::size_t made = 0;
  for (const auto& run : line.runs) {
    if (run.glyphs.empty()) continue;
    const float size = run.font && run.font->size > 0 ? run.font->size : 1.0f;
    // Each glyph's next larger cluster: found walking back when the clusters
    // only grow, as in left-to-right text, and looked up among them all
    // otherwise.
    in.assign(run.glyphs.begin(), run.glyphs.end());
    const bool growing = std::is_sorted(
        in.begin(), in.end(), [](const auto& a, const auto& b) { return a.cluster < b.cluster; });
    nexts.assign(in.size(), run.range.end);
    if (growing) {
      std::size_t next = run.range.end;
      for (std::size_t i = in.size(); i-- > 0;) {
        nexts[i] = next;
        if (i > 0 && in[i - 1].cluster != in[i].cluster) next = in[i].cluster;
      }
    } else {
      clusters.clear();
      for (const auto& glyph : in) clusters.push_back(glyph.cluster);
      std::sort(clusters.begin(), clusters.end());
      clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
      for (std::size_t i = 0; i < in.size(); ++i) {
        const auto next = std::upper_bound(clusters.begin(), clusters.end(), in[i].cluster);
        if (next != clusters.end()) nexts[i] = *next;
      }
    }

    if (made == out.size()) out.emplace_back();
    RunPiece& piece = out[made++];
    piece.run = &run;
    piece.glyphs.clear();
    piece.glyphs.reserve(run.glyphs.size());
    float pen = run.offset;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto& glyph = in[i];
      const std::size_t end = std::max<std::size_t>(nexts[i], glyph.cluster);
      piece.glyphs.push_back(PdfGlyph{{glyph.cluster, end},
                                      glyph.id,
                                      glyph.advance / size,
                                      (glyph.x - pen) / size,
                                      -(glyph.y - run.baseline) / size,
                                      0});
      pen += glyph.advance;
    }
  }
  out.resize(made);
}

ReadClass read_class(char32_t c) {
  switch (fribidi_get_bidi_type(static_cast<FriBidiChar>(c))) {
    case FRIBIDI_TYPE_LTR:
      return ReadClass::Left;
    case FRIBIDI_TYPE_RTL:
    case FRIBIDI_TYPE_AL:
      return ReadClass::Right;
    case FRIBIDI_TYPE_EN:
    case FRIBIDI_TYPE_ES:
    case FRIBIDI_TYPE_ET:
    case FRIBIDI_TYPE_AN:
    case FRIBIDI_TYPE_CS:
      return ReadClass::Number;
    default:
      return ReadClass::Other;
  }
}

long direction_balance(std::string_view text) {
  long balance = 0;
  for (std::size_t at = 0; at < text.size();) {
    const ReadClass c = read_class(text::next(text, at));
    if (c == ReadClass::Left) ++balance;
    if (c == ReadClass::Right) --balance;
  }
  return balance;
}

std::string reading_order(std::string_view logical, bool rtl_page) {
  std::u32string chars;
  for (std::size_t at = 0; at < logical.size();) chars.push_back(text::next(logical, at));
  // A mark goes with the letter it is on.
  std::vector<ReadClass> classes;
  for (const char32_t c : chars) {
    const bool mark = fribidi_get_bidi_type(static_cast<FriBidiChar>(c)) == FRIBIDI_TYPE_NSM;
    classes.push_back(mark && !classes.empty() ? classes.back() : read_class(c));
  }
  // On a page read from the right, "own" is right to left and the "other" side is what goes with
  // left-to-right text; from the left, the roles swap.
  auto other = [&](std::size_t i) {
    const ReadClass k = classes[i];
    return rtl_page ? k == ReadClass::Left || k == ReadClass::Number : k == ReadClass::Right;
  };
  auto own = [&](std::size_t i) {
    const ReadClass k = classes[i];
    return rtl_page ? k == ReadClass::Right : k == ReadClass::Left || k == ReadClass::Number;
  };
  const char32_t mark = rtl_page ? U'\u200F' : U'\u200E';
  // Stretches in reading order: the page's own direction first, then the other, in turn.
  std::vector<std::u32string> stretches(1);
  for (std::size_t i = 0; i < chars.size();) {
    if (!other(i)) {
      stretches.back() += chars[i++];
      continue;
    }
    // The other side's stretch runs to the next letter of the page's own direction, but ends on
    // one of its own characters: what lies between goes to the next stretch, behind a mark.
    std::size_t j = i, last = i;
    for (; j < chars.size() && !own(j); ++j)
      if (other(j)) last = j;
    stretches.push_back(chars.substr(i, last + 1 - i));
    stretches.emplace_back();
    if (last + 1 < j) stretches.back() = mark + chars.substr(last + 1, j - last - 1);
    i = j;
  }
  // Laid out from the left: a page read from the right holds its stretches last first.
  std::u32string laid;
  // Right-to-left stretches are laid out backwards: the page's own on a page read from the
  // right (the even ones), the other side's on one read from the left (the odd ones).
  auto put = [&](std::size_t k) {
    const std::u32string& s = stretches[k];
    if ((k % 2 == 0) == rtl_page)
      laid.append(s.rbegin(), s.rend());
    else
      laid += s;
  };
  if (rtl_page) {
    for (std::size_t k = stretches.size(); k-- > 0;) put(k);
  } else {
    for (std::size_t k = 0; k < stretches.size(); ++k) put(k);
  }
  std::string out;
  for (const char32_t c : laid) text::append_utf8(out, c);
  return out;
}

std::vector<TextChunk> text_chunks(FontCache& cache, std::string_view text,
                                   const std::vector<typeset::Run>& runs, std::size_t start,
                                   std::size_t end) {
  end = std::min(end, text.size());
  auto font_of = [&](const typeset::Run& run) -> std::shared_ptr<const PdfFont> {
    if (!run.font) return nullptr;
    auto font = cache.get(run);
    return font ? *font : nullptr;
  };
  struct Char {
    char32_t c;
    std::shared_ptr<const PdfFont> font;
    std::optional<CharEntry> entry;
  };
  std::vector<Char> chars;
  std::vector<std::size_t> neutral;  // characters of neither direction, placed after the letters
  for (std::size_t at = start; at < end;) {
    const std::size_t from = at;
    Char ch{text::next(text, at), nullptr, std::nullopt};
    const ReadClass k = read_class(ch.c);
    if (k != ReadClass::Left && k != ReadClass::Right) neutral.push_back(chars.size());
    auto try_font = [&](std::shared_ptr<const PdfFont> font) {
      if (ch.entry || !font) return;
      if ((ch.entry = cache.char_glyph(font->key, ch.c))) ch.font = std::move(font);
    };
    const auto holder = std::find_if(runs.begin(), runs.end(), [&](const typeset::Run& run) {
      return run.range.start <= from && from < run.range.end;
    });
    if (holder != runs.end()) try_font(font_of(*holder));
    for (const auto& run : runs) try_font(font_of(run));
    chars.push_back(std::move(ch));
  }
  // A space, a digit or a mark goes with the letters before it, or else after it, when their font
  // has it: the fewer the changes of font, the fewer the pieces the line's text is written in.
  for (const std::size_t i : neutral) {
    Char& ch = chars[i];
    auto take = [&](const Char& other) {
      if (!other.font || other.font == ch.font) return false;
      if (auto entry = cache.char_glyph(other.font->key, ch.c)) {
        ch.entry = entry;
        ch.font = other.font;
        return true;
      }
      return false;
    };
    bool done = false;
    for (std::size_t b = i; b-- > 0 && !done;) {
      if (!chars[b].entry) continue;
      done = take(chars[b]) || chars[b].font == ch.font;
      break;
    }
    for (std::size_t a = i + 1; a < chars.size() && !done; ++a) {
      const ReadClass k = read_class(chars[a].c);
      if (!chars[a].entry || (k != ReadClass::Left && k != ReadClass::Right)) continue;
      take(chars[a]);
      break;
    }
  }
  // A word of left-to-right text ("50%", "PK.302") goes in one font when one of its fonts has
  // all of it: a reader that orders pieces by position reads a word in two fonts, on a line read
  // from the right, with its pieces the other way round.
  for (std::size_t i = 0; i < chars.size();) {
    // Arabic-script signs (the Urdu comma, full stop, digits) belong with the letters around them.
    auto in_word = [&](const Char& ch) {
      return ch.entry && !text::is_white_space(ch.c) && read_class(ch.c) != ReadClass::Right &&
             !(ch.c >= 0x0600 && ch.c <= 0x06FF);
    };
    std::size_t j = i + 1;
    if (in_word(chars[i]))
      while (j < chars.size() && in_word(chars[j])) ++j;
    for (std::size_t k = i; k < j && j - i > 1; ++k) {
      const std::shared_ptr<const PdfFont> font = chars[k].font;
      if (font == chars[i].font && k != i) continue;
      std::vector<std::optional<CharEntry>> entries;
      for (std::size_t m = i; m < j; ++m) {
        entries.push_back(chars[m].font == font ? chars[m].entry
                                                : cache.char_glyph(font->key, chars[m].c));
        if (!entries.back()) break;
      }
      if (entries.size() < j - i || !entries.back()) continue;
      for (std::size_t m = i; m < j; ++m) {
        chars[m].font = font;
        chars[m].entry = entries[m - i];
      }
      break;
    }
    i = j;
  }
  std::vector<TextChunk> out;
  for (const Char& ch : chars) {
    if (!ch.entry) continue;
    if (out.empty() || out.back().font != ch.font) out.push_back({ch.font, {}, {}});
    out.back().glyphs.push_back(*ch.entry);
    out.back().characters.push_back(ch.c);
  }
  return out;
}

text::Range line_text_range(std::string_view text, const typeset::Line& line) {
  std::size_t start = std::min<std::size_t>(line.range.start, text.size());
  std::size_t end = std::min<std::size_t>(line.range.end, text.size());
  if (start == 0 && (text.starts_with("\u200E") || text.starts_with("\u200F")))
    start = std::min(typeset::kMarkBytes, end);
  while (end > start) {
    std::size_t at = end;
    if (!text::is_white_space(text::previous(text, at))) break;
    end = at;
  }
  return {start, std::max(start, end)};
}

bool writes_own_text(const typeset::Line& line, bool rtl_page) {
  return !rtl_page && std::none_of(line.runs.begin(), line.runs.end(), is_rtl);
}

RunPaint run_paint(const typeset::Run& run, float x0, float y0) {
  RunPaint paint;
  paint.red = run.colour.r / 255.0;
  paint.green = run.colour.g / 255.0;
  paint.blue = run.colour.b / 255.0;
  paint.alpha = std::min(run.colour.a / 255.0, 1.0);
  const float size = run.font ? run.font->size : 0;
  if (typeset::faux_bold(run)) paint.stroke_width = size * kBoldStroke;
  if (run.font && run.font->synthetic_slant != 0)
    paint.shear = std::tan(static_cast<float>(run.font->synthetic_slant) * kDegree);
  if (run.underline) {
    const float offset = run.font ? run.font->underline_offset : 0;
    const float thickness = std::max(run.font ? run.font->underline_thickness : 0, 0.5f);
    paint.underline = RunPaint::Rect{x0, y0 - offset, run.advance, thickness};
  }
  return paint;
}

void append_for_cairo(std::string& out, std::string_view text, std::size_t start, std::size_t end) {
  end = std::min(end, text.size());
  for (std::size_t at = std::min(start, end); at < end;) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte != 0 && byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    char32_t c = text::next(text, at);
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    if (c == 0 || noncharacter) c = 0xFFFD;
    text::append_utf8(out, c);
  }
}

std::string for_cairo(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_for_cairo(out, text, 0, text.size());
  return out;
}

}  // namespace detail

namespace {

using detail::append_for_cairo;

void use_font(cairo_t* cr, const PdfFont& font, double size) {
  cairo_set_font_face(cr, font.face.get());
  cairo_set_font_size(cr, size);
  cairo_set_font_options(cr, font.options.get());
}

void set_bold_stroke(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_miter_limit(cr, 10.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The one-glyph graphic of a right-to-left glyph, recorded on first use.
const GlyphGraphic& glyph_graphic(FontCache& cache, const PdfFont& font, const typeset::Run& run,
                                  std::uint32_t glyph, float size, const detail::RunPaint& paint) {
  GlyphGraphicKey key{font.key, glyph, std::bit_cast<std::uint32_t>(size), run.colour,
                      paint.stroke_width.has_value()};
  if (auto it = cache.glyph_graphics.find(key); it != cache.glyph_graphics.end()) return it->second;

  GlyphGraphic graphic;
  cairo_matrix_t font_matrix, identity;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* scaled =
      cairo_scaled_font_create(font.face.get(), &font_matrix, &identity, font.options.get());
  cairo_glyph_t one{glyph, 0, 0};
  cairo_text_extents_t ink;
  cairo_scaled_font_glyph_extents(scaled, &one, 1, &ink);
  if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS && ink.width > 0 && ink.height > 0) {
    // Room for the stroke and its miter points.
    const double pad = 1.0 + (paint.stroke_width ? 5.0 * *paint.stroke_width : 0.0);
    const cairo_rectangle_t box{ink.x_bearing - pad, ink.y_bearing - pad, ink.width + 2 * pad,
                                ink.height + 2 * pad};
    graphic.surface.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &box));
    cairo_t* cr = cairo_create(graphic.surface.get());
    cairo_set_scaled_font(cr, scaled);
    cairo_set_source_rgba(cr, paint.red, paint.green, paint.blue, paint.alpha);
    cairo_glyph_path(cr, &one, 1);
    if (paint.stroke_width) {
      cairo_fill_preserve(cr);
      set_bold_stroke(cr, *paint.stroke_width);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    cairo_destroy(cr);
  }
  cairo_scaled_font_destroy(scaled);
  return cache.glyph_graphics.emplace(std::move(key), std::move(graphic)).first->second;
}

using detail::flush;
using detail::TextBatch;

void show(cairo_t* cr, const TextBatch& text) {
  cairo_show_text_glyphs(cr, text.utf8.data(), static_cast<int>(text.utf8.size()),
                         text.glyphs.data(), static_cast<int>(text.glyphs.size()),
                         text.clusters.data(), static_cast<int>(text.clusters.size()),
                         cairo_text_cluster_flags_t(0));
}

// The glyphs of a left-to-right piece and their clusters: consecutive glyphs
// of one text range form one cluster.
void add_text(TextBatch& batch, std::string_view text, const RunPiece& piece, double x0, double y0,
              float size) {
  const std::vector<PdfGlyph>& glyphs = piece.glyphs;
  batch.glyphs.reserve(batch.glyphs.size() + glyphs.size());
  double pen = x0;
  for (std::size_t i = 0; i < glyphs.size();) {
    const text::Range range = glyphs[i].text_range;
    std::size_t j = i;
    do {
      const PdfGlyph& g = glyphs[j];
      batch.glyphs.push_back({g.glyph_id, pen + g.x_offset * size, y0 - g.y_offset * size});
      pen += g.x_advance * size;
    } while (++j < glyphs.size() && glyphs[j].text_range == range);
    const std::size_t before = batch.utf8.size();
    append_for_cairo(batch.utf8, text, range.start, range.end);
    batch.clusters.push_back(
        {static_cast<int>(batch.utf8.size() - before), static_cast<int>(j - i)});
    i = j;
  }
}

// A piece of a line. Left to right, it is written as text when `as_text`; otherwise, and always
// right to left, its glyphs are drawn as shapes, each from its one-glyph graphic.
Result<void> draw_piece(cairo_t* cr, FontCache& cache, std::string_view text, const RunPiece& piece,
                        float x, float y, TextBatch& batch, bool as_text) {
  const typeset::Run& run = *piece.run;
  auto font = cache.get(run);
  if (!font) return std::unexpected(font.error());
  const float size = run.font->size;
  if (!(size > 0) || !std::isfinite(size)) return {};

  const float x0 = x + run.offset;
  const float y0 = y + run.baseline;
  const detail::RunPaint paint = detail::run_paint(run, x0, y0);

  const bool written = as_text && run.level % 2 == 0;
  const bool plain = written && paint.shear == 0 && !paint.stroke_width;
  if (plain) {
    if (batch.font != *font || batch.size != size || !(batch.colour == run.colour)) {
      flush(cr, batch);
      batch.font = *font;
      batch.size = size;
      batch.colour = run.colour;
    }
    add_text(batch, text, piece, x0, y0, size);
    if (!paint.underline) return {};
    flush(cr, batch);
  } else {
    flush(cr, batch);
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(piece.glyphs.size());
    double pen = x0;
    for (const auto& g : piece.glyphs) {
      glyphs.push_back({g.glyph_id, pen + g.x_offset * size, y0 - g.y_offset * size});
      pen += g.x_advance * size;
    }

    cairo_save(cr);
    if (paint.shear != 0) {
      // x' = x - t (y - y0): a lean about the run's own baseline.
      cairo_matrix_t shear;
      cairo_matrix_init(&shear, 1, 0, -paint.shear, 1, paint.shear * y0, 0);
      cairo_transform(cr, &shear);
    }
    cairo_set_source_rgba(cr, paint.red, paint.green, paint.blue, paint.alpha);
    use_font(cr, **font, size);

    if (written) {
      TextBatch own;
      add_text(own, text, piece, x0, y0, size);
      show(cr, own);
      if (paint.stroke_width) {
        // The stroke is outlines only: the text is written once, by the fill.
        cairo_new_path(cr);
        cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        set_bold_stroke(cr, *paint.stroke_width);
        cairo_stroke(cr);
      }
    } else {
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphGraphic& graphic =
            glyph_graphic(cache, **font, run, piece.glyphs[i].glyph_id, size, paint);
        if (!graphic.surface) continue;
        cairo_set_source_surface(cr, graphic.surface.get(), glyphs[i].x, glyphs[i].y);
        cairo_paint(cr);
      }
    }
    cairo_restore(cr);
  }

  cairo_set_source_rgba(cr, paint.red, paint.green, paint.blue, paint.alpha);
  if (paint.underline) {
    const auto& r = *paint.underline;
    if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
        std::isfinite(r.height) && r.width >= 0 && r.height >= 0) {
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_fill(cr);
    }
  }
  return {};
}

}  // namespace

namespace {

// A reader that builds words from glyphs takes the smallest gap between one-glyph words as a
// space when every gap is wider than none: the glyphs of a right-to-left line, each a word of its
// own, overlap by this much (in points) so that no gap is.
constexpr double kGlyphOverlap = 0.01;

// One piece of a line's invisible text: glyphs of one font, written as one text.
struct TextPiece {
  const PdfFont* font = nullptr;
  std::vector<cairo_glyph_t> glyphs;
  std::string typed;  // its characters as typed
  std::string text;   // the same laid out for readers that take the replacement text
  bool twin = false;  // in the second embedding of its font, which only this text uses
};

// A reader that takes the replacement text spreads each piece's text over the piece, orders the
// line by position and reads it from the right, taking a stretch with no right-to-left letter
// forwards: two neighbouring pieces whose facing ends are not right-to-left letters would make one
// such stretch, read from its left (the last typed) first. A right-to-left mark between them
// keeps each piece a stretch of its own, read after the piece on its right. It goes in a piece of
// several glyphs where either is, else in one of the font's second embedding: the text of a
// single glyph is the one every reader takes for that glyph wherever the embedding shows it, and
// the first embedding also shows the page's English.
void keep_pieces_apart(std::vector<TextPiece>& pieces) {
  auto right_to_left = [](char32_t c) {
    return c == U'\u200F' || detail::read_class(c) == detail::ReadClass::Right;
  };
  for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
    TextPiece& right = pieces[k];     // typed first, so drawn to the right
    TextPiece& left = pieces[k + 1];  // typed next, drawn to its left
    if (right.text.empty() || left.text.empty()) continue;
    std::size_t at = 0, end = left.text.size();
    if (right_to_left(text::next(right.text, at)) || right_to_left(text::previous(left.text, end)))
      continue;
    const bool in_left =
        right.glyphs.size() == 1 && (left.glyphs.size() > 1 || (left.twin && !right.twin));
    if (in_left)
      left.text += "\u200F";
    else
      right.text.insert(0, "\u200F");
  }
}

// The invisible text of a line on a page read from the right. Its glyphs go in the order typed,
// each drawn mirrored so that it runs leftwards from where the one before it ends: a reader that
// follows the glyphs, one that orders them by position and one that measures the gaps between them
// all meet the characters as typed, with a space only where the line has one. A reader that turns
// each piece of right-to-left text about itself gets one letter at a time, every letter and the
// character after it being written in a second embedding of the font in turn. A mark stays in its
// letter's piece, just inside the letter: a reader that builds words from glyphs reads a mark in a
// piece of its own at the end of the line (one that turns pieces about then reads the mark before
// its letter).
Result<void> draw_right_to_left_text(cairo_t* cr, FontCache& cache,
                                     const std::vector<detail::TextChunk>& chunks, float width,
                                     float total, const LineText& line) {
  auto is_mark = [](char32_t c) {
    return fribidi_get_bidi_type(static_cast<FriBidiChar>(c)) == FRIBIDI_TYPE_NSM;
  };
  std::size_t spaced = 0;  // glyphs that move the pen
  for (const auto& chunk : chunks)
    spaced += static_cast<std::size_t>(std::count_if(
        chunk.characters.begin(), chunk.characters.end(), [&](char32_t c) { return !is_mark(c); }));
  const double size =
      (width + kGlyphOverlap * static_cast<double>(std::max<std::size_t>(spaced, 1) - 1)) / total;
  if (!std::isfinite(size) || !(size > 0)) return {};

  std::vector<TextPiece> pieces;
  bool second = false, after_letter = false;
  double pen = line.right;
  for (const auto& chunk : chunks) {
    for (std::size_t g = 0; g < chunk.glyphs.size(); ++g) {
      const char32_t c = chunk.characters[g];
      const auto type = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
      const bool letter =
          type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_AN;
      const bool mark = is_mark(c);
      if (!mark && (letter || after_letter)) second = !second;
      if (!mark) after_letter = letter;
      std::shared_ptr<const PdfFont> twin = second ? cache.twin(*chunk.font) : nullptr;
      const PdfFont* font = twin ? twin.get() : chunk.font.get();
      if (pieces.empty() || pieces.back().font != font)
        pieces.push_back({font, {}, {}, {}, twin != nullptr});
      TextPiece& piece = pieces.back();
      const double advance = static_cast<double>(chunk.glyphs[g].advance) * size;
      if (!mark) {
        piece.glyphs.push_back({chunk.glyphs[g].glyph, pen, line.baseline});
        pen -= advance - kGlyphOverlap;
      } else {
        // Inside the glyph before it, and right of where the next one starts.
        piece.glyphs.push_back({chunk.glyphs[g].glyph, pen + kGlyphOverlap, line.baseline});
      }
      text::append_utf8(piece.typed, c);
    }
  }
  for (TextPiece& piece : pieces) {
    // Laid out from the left, as readers that take this text lay it out.
    detail::append_for_cairo(piece.text, detail::reading_order(piece.typed, true), 0,
                             std::string::npos);
  }
  keep_pieces_apart(pieces);

  cairo_save(cr);
  // Cairo drops what is drawn at alpha 0 and has no invisible text, so the
  // layer is drawn at the faintest alpha there is: kept, and never seen.
  cairo_set_source_rgba(cr, 0, 0, 0, 1.0 / 255.0);
  cairo_matrix_t mirrored;
  cairo_matrix_init(&mirrored, -size, 0, 0, size, 0, 0);
  for (const TextPiece& piece : pieces) {
    cairo_set_font_face(cr, piece.font->face.get());
    cairo_set_font_matrix(cr, &mirrored);
    cairo_set_font_options(cr, piece.font->options.get());
    const cairo_text_cluster_t cluster{static_cast<int>(piece.text.size()),
                                       static_cast<int>(piece.glyphs.size())};
    cairo_show_text_glyphs(cr, piece.text.data(), static_cast<int>(piece.text.size()),
                           piece.glyphs.data(), static_cast<int>(piece.glyphs.size()), &cluster, 1,
                           cairo_text_cluster_flags_t(0));
  }
  cairo_restore(cr);
  return {};
}

// The invisible text of a line on a page read from the left, whichever way the line runs: an Urdu
// line there is laid out from the left too, its stretches in the order typed, since a reader that
// orders by position reads such a page from the left ("گھر 12" drawn with "12" on the left would
// read "12 گھر").
Result<void> draw_left_to_right_text(cairo_t* cr, const std::vector<detail::TextChunk>& chunks,
                                     std::size_t carrier, float size, std::string_view text,
                                     const LineText& line) {
  // Every chunk's glyphs follow one another in reading order, so that a reader which follows the
  // glyphs gets the characters as typed. The line's text, laid out for readers that order by
  // position, goes with the carrier as the text its glyphs stand for; the other chunks stand for
  // none, so such readers take the line once.
  std::string utf8;
  detail::append_for_cairo(
      utf8, detail::reading_order(text.substr(line.start, line.end - line.start), line.rtl_page), 0,
      std::string::npos);
  // Where each glyph goes: on rightwards from the line's start, but a stretch of right-to-left
  // letters laid out leftwards in the room it takes, as a reader that follows the glyphs expects
  // of those letters. A stretch keeps to one word, and takes the signs of the word before and
  // after its letters ("(احمد،)"): a reader that orders by position then meets the jumps back and
  // on at spaces, and adds none where the line has none, nor loses one between two Urdu words.
  std::vector<const CharEntry*> entries;
  std::vector<char32_t> characters;
  for (const auto& chunk : chunks) {
    for (std::size_t g = 0; g < chunk.glyphs.size(); ++g) {
      entries.push_back(&chunk.glyphs[g]);
      characters.push_back(chunk.characters[g]);
    }
  }
  using detail::ReadClass;
  std::vector<double> xs(entries.size());
  double pen = line.left;
  auto is_right = [&](std::size_t k) {
    return detail::read_class(characters[k]) == ReadClass::Right;
  };
  auto in_word = [&](std::size_t k) {
    return !text::is_white_space(characters[k]) &&
           detail::read_class(characters[k]) != ReadClass::Left;
  };
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    std::size_t end = i;
    while (end < entries.size() && in_word(end)) ++end;
    bool right = false;
    for (std::size_t k = i; k < end && !right; ++k) right = is_right(k);
    if (right) j = end;
    double room = 0;
    for (std::size_t k = i; k < j; ++k) room += static_cast<double>(entries[k]->advance) * size;
    // Within the stretch the glyphs run the other way: from its far end back.
    double at = pen + room;
    for (std::size_t k = i; k < j; ++k) {
      at -= static_cast<double>(entries[k]->advance) * size;
      xs[k] = at;
    }
    pen += room;
    i = j;
  }

  cairo_save(cr);
  // Cairo drops what is drawn at alpha 0 and has no invisible text, so the
  // layer is drawn at the faintest alpha there is: kept, and never seen.
  cairo_set_source_rgba(cr, 0, 0, 0, 1.0 / 255.0);
  std::vector<cairo_glyph_t> glyphs;
  std::size_t next = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const detail::TextChunk& chunk = chunks[i];
    glyphs.clear();
    for (const auto& g : chunk.glyphs) glyphs.push_back({g.glyph, xs[next++], line.baseline});
    // A reader that takes the replacement text skips one of white space.
    const std::string_view own_text = i == carrier ? std::string_view(utf8) : std::string_view(" ");
    const cairo_text_cluster_t cluster{static_cast<int>(own_text.size()),
                                       static_cast<int>(glyphs.size())};
    use_font(cr, *chunk.font, size);
    cairo_show_text_glyphs(cr, own_text.data(), static_cast<int>(own_text.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), &cluster, 1,
                           cairo_text_cluster_flags_t(0));
  }
  cairo_restore(cr);
  return {};
}

}  // namespace

Result<void> draw_line_text(cairo_t* cr, FontCache& cache, std::string_view text,
                            const std::vector<typeset::Run>& runs, const LineText& line) {
  if (line.end <= line.start || line.end > text.size() || !text::is_boundary(text, line.start) ||
      !text::is_boundary(text, line.end))
    return {};
  const auto chunks = detail::text_chunks(cache, text, runs, line.start, line.end);
  float total = 0;
  std::size_t carrier = 0;  // the chunk with the most glyphs carries the line's text
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    for (const auto& g : chunks[i].glyphs) total += g.advance;
    if (chunks[i].glyphs.size() > chunks[carrier].glyphs.size()) carrier = i;
  }
  const float width = line.right - line.left;
  if (chunks.empty() || !(width > 0) || !(total > 0)) return {};
  const float size = width / total;
  if (!std::isfinite(size)) return {};

  if (!line.rtl_page) return draw_left_to_right_text(cr, chunks, carrier, size, text, line);
  return draw_right_to_left_text(cr, cache, chunks, width, total, line);
}

namespace detail {

void flush(cairo_t* cr, TextBatch& batch) {
  if (batch.glyphs.empty()) return;
  const typeset::Rgba c = batch.colour;
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, std::min(c.a / 255.0, 1.0));
  use_font(cr, *batch.font, batch.size);
  show(cr, batch);
  cairo_restore(cr);
  batch.glyphs.clear();
  batch.utf8.clear();
  batch.clusters.clear();
}

Result<void> draw_lines(cairo_t* cr, const typeset::Shaped& paragraph, std::uint64_t first_line,
                        std::uint64_t end_line, FontCache& cache, float x, float y,
                        TextBatch& batch) {
  const auto& lines = paragraph.layout.lines;
  end_line = std::min<std::uint64_t>(end_line, lines.size());
  for (std::uint64_t i = first_line; i < end_line; ++i) {
    const typeset::Line& line = lines[i];
    std::vector<RunPiece>& pieces = batch.pieces;
    detail::line_pieces(line, pieces);
    const bool as_text = writes_own_text(line, batch.rtl_page);
    for (const auto& piece : pieces) {
      auto drawn = draw_piece(cr, cache, paragraph.text, piece, x, y, batch, as_text);
      if (!drawn) return drawn;
    }
    if (as_text || pieces.empty()) continue;
    flush(cr, batch);
    float left = std::numeric_limits<float>::infinity(), right = -left;
    for (const auto& piece : pieces) {
      left = std::min(left, piece.run->offset);
      right = std::max(right, piece.run->offset + piece.run->advance);
    }
    const text::Range range = line_text_range(paragraph.text, line);
    auto drawn = draw_line_text(cr, cache, paragraph.text, line.runs,
                                {range.start, range.end, x + left, x + right, y + line.baseline,
                                 paragraph.rtl, batch.rtl_page});
    if (!drawn) return drawn;
  }
  return {};
}

}  // namespace detail

Result<void> draw_lines(cairo_t* cr, const typeset::Shaped& paragraph, std::uint64_t first_line,
                        std::uint64_t end_line, FontCache& cache, float x, float y) {
  TextBatch batch;
  // Drawn on its own, the paragraph is the page's text.
  long balance = 0;
  for (std::uint64_t i = first_line;
       i < std::min<std::uint64_t>(end_line, paragraph.layout.lines.size()); ++i) {
    const auto range = detail::line_text_range(paragraph.text, paragraph.layout.lines[i]);
    balance += detail::direction_balance(
        std::string_view(paragraph.text).substr(range.start, range.end - range.start));
  }
  batch.rtl_page = balance < 0;
  auto drawn = detail::draw_lines(cr, paragraph, first_line, end_line, cache, x, y, batch);
  detail::flush(cr, batch);
  return drawn;
}

}  // namespace vorlan_pdf
