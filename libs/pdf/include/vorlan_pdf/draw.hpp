#pragma once
// Drawing the lines of one shaped paragraph on a PDF page.
//
// A line that is all left to right, on a page that reads left to right, is
// written as real text in its embedded fonts, each glyph tied to the
// characters it shows, so that readers select, copy and search it. Any other
// line is drawn as shapes without text (right-to-left glyphs from one-glyph
// graphics recorded once per export, the rest as outlines), and over it lies
// one invisible line of text: the line's characters in their logical order,
// in the fonts' plain glyphs, stretched over the line's width, so that the
// line copies out as typed, with its spaces, whether a reader follows the
// glyphs, orders them by position and finds spaces in the gaps, or takes a
// replacement text. On a line read from the left, right-to-left stretches lie
// leftwards in their room and the whole line carries one replacement text; a
// line read from the right, and every line of a page read from the right,
// runs leftwards glyph after glyph in mirrored glyphs, in pieces that
// alternate between two embeddings of each font.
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

// The invisible text of one line.
struct LineText {
  std::uint64_t start = 0;  // bytes of the paragraph's text, end exclusive
  std::uint64_t end = 0;
  float left = 0;  // page points
  float right = 0;
  float baseline = 0;
  bool rtl = false;  // the paragraph runs right to left
  // The page as a whole reads right to left: the text's glyphs go leftwards. On a page read from
  // the left they go rightwards, a right-to-left line's too, as such a page is read.
  bool rtl_page = false;
  friend bool operator==(const LineText&, const LineText&) = default;
};

// Lines `first_line` up to `end_line` of the paragraph with its origin at
// page point (x, y). Lines beyond the paragraph are skipped. Fails only with
// PdfError::Font, at the first run whose font cannot be embedded.
[[nodiscard]] Result<void> draw_lines(cairo_t* surface,
                                      const vorlan_layout::typeset::Shaped& paragraph,
                                      std::uint64_t first_line, std::uint64_t end_line,
                                      FontCache& cache, float x, float y);

// The invisible text for bytes `start` to `end` of `text` (the paragraph's
// text), each character in the font of the run of `runs` that shows it (or of
// another run when that font lacks it). Draws nothing for a reversed range or
// one off character boundaries, for characters no font has a glyph for, or for
// no width. Leaves the context's source as it found it.
[[nodiscard]] Result<void> draw_line_text(cairo_t* surface, FontCache& cache, std::string_view text,
                                          const std::vector<vorlan_layout::typeset::Run>& runs,
                                          const LineText& line);

}  // namespace vorlan_pdf
