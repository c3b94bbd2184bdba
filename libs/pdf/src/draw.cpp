#include <vorlan_pdf/draw.hpp>

#include "draw_detail.hpp"

#include <vorlan_layout/faux_bold.hpp>

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace vorlan_pdf {

namespace text = vorlan_core::text;
namespace typeset = vorlan_layout::typeset;

namespace detail {

namespace {

// Baselines closer than this share one overlay (points).
constexpr float kSameBaseline = 0.01f;
// The degree in radians, as the slant has always been computed.
constexpr float kDegree = 0.017453292f;
// The faux-bold stroke, as a fraction of the font size.
constexpr double kBoldStroke = 0.03;

bool is_rtl(const typeset::Run& run) {
  return run.level % 2 == 1;
}

std::uint64_t visible_chars(std::string_view text, std::size_t start, std::size_t end) {
  end = std::min(end, text.size());
  std::uint64_t n = 0;
  for (std::size_t at = start; at < end;) {
    if (!text::is_white_space(text::next(text, at))) ++n;
  }
  return n;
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
  std::size_t made = 0;
  for (const auto& run : line.runs) {
    if (run.glyphs.empty()) continue;
    const float size = run.font && run.font->size > 0 ? run.font->size : 1.0f;
    // Each glyph's next larger cluster: found walking back when the clusters
    // only grow, as in left-to-right text, and looked up among them all
    // otherwise.
    const auto& in = run.glyphs;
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

std::vector<LineStep> plan_line(std::string_view text, const std::vector<RunPiece>& pieces, float x,
                                float y) {
  std::vector<LineStep> steps;
  std::optional<ReadableSpan> pending;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const RunPiece& piece = pieces[i];
    const typeset::Run& run = *piece.run;
    if (!is_rtl(run)) {
      if (pending) steps.push_back({std::nullopt, *pending});
      pending.reset();
      steps.push_back({i, {}});
      continue;
    }
    steps.push_back({i, {}});

    std::size_t lo = SIZE_MAX, hi = 0;
    for (const auto& glyph : piece.glyphs) {
      lo = std::min(lo, glyph.text_range.start);
      hi = std::max(hi, glyph.text_range.end);
    }
    if (lo >= hi) continue;
    const float x0 = x + run.offset;
    const float y0 = y + run.baseline;
    const float right = x0 + run.advance;
    const std::uint64_t n = visible_chars(text, lo, hi);
    if (pending && std::fabs(pending->baseline - y0) < kSameBaseline) {
      pending->left = std::min(pending->left, x0);
      pending->right = std::max(pending->right, right);
      pending->start = std::min<std::uint64_t>(pending->start, lo);
      pending->end = std::max<std::uint64_t>(pending->end, hi);
      if (n > pending->chars) {
        pending->run = &run;
        pending->chars = n;
      }
      continue;
    }
    if (pending) steps.push_back({std::nullopt, *pending});
    pending = ReadableSpan{&run, n, lo, hi, x0, right, y0};
  }
  if (pending) steps.push_back({std::nullopt, *pending});
  return steps;
}

std::optional<Readable> readable_glyphs(const std::vector<CharGlyph>& chars, float width) {
  if (chars.empty()) return std::nullopt;
  float total = 0;
  for (const auto& c : chars) total += c.advance;
  if (!(width > 0) || !(total > 0)) return std::nullopt;
  Readable out;
  out.size = width / total;
  out.glyphs.reserve(chars.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    out.glyphs.push_back(PdfGlyph{it->range, it->glyph, it->advance, 0, 0, 0});
  return out;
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

Result<void> draw_piece(cairo_t* cr, FontCache& cache, std::string_view text, const RunPiece& piece,
                        float x, float y, TextBatch& batch) {
  const typeset::Run& run = *piece.run;
  auto font = cache.get(run);
  if (!font) return std::unexpected(font.error());
  const float size = run.font->size;
  if (!(size > 0) || !std::isfinite(size)) return {};

  const float x0 = x + run.offset;
  const float y0 = y + run.baseline;
  const detail::RunPaint paint = detail::run_paint(run, x0, y0);

  const bool plain = run.level % 2 == 0 && paint.shear == 0 && !paint.stroke_width;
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

    if (run.level % 2 == 0) {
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

Result<void> draw_readable(cairo_t* cr, FontCache& cache, std::string_view text,
                           const ReadableSpan& span) {
  if (span.end < span.start || span.end > text.size() || !text::is_boundary(text, span.start) ||
      !text::is_boundary(text, span.end) || !span.run)
    return {};
  auto font = cache.get(*span.run);
  if (!font) return std::unexpected(font.error());

  // The overlay's own text, and per character its cluster: one glyph when
  // the font has one, none otherwise.
  std::string utf8;
  std::vector<CharGlyph> chars;
  std::vector<cairo_text_cluster_t> clusters;
  for (std::size_t at = span.start; at < span.end;) {
    const std::size_t from = at;
    text::next(text, at);
    const std::size_t before = utf8.size();
    append_for_cairo(utf8, text, from, at);
    std::size_t decoded = before;
    const char32_t c = text::next(utf8, decoded);
    const auto entry = cache.char_glyph((*font)->key, c);
    if (entry) chars.push_back(CharGlyph{entry->glyph, entry->advance, {before, utf8.size()}});
    clusters.push_back({static_cast<int>(utf8.size() - before), entry ? 1 : 0});
  }
  const auto readable = detail::readable_glyphs(chars, span.right - span.left);
  if (!readable || !std::isfinite(readable->size)) return {};

  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(readable->glyphs.size());
  double pen = span.left;
  for (const auto& g : readable->glyphs) {
    glyphs.push_back({g.glyph_id, pen, span.baseline});
    pen += g.x_advance * readable->size;
  }

  cairo_save(cr);
  // Cairo drops what is drawn at alpha 0 and has no invisible text, so the
  // layer is drawn at the faintest alpha there is: kept, and never seen.
  cairo_set_source_rgba(cr, 0, 0, 0, 1.0 / 255.0);
  use_font(cr, **font, readable->size);
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                         static_cast<int>(glyphs.size()), clusters.data(),
                         static_cast<int>(clusters.size()), CAIRO_TEXT_CLUSTER_FLAG_BACKWARD);
  cairo_restore(cr);
  return {};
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
    std::vector<RunPiece>& pieces = batch.pieces;
    detail::line_pieces(lines[i], pieces);
    for (const auto& step : detail::plan_line(paragraph.text, pieces, x, y)) {
      if (step.piece) {
        auto drawn = draw_piece(cr, cache, paragraph.text, pieces[*step.piece], x, y, batch);
        if (!drawn) return drawn;
        continue;
      }
      flush(cr, batch);
      auto drawn = draw_readable(cr, cache, paragraph.text, step.overlay);
      if (!drawn) return drawn;
    }
  }
  return {};
}

}  // namespace detail

Result<void> draw_lines(cairo_t* cr, const typeset::Shaped& paragraph, std::uint64_t first_line,
                        std::uint64_t end_line, FontCache& cache, float x, float y) {
  TextBatch batch;
  auto drawn = detail::draw_lines(cr, paragraph, first_line, end_line, cache, x, y, batch);
  detail::flush(cr, batch);
  return drawn;
}

}  // namespace vorlan_pdf
