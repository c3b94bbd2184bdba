#pragma once
// The plain steps of drawing a line, apart from Cairo, so that they can be
// checked on their own.
#include <vorlan_pdf/draw.hpp>

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_pdf::detail {

// Cairo refuses, for good, text that is not valid UTF-8 or that holds a
// noncharacter (U+FDD0 to U+FDEF and the last two code points of every
// plane): the context or the whole document stops. The text handed over is
// decoded and encoded again, a stray byte, a NUL and a noncharacter each
// becoming U+FFFD, so that the rest of the page still draws.
void append_for_cairo(std::string& out, std::string_view text, std::size_t start, std::size_t end);
std::string for_cairo(std::string_view text);

// The glyph runs of a line in visual order, each with its glyphs; runs
// without glyphs give no piece. A glyph's text is its cluster up to the next
// cluster of the run (so a ligature covers all its letters), or to the end of
// the run.
std::vector<RunPiece> line_pieces(const vorlan_layout::typeset::Line& line);
// The same into `out`, whose glyph lists keep their room for the next line.
void line_pieces(const vorlan_layout::typeset::Line& line, std::vector<RunPiece>& out);

// What a line draws, in order: a piece, or a pending overlay.
struct LineStep {
  std::optional<std::size_t> piece;  // index into the pieces
  ReadableSpan overlay;              // when there is no piece
};

// The order of drawing a line's pieces and its overlays: an overlay gathers
// the right-to-left pieces of one baseline (within 0.01 pt), and is drawn
// before the next left-to-right piece, when the baseline changes, and at the
// end of the line. It takes the font of the piece with the most characters
// other than white space, the first on a tie. (x, y): the paragraph origin.
std::vector<LineStep> plan_line(std::string_view text, const std::vector<RunPiece>& pieces, float x,
                                float y);

// The overlay's glyphs, last character first (the visual order of
// right-to-left text), and the font size that stretches their advances over
// `width`. None when there is nothing to draw.
struct Readable {
  std::vector<PdfGlyph> glyphs;
  float size = 0;
};
std::optional<Readable> readable_glyphs(const std::vector<CharGlyph>& chars, float width);

// How a run is painted: its fill, the stroke of faux bold, the shear of faux
// italic, and its underline rectangle (page points, top left and size).
struct RunPaint {
  double red = 0, green = 0, blue = 0, alpha = 1;
  std::optional<double> stroke_width;  // faux bold
  double shear = 0;                    // x' = x - shear (y - baseline)
  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Rect> underline;
};
RunPaint run_paint(const vorlan_layout::typeset::Run& run, float x0, float y0);

// Left-to-right text waiting to be shown in one call: plain runs of one
// font, size and colour, gathered over lines and paragraphs in the order they
// are drawn. Cairo's PDF surface pays for every call as it records it and
// twice more as it writes the page, and writes the same operators for the
// text of one call as for the same text in many. Anything else drawn shows
// what is waiting first, so that nothing changes its place in the drawing
// order.
struct TextBatch {
  std::shared_ptr<const PdfFont> font;
  float size = 0;
  vorlan_layout::typeset::Rgba colour;
  std::vector<cairo_glyph_t> glyphs;
  std::string utf8;
  std::vector<cairo_text_cluster_t> clusters;
  std::vector<RunPiece> pieces;  // the line being drawn
};

// Shows what `batch` holds, if anything, and empties it.
void flush(cairo_t* cr, TextBatch& batch);

// `draw_lines`, leaving the last plain text in `batch` for the next paragraph
// to join; the caller flushes it before drawing anything else or ending the
// page.
[[nodiscard]] Result<void> draw_lines(cairo_t* cr, const vorlan_layout::typeset::Shaped& paragraph,
                                      std::uint64_t first_line, std::uint64_t end_line,
                                      FontCache& cache, float x, float y, TextBatch& batch);

}  // namespace vorlan_pdf::detail
