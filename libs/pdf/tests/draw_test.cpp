/*
 * Builds small shaped paragraphs and hand-made glyph runs, draws them into PDFs held in memory,
 * and checks both the internal drawing steps and the finished bytes. Most drawing tests shape text
 * with the real typesetter, copy the result, swap fonts or colours on the copy's runs and draw it
 * through one font cache per PDF. What comes out is judged in three ways: by the text pdftotext
 * finds, by operators in the streams, and by entries in the raw bytes. The tests of pieces,
 * reading order, chunks, run paint and character look-ups call the code directly and need no PDF.
 */
#include <vorlan_pdf/draw.hpp>

#include "../src/draw_detail.hpp"
#include "pdf_tools.hpp"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <functional>

namespace vorlan_pdf {
namespace {

using namespace vorlan_pdf::testing;
using vorlan_core::emphasis::kBold;
using vorlan_core::emphasis::kUnderline;
using vorlan_core::emphasis::Mark;
using vorlan_layout::typeset::Alignment;
using vorlan_layout::typeset::Glyph;
using vorlan_layout::typeset::kScriptInk;
using vorlan_layout::typeset::kWatermarkInk;
using vorlan_layout::typeset::Line;
using GlyphRun = vorlan_layout::typeset::Run;
using vorlan_layout::typeset::RunFont;
using vorlan_layout::typeset::Shaped;
using Range = vorlan_core::text::Range;

const std::string kCourier = std::string(VORLAN_FONTS_DIR) + "/CourierPrime-Regular.ttf";
// A std::string rather than a literal, so that tests can join it to other literals with +.
const std::string kUrdu = "کیا حال ہے؟";

// The change runs last, so it can override any default set here, and it must do its work now:
// callers get the font as const. The negative underline offset puts the line below the baseline.
std::shared_ptr<const RunFont> font_of(const std::string& file, float size = 12,
                                       std::function<void(RunFont&)> change = {}) {
  auto font = std::make_shared<RunFont>();
  font->file = file;
  font->size = size;
  font->underline_offset = -1.5f;
  font->underline_thickness = 0.6f;
  if (change) change(*font);
  return font;
}

// The advance is 10 whatever the glyphs add up to, so an expected underline width is 10 too. The
// range is in bytes of the text; a test that needs another font replaces the pointer afterwards.
GlyphRun run_of(std::uint8_t level, float offset, float baseline, std::vector<Glyph> glyphs,
                Range range) {
  GlyphRun run;
  run.range = range;
  run.level = level;
  run.font = font_of(kCourier);
  run.offset = offset;
  run.advance = 10;
  run.baseline = baseline;
  run.glyphs = std::move(glyphs);
  return run;
}

// A paragraph shaped by the real typesetter, copied so that tests can change
// its runs (the copy has no Pango layout; drawing needs none).
Shaped copy_of(const Shaped& shaped) {
  // Only text, lines, size and direction are carried over. A drawing step that came to need
  // another field of the shaped paragraph would find its default here.
  Shaped out;
  out.text = shaped.text;
  out.layout.lines = shaped.layout.lines;
  out.size = shaped.size;
  out.rtl = shaped.rtl;
  return out;
}

// Each call gives a paragraph of its own, so a test that recolours runs or swaps their fonts
// leaves the typesetter's result as it was.
Shaped shaped(std::string_view text, bool rtl = false, vorlan_core::emphasis::Marks marks = {}) {
  return copy_of(typesetter().shape_with(text, marks, 432, 12, rtl, Alignment::Start, kScriptInk));
}

// A PDF of `pages` Letter pages, each drawn by `draw` with one cache.
std::vector<std::uint8_t> pdf_of(int pages,
                                 const std::function<void(cairo_t*, FontCache&, int)>& draw) {
  std::vector<std::uint8_t> bytes;
  // Cairo takes a plain function pointer, so this lambda captures nothing and reaches the byte
  // vector through the closure argument.
  auto write = [](void* closure, const unsigned char* data, unsigned int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + n);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &bytes, 612, 792);
  cairo_t* cr = cairo_create(surface);
  // The cache lives for the whole PDF, which is what lets a later page use again what an earlier
  // one loaded or drew.
  FontCache cache;
  for (int page = 0; page < pages; ++page) {
    draw(cr, cache, page);
    // A cairo context keeps its first error and ignores later drawing, so the status is checked on
    // each page, before the page is shown. It also means that a draw call which reports failure
    // must leave the context usable.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through the callback. It has to happen while the byte
  // vector is still in place and before the vector is returned, or the file would lack its end.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

std::string text_of(const std::vector<std::uint8_t>& pdf) {
  // A failed run gives a text of its own, which then appears in the messages of tests that print
  // what was read.
  return run_tool({"pdftotext", write_temp(pdf).string(), "-"}).value_or("<pdftotext failed>");
}

std::string all_streams(const std::vector<std::uint8_t>& pdf) {
  std::string out;
  // The line break keeps the last operator of one stream from running into the first of the next,
  // which could make or hide a match.
  for (const auto& s : streams(pdf)) out += s + "\n";
  return out;
}

TEST(LinePieces, GlyphsTiedToTheirCharacters) {
  // "\u200E" then "ffi": a ligature of "ff" and a lone "i".
  Line line;
  // The last two numbers of each glyph are its advance and the byte where its characters start.
  // The run covers bytes 3 to 6, after the three bytes of the direction mark.
  line.runs.push_back(run_of(0, 100, 20, {{7, 100, 20, 12, 3}, {8, 112, 18, 6, 5}}, {3, 6}));
  // Right to left, in visual order: the last characters first.
  line.runs.push_back(run_of(1, 200, 20, {{9, 200, 20, 6, 9}, {10, 206, 20, 6, 6}}, {6, 12}));
  line.runs.push_back(run_of(0, 300, 20, {}, {12, 13}));  // no glyphs: no piece

  const auto pieces = detail::line_pieces(line);
  ASSERT_EQ(pieces.size(), 2u);
  // A glyph's text ends where the next cluster starts, or at the end of the run: 3 to 5, then 5 to
  // 6. Advances and rises are divided by the font size, so 12 becomes 1.0, 6 becomes 0.5 and a
  // lift from 20 to 18 becomes 2/12.
  EXPECT_EQ(pieces[0].glyphs[0], (PdfGlyph{{3, 5}, 7, 1.0f, 0, 0, 0}));
  EXPECT_EQ(pieces[0].glyphs[1], (PdfGlyph{{5, 6}, 8, 0.5f, 0, 2.0f / 12, 0}));  // raised 2 pt
  // In a right-to-left run the next cluster belongs to the glyph before it in the list: the glyph
  // at 9 runs to the end, 12, and the one at 6 stops at 9.
  EXPECT_EQ(pieces[1].glyphs[0].text_range, (Range{9, 12}));
  EXPECT_EQ(pieces[1].glyphs[1].text_range, (Range{6, 9}));
}

// What a reader that puts a line back in order by position gives for a text laid out from
// left to right, on a page read from the right or from the left, with the direction marks it
// reads as nothing taken out.
std::string read_back(const std::string& laid, bool rtl_page) {
  // Decoded to whole characters first, since the steps below walk backwards and reverse stretches,
  // which would break UTF-8 bytes apart.
  std::u32string v;
  for (std::size_t at = 0; at < laid.size();) v.push_back(vorlan_core::text::next(laid, at));
  auto left = [](char32_t c) {
    const auto k = detail::read_class(c);
    return k == detail::ReadClass::Left || k == detail::ReadClass::Number;
  };
  auto right = [](char32_t c) { return detail::read_class(c) == detail::ReadClass::Right; };
  std::u32string out;
  if (rtl_page) {
    // From the right end, characters are taken one by one until a left-to-right letter or a
    // number. From there back to the next right-to-left letter the stretch is copied in its laid
    // order, signs and spaces included. "12 رھگ" gives the three letters and the space, then "12"
    // whole: "گھر 12".
    for (std::ptrdiff_t i = std::ptrdiff_t(v.size()) - 1; i >= 0;) {
      for (; i >= 0 && !left(v[std::size_t(i)]); --i) out += v[std::size_t(i)];
      std::ptrdiff_t j = i;
      for (; j >= 0 && !right(v[std::size_t(j)]); --j) {
      }
      out += v.substr(std::size_t(j + 1), std::size_t(i - j));
      i = j;
    }
  } else {
    // The mirror case: text is copied forwards up to a right-to-left letter, then everything up to
    // the next left-to-right letter or number is reversed. Both loops move on each time round,
    // because no character counts as both left and right.
    for (std::size_t i = 0; i < v.size();) {
      std::size_t j = i;
      for (; j < v.size() && !right(v[j]); ++j) out += v[j];
      i = j;
      for (; j < v.size() && !left(v[j]); ++j) {
      }
      // Reverse iterators count from the end, so this appends characters i to j - 1 backwards.
      // With 10 characters, i = 3 and j = 6, it starts at index 5 and stops after index 3.
      out.append(v.rbegin() + std::ptrdiff_t(v.size() - j),
                 v.rbegin() + std::ptrdiff_t(v.size() - i));
      i = j;
    }
  }
  std::string text;
  for (char32_t c : out)
    if (c != U'\u200E' && c != U'\u200F') vorlan_core::text::append_utf8(text, c);
  return text;
}

TEST(ReadingOrder, ReadsBackAsTypedOnPagesOfEitherDirection) {
  const std::string lines[] = {
      "سین نمبر ۳",
      "Maya کیا تم نے دیکھا؟",
      "گھر - رات",
      "یہ ہے، پھر",
      "INT. HOUSE - NIGHT",
      "Rain on the window.",
      "وہ 12 بجے آیا (رک کر)",
      "کیا Maya!",
      "Ali says سلام, then leaves.",
      "(خاموشی)",
      "",
  };
  // Each line is tried on both kinds of page, so a line also has to survive a page that reads
  // against its own direction. The empty line checks that neither walk steps outside the text.
  for (const bool rtl_page : {true, false}) {
    for (const auto& line : lines) {
      SCOPED_TRACE(line + (rtl_page ? " on a right-to-left page" : " on a left-to-right page"));
      // Only the round trip is compared, so the layout may add direction marks or choose another
      // order as long as it reads back as typed.
      EXPECT_EQ(read_back(detail::reading_order(line, rtl_page), rtl_page), line);
    }
  }
  // A line with nothing to reorder is laid out as typed; Urdu on a page read from the right is
  // laid out backwards, the digits kept in their order.
  EXPECT_EQ(detail::reading_order("Rain on the window.", false), "Rain on the window.");
  EXPECT_EQ(detail::reading_order("گھر 12", true), "12 رھگ");
}

TEST(ReadingOrder, PageDirectionCountsStrongLetters) {
  // Only the sign matters: above zero leans left to right, below zero right to left. In the second
  // text four Latin letters stand against seven Urdu ones, although the Latin word comes first.
  EXPECT_GT(detail::direction_balance("Maya 12"), 0);
  EXPECT_LT(detail::direction_balance("Maya کیا تم نے"), 0);
  EXPECT_EQ(detail::direction_balance("12 - ۳"), 0);  // numbers and signs take no side
}

TEST(TextChunks, EachCharacterInTheFontOfItsRunOrOneThatHasIt) {
  const std::string kNastaliq = std::string(VORLAN_FONTS_DIR) + "/NotoNastaliqUrdu-Regular.ttf";
  // "Ali " in Courier, then "سلام" in Nastaliq; the Nastaliq run also claims the "x", which only
  // Courier has.
  const std::string text = "\u200EAli \u0633\u0644\u0627\u0645x";
  // Offsets are bytes: the mark takes 0 to 3, "Ali " 3 to 7, the four Urdu letters two bytes each
  // up to 15, and "x" the last one, 15 to 16. The runs hold no glyphs, so the chunks must come
  // from the characters.
  std::vector<GlyphRun> runs{run_of(0, 0, 10, {}, {3, 7}), run_of(1, 40, 10, {}, {7, 16})};
  runs[1].font = font_of(kNastaliq);
  FontCache cache;
  const auto chunks = detail::text_chunks(cache, text, runs, 3, text.size());
  // The "x" needs a chunk of its own because its run's font lacks it, even though no run begins
  // there.
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].font->key.font_data, kCourier);
  EXPECT_EQ(chunks[0].glyphs.size(), 4u);
  EXPECT_EQ(chunks[1].font->key.font_data, kNastaliq);
  EXPECT_EQ(chunks[1].glyphs.size(), 4u);
  EXPECT_EQ(chunks[2].font->key.font_data, kCourier);
  EXPECT_EQ(chunks[2].glyphs.size(), 1u);
}

TEST(RunPaint, BoldSlantColourAndUnderline) {
  GlyphRun run = run_of(0, 10, 20, {}, {3, 6});
  // The baseline case: a plain font gets no stroke. Each case below puts in a fresh font, so a
  // bold or slant setting does not carry over to the next.
  EXPECT_FALSE(detail::run_paint(run, 0, 0).stroke_width);

  run.font = font_of(kCourier, 12, [](RunFont& f) { f.synthetic_bold = true; });
  // The stroke grows out of the font size: 0.36 is 0.03 of 12.
  EXPECT_NEAR(detail::run_paint(run, 0, 0).stroke_width.value_or(0), 0.36, 1e-6);
  run.font = font_of(kCourier, 12, [](RunFont& f) { f.variations = "wght=600"; });
  // Boldness can also come from the weight in the variations string; 600 and 500 lie on either
  // side of the limit.
  EXPECT_TRUE(detail::run_paint(run, 0, 0).stroke_width);
  run.font = font_of(kCourier, 12, [](RunFont& f) { f.variations = "wght=500"; });
  EXPECT_FALSE(detail::run_paint(run, 0, 0).stroke_width);

  run.font = font_of(kCourier, 12, [](RunFont& f) { f.synthetic_slant = 14; });
  // The slant is given in degrees and the shear is its tangent, about 0.249 for 14, with the sign
  // kept so that a run can lean either way.
  EXPECT_NEAR(detail::run_paint(run, 0, 0).shear, std::tan(14 * M_PI / 180), 1e-6);
  run.font = font_of(kCourier, 12, [](RunFont& f) { f.synthetic_slant = -14; });
  EXPECT_NEAR(detail::run_paint(run, 0, 0).shear, -std::tan(14 * M_PI / 180), 1e-6);

  run.colour = kWatermarkInk;
  EXPECT_DOUBLE_EQ(detail::run_paint(run, 0, 0).alpha, 26 / 255.0);

  run.underline = true;
  // Thinner than the least thickness drawn, so the height expected below is 0.5 and not 0.2.
  run.font = font_of(kCourier, 12, [](RunFont& f) { f.underline_thickness = 0.2f; });
  // The position passed in is final: x stays 110, and the run's own offset of 10 is not added
  // again. The width is the run's advance.
  const auto underline = detail::run_paint(run, 110, 220).underline;
  ASSERT_TRUE(underline);
  EXPECT_FLOAT_EQ(underline->x, 110);
  EXPECT_FLOAT_EQ(underline->y, 221.5);  // the font's offset is 1.5 below the baseline
  EXPECT_FLOAT_EQ(underline->width, 10);
  EXPECT_FLOAT_EQ(underline->height, 0.5);
}

TEST(DrawLines, LineRanges) {
  const Shaped paragraph = shaped("Maya walks in.");
  // An empty range and one that starts past the last line both count as success and draw nothing.
  const auto none = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    EXPECT_TRUE(draw_lines(cr, paragraph, 0, 0, cache, 100, 100));
    EXPECT_TRUE(draw_lines(cr, paragraph, 5, 9, cache, 100, 100));
  });
  EXPECT_EQ(text_of(none).find("Maya"), std::string::npos);

  // An end past the last line is cut back to it, so a caller may pass a larger number to mean the
  // rest of the paragraph.
  const auto beyond = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    EXPECT_TRUE(draw_lines(cr, paragraph, 0, 40, cache, 100, 100));
  });
  EXPECT_NE(text_of(beyond).find("Maya walks in."), std::string::npos);
}

TEST(DrawLines, UrduCopiesOutInLogicalOrderBesideEnglish) {
  const std::string line = kUrdu + " Maya " + "میں تو کب سے";
  const Shaped paragraph = shaped(line, true);
  const auto pdf = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    EXPECT_TRUE(draw_lines(cr, paragraph, 0, 1, cache, 108, 100));
  });
  const std::string text = text_of(pdf);
  // The pieces are looked for one by one, so the test fixes the order of letters and words inside
  // each script but not how the reader joins the scripts on the line.
  EXPECT_NE(text.find(kUrdu), std::string::npos) << text;
  EXPECT_NE(text.find("میں تو کب سے"), std::string::npos) << text;
  EXPECT_NE(text.find("Maya"), std::string::npos) << text;
  // The invisible layer is kept at the faintest alpha.
  EXPECT_NE(count(std::string(pdf.begin(), pdf.end()), "/ca 0.00392"), 0u);
}

TEST(DrawLines, RightToLeftGlyphIsOneGraphicForTheWholeExport) {
  const Shaped paragraph = shaped(kUrdu, true);
  auto forms = [&](int pages) {
    const auto pdf = pdf_of(pages, [&](cairo_t* cr, FontCache& cache, int) {
      EXPECT_TRUE(draw_lines(cr, paragraph, 0, 1, cache, 108, 100));
    });
    // Counts the reusable drawings in the file. The same count for one page and for three shows
    // that later pages refer to the first page's glyphs; it would rise with the pages if each had
    // its own cache.
    return count(std::string(pdf.begin(), pdf.end()), "/Subtype /Form");
  };
  const std::size_t one = forms(1);
  EXPECT_GT(one, 0u);
  EXPECT_EQ(forms(3), one);
}

TEST(DrawLines, FauxBoldStrokesWithMiterJoins) {
  Shaped paragraph = shaped("Bold");
  // The font is changed after shaping, so the runs keep the positions the typesetter gave them and
  // only the way they are painted differs.
  for (auto& run : paragraph.layout.lines.own()[0].runs)
    run.font = font_of(kCourier, 12, [](RunFont& f) { f.synthetic_bold = true; });
  const auto pdf = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    EXPECT_TRUE(draw_lines(cr, paragraph, 0, 1, cache, 108, 100));
  });
  const std::string content = all_streams(pdf);
  // In PDF content "w" sets the line width, "j" the join, with 0 for a miter, and "M" the miter
  // limit.
  EXPECT_NE(content.find("0.36 w"), std::string::npos) << content;
  EXPECT_NE(content.find("0 j"), std::string::npos);
  EXPECT_NE(content.find("10 M"), std::string::npos);
  EXPECT_NE(text_of(pdf).find("Bold"), std::string::npos);  // written once, as text
}

TEST(DrawLines, WatermarkAlphaIsKept) {
  Shaped paragraph = shaped("DRAFT");
  for (auto& run : paragraph.layout.lines.own()[0].runs) run.colour = kWatermarkInk;
  const auto pdf = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    EXPECT_TRUE(draw_lines(cr, paragraph, 0, 1, cache, 108, 100));
  });
  // The watermark colour's alpha is 26 of 255, which is 0.101961.
  EXPECT_NE(count(std::string(pdf.begin(), pdf.end()), "/ca 0.101961"), 0u);
}

TEST(DrawLines, SlantedRunIsShearedButItsUnderlineIsNot) {
  Shaped paragraph = shaped("Lean", false, {Mark{{0, 4}, kUnderline}});
  for (auto& run : paragraph.layout.lines.own()[0].runs) {
    auto font = font_of(kCourier, 12, [](RunFont& f) { f.synthetic_slant = 14; });
    run.font = font;
  }
  const auto pdf = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    EXPECT_TRUE(draw_lines(cr, paragraph, 0, 1, cache, 108, 100));
  });
  const std::string content = all_streams(pdf);
  // The text matrix leans by 12 pt × tan 14° (2.991936); the underline is a
  // plain rectangle, filled outside any shear.
  EXPECT_NE(content.find("12 0 2.99193"), std::string::npos) << content;
  EXPECT_NE(content.find(" re f"), std::string::npos) << content;
}

// A page's plain text is gathered into as few calls as its fonts and colours
// allow; every other drawing shows what was gathered first. The page then
// holds the very operators, in the same order, that line-by-line calls give:
// underlines, faux bold, Urdu outlines and their hidden text, a change of
// colour and of face each fall where they did.
TEST(DrawLines, TextGatheredOverAPageWritesWhatCallByCallWrites) {
  // The order matters: plain text stands before and after each special case, so the gathered text
  // has to be shown in time for the drawing that follows it and then started again.
  std::vector<Shaped> paragraphs;
  paragraphs.push_back(
      shaped("Maya walks in from the rain, drops her bag by the door and stands "
             "there, listening to the empty house for a long while."));
  paragraphs.push_back(shaped("She reads the letter again, slowly, then tears it up.", false,
                              {Mark{{4, 9}, kUnderline}, Mark{{20, 26}, kBold}}));
  paragraphs.push_back(shaped(kUrdu + " Maya " + "میں تو کب سے", true));
  paragraphs.push_back(shaped("DRAFT"));
  for (auto& run : paragraphs.back().layout.lines.own()[0].runs) run.colour = kWatermarkInk;
  paragraphs.push_back(shaped("Bold"));
  for (auto& run : paragraphs.back().layout.lines.own()[0].runs)
    run.font = font_of(kCourier, 12, [](RunFont& f) { f.synthetic_bold = true; });
  paragraphs.push_back(shaped("The kettle screams."));

  // Keeps the streams with "BT", which opens a text object, so the comparison is about page
  // content and not about every stream in the file.
  auto pages = [](const std::vector<std::uint8_t>& pdf) {
    std::string out;
    for (const auto& s : streams(pdf))
      if (s.find("BT") != std::string::npos) out += s + "\n";
    return out;
  };
  const auto by_line = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    float y = 80;
    for (const auto& p : paragraphs) {
      // y stays the same for all lines of a paragraph: it is the paragraph's origin, and each line
      // brings its own place within it.
      for (std::size_t i = 0; i < p.layout.lines.size(); ++i)
        EXPECT_TRUE(draw_lines(cr, p, i, i + 1, cache, 108, y));
      y += 60;
    }
  });
  const auto gathered = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    detail::TextBatch batch;
    float y = 80;
    for (const auto& p : paragraphs) {
      batch.rtl_page = p.rtl;  // as each reads on its own
      EXPECT_TRUE(detail::draw_lines(cr, p, 0, p.layout.lines.size(), cache, 108, y, batch));
      y += 60;
    }
    // Text still waiting in the batch is drawn only by a flush. Without this one, the plain text
    // at the end would be lacking from the page.
    detail::flush(cr, batch);
    EXPECT_TRUE(batch.glyphs.empty());
  });
  // Two pages that both lacked an underline or an outline would also be equal, so the expected
  // page is first checked to hold them.
  const std::string expected = pages(by_line);
  EXPECT_NE(expected.find(" re f"), std::string::npos);  // the underline
  EXPECT_NE(expected.find("Do"), std::string::npos);     // an Urdu outline
  EXPECT_EQ(pages(gathered), expected);
  EXPECT_EQ(text_of(gathered), text_of(by_line));
}

TEST(DrawLineText, NothingForCharactersWithoutGlyphsOrBadRanges) {
  // The run claims bytes up to 30 while the text has 23: three for the mark and twenty for the
  // Urdu. Reading must stop at the end of the text, not of the run.
  const std::vector<GlyphRun> runs{run_of(1, 0, 0, {}, {3, 30})};
  const std::string text = "\u200F" + kUrdu;
  auto line = [&](std::uint64_t start, std::uint64_t end) {
    return LineText{start, end, 100, 200, 100, true, true};
  };
  const auto pdf = pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    // Courier Prime has no Urdu letters: every character maps to glyph 0.
    EXPECT_TRUE(draw_line_text(cr, cache, text, runs, line(3, text.size())));
    // The ranges that follow are a reversed one, one that starts at byte 4, inside the two-byte
    // letter at 3 to 5, and one that ends far past the text. None is an error for the caller.
    EXPECT_TRUE(draw_line_text(cr, cache, text, runs, line(8, 5)));  // reversed
    EXPECT_TRUE(draw_line_text(cr, cache, text, runs, line(4, 8)));  // mid-character
    EXPECT_TRUE(draw_line_text(cr, cache, text, runs, line(3, 999)));
  });
  // "Tf" selects a font, so a count of zero means that no text was begun, not even an empty piece.
  EXPECT_EQ(count(all_streams(pdf), "Tf"), 0u);
}

TEST(DrawLines, FontThatCannotBeEmbeddedFails) {
  Shaped paragraph = shaped("Gone");
  for (auto& run : paragraph.layout.lines.own()[0].runs)
    run.font = font_of("/nonexistent/font.ttf");
  pdf_of(1, [&](cairo_t* cr, FontCache& cache, int) {
    const auto drawn = draw_lines(cr, paragraph, 0, 1, cache, 108, 100);
    ASSERT_FALSE(drawn);
    EXPECT_EQ(message(drawn.error()), "could not load font for PDF embedding");
    // A font that fails to load leaves no entry behind that a later draw could take for a loaded
    // one.
    EXPECT_TRUE(cache.fonts.empty());
  });
}

TEST(FontCache, CharacterLookUps) {
  FontCache cache;
  const FontKey courier{kCourier, 0, ""};
  const auto a = cache.char_glyph(courier, U'A');
  ASSERT_TRUE(a);
  EXPECT_NE(a->glyph, 0);
  // Advances are kept as a share of the em, so one entry serves every font size.
  EXPECT_NEAR(a->advance, 0.6f, 1e-3);  // 1228 of 2048 units to the em
  // A character the font lacks and a font file that cannot be opened give the same empty result.
  EXPECT_FALSE(cache.char_glyph(courier, U'ب'));
  EXPECT_FALSE(cache.char_glyph({"/nonexistent/font.ttf", 0, ""}, U'A'));
  // Entries go by font and character together: the two characters in Courier and "A" in the absent
  // font make three.
  EXPECT_EQ(cache.char_glyphs.size(), 3u);  // misses are kept
}

}  // namespace
}  // namespace vorlan_pdf
