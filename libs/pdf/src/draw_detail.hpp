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

// How a reader that orders a line by position takes a character: a strong
// left-to-right letter, a strong right-to-left one, a number or a sign that
// goes with numbers (kept with left-to-right text), or anything else.
enum class ReadClass : std::uint8_t { Left, Right, Number, Other };
ReadClass read_class(char32_t c);

// Strong left-to-right characters less strong right-to-left ones; below 0 a
// page of such text reads right to left.
long direction_balance(std::string_view text);

// `logical` laid out from left to right so that a reader which puts a line
// back in order by position gives it back as typed. Such a reader takes the
// line's characters by position, and then, on a page that reads right to
// left, reads from the right: a stretch with no left-to-right letter or number
// backwards, then the stretch up to the next right-to-left letter forwards,
// and so on; on a page that reads left to right the same from the left with
// the roles swapped. Where a stretch would end on a character that belongs to
// neither side (a space between an English name and Urdu), a direction mark
// of the page's direction opens the next stretch, so the space stays where it
// was typed; the mark reads as nothing.
std::string reading_order(std::string_view logical, bool rtl_page);

// The characters of bytes `start` to `end` of `text` in logical order, each in
// the font of the run that holds it, or of the first run whose font has it; a
// character of neither direction (a space, a digit, a bracket) takes the font
// of the letters before it, or else after it, when that font has it. A word of
// left-to-right text ("50%", "PK.302": no space, no right-to-left letter and no
// Arabic-script sign) is then put in one of its fonts when that font has all of
// it. Runs of characters in one font make one chunk. Characters no font has are
// left out.
struct TextChunk {
  std::shared_ptr<const PdfFont> font;
  std::vector<CharEntry> glyphs;
  std::vector<char32_t> characters;  // one a glyph
};
std::vector<TextChunk> text_chunks(FontCache& cache, std::string_view text,
                                   const std::vector<vorlan_layout::typeset::Run>& runs,
                                   std::size_t start, std::size_t end);

// The bytes of a line's text that its invisible text holds: without the
// paragraph's leading direction mark and the white space at the line's end.
vorlan_core::text::Range line_text_range(std::string_view text,
                                         const vorlan_layout::typeset::Line& line);

// Whether a line is written as real text: every run left to right, on a page
// that reads left to right.
bool writes_own_text(const vorlan_layout::typeset::Line& line, bool rtl_page);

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
  bool rtl_page = false;         // how the page being drawn reads as a whole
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
