#pragma once
// Drawing the lines of one shaped paragraph on a PDF page.
//
// Left-to-right runs are written as real text in their embedded font, each
// glyph tied to the characters it shows, so that readers select, copy and
// search them. Right-to-left runs are drawn glyph by glyph as outlines from
// one-glyph graphics recorded once per export; over them lies an invisible
// line of the font's plain glyphs for the characters as typed, stretched to
// the width of the runs, so that the Urdu copies out in its logical order.
//
// Coordinates are page points, origin at the top left, y downwards, under
// whatever transform the context already has. Draws only from the plain copy
// in Shaped, so any thread holding the paragraph may call this.
#include <vorlan_core/text.hpp>
#include <vorlan_layout/shaped.hpp>
#include <vorlan_pdf/error.hpp>
#include <vorlan_pdf/font_cache.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" {
typedef struct _cairo cairo_t;
}

namespace vorlan_pdf {

// A glyph as handed to the PDF text drawing. Lengths in em (divided by the
// font size); `y_offset` upwards. Each glyph is placed at the pen plus its
// offsets, then the pen moves on by `x_advance`.
struct PdfGlyph {
  vorlan_core::text::Range text_range;  // the characters it shows, in the text handed over
  std::uint32_t glyph_id = 0;
  float x_advance = 0;
  float x_offset = 0;
  float y_offset = 0;
  float y_advance = 0;
  friend bool operator==(const PdfGlyph&, const PdfGlyph&) = default;
};

// One glyph run of a line with its glyphs in visual order.
struct RunPiece {
  const vorlan_layout::typeset::Run* run = nullptr;
  std::vector<PdfGlyph> glyphs;
};

// The invisible text over the right-to-left runs of one baseline.
struct ReadableSpan {
  const vorlan_layout::typeset::Run* run = nullptr;  // whose font it uses
  std::uint64_t chars = 0;  // characters other than white space in the piece that gave `run`
  std::uint64_t start = 0;  // bytes of the paragraph's text, end exclusive
  std::uint64_t end = 0;
  float left = 0;  // page points
  float right = 0;
  float baseline = 0;
  friend bool operator==(const ReadableSpan&, const ReadableSpan&) = default;
};

// A character of the overlay that the font can show.
struct CharGlyph {
  std::uint16_t glyph = 0;
  float advance = 0;               // em
  vorlan_core::text::Range range;  // bytes of the overlay's text
  friend bool operator==(const CharGlyph&, const CharGlyph&) = default;
};

// Lines `first_line` up to `end_line` of the paragraph with its origin at
// page point (x, y). Lines beyond the paragraph are skipped. Fails only with
// PdfError::Font, at the first run whose font cannot be embedded.
[[nodiscard]] Result<void> draw_lines(cairo_t* surface,
                                      const vorlan_layout::typeset::Shaped& paragraph,
                                      std::uint64_t first_line, std::uint64_t end_line,
                                      FontCache& cache, float x, float y);

// The invisible overlay for bytes `start` to `end` of `text` (the paragraph's
// text). Draws nothing for a reversed range or one off character boundaries,
// for characters the font has no glyph for, or for no width. Leaves the
// context's source as it found it.
[[nodiscard]] Result<void> draw_readable(cairo_t* surface, FontCache& cache, std::string_view text,
                                         const ReadableSpan& span);

}  // namespace vorlan_pdf
