#pragma once
// Drawing the lines of one shaped paragraph into a Cairo context from its
// plain copy of runs and glyphs: glyphs filled, faux bold as a stroke of the
// glyph outlines, faux italic as a shear about the baseline, underlines.
//
// Threads: reads only the plain copy of a Shaped (never its Pango layout) and
// looks fonts up in a prepared GlyphCache, so any thread may draw.
#include <vorlan_render/glyph_cache.hpp>
#include <vorlan_render/transform.hpp>

#include <vorlan_layout/shaped.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" {
typedef struct _cairo cairo_t;
}

namespace vorlan_render {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a run is drawn in: with an ink, text whose red, green and blue
// are each below 64 takes the ink's and keeps its alpha, so on a dark page
// black text becomes the ink while coloured text keeps its colour.
vorlan_layout::typeset::Rgba run_colour(vorlan_layout::typeset::Rgba colour,
                                        std::optional<Rgb> ink);

// The transform a run's glyphs are drawn under: the row's, after a shear
// about the run's baseline for a synthesised slant (positive leans right).
Transform run_transform(const Transform& row, const vorlan_layout::typeset::Run& run);

// Makes the device fonts that drawing lines first_line..end_line under `row`
// needs (on the calling thread, before any worker draws).
void prepare_lines(GlyphCache& cache, const vorlan_layout::typeset::Shaped& shaped,
                   std::size_t first_line, std::size_t end_line, const Transform& row);

// Draws lines first_line..end_line (end exclusive; lines past the paragraph's
// are skipped) under `row`, which maps paragraph points to device pixels.
// A font missing from the cache is made by Cairo on the fly. A failure leaves
// its error on the context; the context's transform ends as the identity.
void draw_lines(cairo_t* context, const GlyphCache& cache,
                const vorlan_layout::typeset::Shaped& shaped, std::size_t first_line,
                std::size_t end_line, const Transform& row, std::optional<Rgb> ink);

}  // namespace vorlan_render
