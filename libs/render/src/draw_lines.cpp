/*
 * Draws shaped lines of text in two passes that share a glyph cache. prepare_lines walks the runs
 * and fills the cache with fonts for the device transform; draw_lines then only looks them up, so
 * it can take the cache as const. Both must derive the same transform and hinting for a run, or
 * the lookup misses. The row's translation may differ between the passes, because the cache key
 * leaves it out.
 */
#include <vorlan_render/draw_lines.hpp>

#include <vorlan_layout/faux_bold.hpp>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vorlan_render {
namespace {

using vorlan_layout::typeset::Rgba;
using vorlan_layout::typeset::Run;
using vorlan_layout::typeset::Shaped;

constexpr float kFauxBoldWidth = 0.03f;         // of the font size
constexpr float kMinUnderlineThickness = 0.5f;  // points

void set_matrix(cairo_t* cr, const Transform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
  cairo_set_matrix(cr, &m);
}

void set_colour(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// Part of the cache key, so both passes ask here. The run must have a font.
bool hinted(const Run& run) {
  return run.font->synthetic_slant == 0;
}

}  // namespace

// Only near-black text takes the ink, and it keeps its own alpha: {20, 20, 20, 128} is replaced,
// while {64, 0, 0, 255} stays as it is because one channel reaches 64.
Rgba run_colour(Rgba colour, std::optional<Rgb> ink) {
  if (ink && colour.r < 64 && colour.g < 64 && colour.b < 64)
    return {ink->r, ink->g, ink->b, colour.a};
  return colour;
}

// With a slant of 45 degrees t is 1, so for a baseline at 100 a point at y = 90 moves 10 to the
// right.
Transform run_transform(const Transform& row, const Run& run) {
  if (!run.font || run.font->synthetic_slant == 0) return row;
  const double t = std::tan(run.font->synthetic_slant * std::numbers::pi / 180);
  // x' = x - t (y - baseline): the baseline stays put.
  const Transform shear{1, 0, -t, 1, t * run.baseline, 0};
  // The shear comes first, in paragraph units, where the baseline is measured.
  return then(shear, row);
}

void prepare_lines(GlyphCache& cache, const Shaped& shaped, std::size_t first_line,
                   std::size_t end_line, const Transform& row) {
  const auto& lines = shaped.layout.lines;
  // An end_line past the last line is cut to the number of lines.
  for (std::size_t i = first_line; i < std::min(end_line, lines.size()); ++i) {
    for (const Run& run : lines[i].runs) {
      if (run.font && !run.glyphs.empty())
        prepare(cache, *run.font, run_transform(row, run), hinted(run));
    }
  }
}

void draw_lines(cairo_t* cr, const GlyphCache& cache, const Shaped& shaped, std::size_t first_line,
                std::size_t end_line, const Transform& row, std::optional<Rgb> ink) {
  const auto& lines = shaped.layout.lines;
  std::vector<cairo_glyph_t> glyphs;
  for (std::size_t i = first_line; i < std::min(end_line, lines.size()); ++i) {
    for (const Run& run : lines[i].runs) {
      if (!run.font) continue;
      const Rgba colour = run_colour(run.colour, ink);
      // A font Cairo could not make would stop the whole context: skip its glyphs.
      if (run.font->scaled && !run.glyphs.empty() &&
          cairo_scaled_font_status(run.font->scaled.get()) == CAIRO_STATUS_SUCCESS) {
        const Transform sheared = run_transform(row, run);
        // Replaces the matrix left by the previous run. It goes before the font because a scaled
        // font has to match the context's matrix, translation aside.
        set_matrix(cr, sheared);
        cairo_scaled_font_t* font = find(cache, *run.font, sheared, hinted(run));
        // On a cache miss the run's own font still draws the text.
        cairo_set_scaled_font(cr, font ? font : run.font->scaled.get());
        glyphs.clear();
        for (const auto& g : run.glyphs) glyphs.push_back({g.id, g.x, g.y});
        set_colour(cr, colour);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        if (vorlan_layout::typeset::faux_bold(run)) {
          // In paragraph units, so the stroke scales with the page.
          cairo_new_path(cr);
          cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
          // At size 12 the stroke is 0.36 wide, so the outline grows by 0.18 on each side.
          cairo_set_line_width(cr, run.font->size * kFauxBoldWidth);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          cairo_set_miter_limit(cr, 4.0);
          cairo_set_dash(cr, nullptr, 0, 0);
          cairo_stroke(cr);
        }
      }
      // Reached even when the glyphs were skipped, so such a run keeps its underline.
      if (run.underline) {
        // Never sheared; each run underlines its own extent.
        set_matrix(cr, row);
        const double thickness = std::max(run.font->underline_thickness, kMinUnderlineThickness);
        // A negative offset puts the line below the baseline: baseline 100 and offset -2 start it
        // at y = 102.
        cairo_rectangle(cr, run.offset, run.baseline - run.font->underline_offset, run.advance,
                        thickness);
        set_colour(cr, colour);
        cairo_fill(cr);
      }
      // A Cairo context stays in error once it fails, so drawing further runs would do nothing.
      if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_identity_matrix(cr);
        return;
      }
    }
  }
  // The caller's earlier matrix is not restored; the context is left with the identity.
  cairo_identity_matrix(cr);
}

}  // namespace vorlan_render
