/*
 * Tests line drawing by rendering short shaped paragraphs to an image and measuring the ink. The
 * draw helper paints a paragraph on white and returns RGBA bytes; other helpers find the darkest
 * pixel, or the mean position and count of inked pixels on a row. To test one font property,
 * with_fonts makes a paragraph copy with altered run fonts, whose drawing is then compared with
 * the unaltered one or measured by itself. At scale 1 a line's baseline in points serves directly
 * as a pixel row.
 */
#include <vorlan_render/draw_lines.hpp>

#include "../src/cairo_detail.hpp"
#include "render_fixture.hpp"

#include <vorlan_layout/faux_bold.hpp>

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

namespace vorlan_render {
namespace {

namespace typeset = vorlan_layout::typeset;
using testing::Px;
using testing::shared_typesetter;
using typeset::Rgba;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;

constexpr Px kWhitePx{255, 255, 255, 255};

struct Drawn {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  testing::Pixels pixels() const { return {rgba, width, height}; }
};

// The paragraph drawn at its origin, `scale` pixels per point, on white.
Drawn draw(const typeset::Shaped& shaped, double scale, std::uint32_t width, std::uint32_t height,
           std::optional<Rgb> ink = std::nullopt, std::size_t first = 0,
           std::size_t end = std::numeric_limits<std::size_t>::max()) {
  Drawn out{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  detail::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  detail::Context cr(cairo_create(surface.get()));
  // A new ARGB32 surface is transparent. Painting it white first makes untouched pixels equal
  // kWhitePx, which the ink measurements take as background.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  GlyphCache cache;
  const Transform row{scale, 0, 0, scale, 0, 0};
  // Preparing and drawing get the same cache, line range and transform; a change to one call
  // belongs in the other too.
  prepare_lines(cache, shaped, first, end, row);
  draw_lines(cr.get(), cache, shaped, first, end, row, ink);
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
  // Cairo asks for a flush before the surface's bytes are read directly, so that pending drawing
  // has reached them.
  cairo_surface_flush(surface.get());
  detail::argb_to_rgba(cairo_image_surface_get_data(surface.get()),
                       cairo_image_surface_get_stride(surface.get()), out.rgba.data(),
                       static_cast<int>(width * 4), static_cast<int>(width),
                       static_cast<int>(height));
  return out;
}

typeset::Shaped shape(std::string_view text, float size, Rgba colour = typeset::kScriptInk,
                      vorlan_core::emphasis::Marks marks = {}) {
  return shared_typesetter().shape_with(text, marks, 2000, size, false, typeset::Alignment::Start,
                                        colour);
}

// A copy of the paragraph's lines whose run fonts are changed by `change`.
typeset::Shaped with_fonts(const typeset::Shaped& from,
                           const std::function<void(typeset::RunFont&)>& change) {
  typeset::Shaped out;
  out.text = from.text;
  out.size = from.size;
  out.urdu_size = from.urdu_size;
  out.layout.lines = from.layout.lines;
  for (auto& line : out.layout.lines.own()) {
    for (auto& run : line.runs) {
      const typeset::RunFont& f = *run.font;
      // Each run gets a RunFont of its own, so that change leaves the fonts of the source
      // paragraph as they were. The fields are copied one by one: a field added to RunFont must be
      // added here, or the copies hold its default.
      auto copy = std::make_shared<typeset::RunFont>();
      // The copy takes its own Cairo reference, as both fonts will release the same scaled font.
      copy->scaled.reset(cairo_scaled_font_reference(f.scaled.get()));
      copy->file = f.file;
      copy->face_index = f.face_index;
      copy->variations = f.variations;
      copy->size = f.size;
      copy->synthetic_bold = f.synthetic_bold;
      copy->synthetic_slant = f.synthetic_slant;
      copy->ascent = f.ascent;
      copy->descent = f.descent;
      copy->underline_offset = f.underline_offset;
      copy->underline_thickness = f.underline_thickness;
      change(*copy);
      run.font = std::move(copy);
    }
  }
  return out;
}

// The mean x of the ink on row y, and how many pixels it covers.
std::pair<double, int> ink_on_row(const testing::Pixels& p, std::uint32_t y) {
  double sum = 0;
  int n = 0;
  for (std::uint32_t x = 0; x < p.width; ++x) {
    if (p.differs(x, y, kWhitePx, 96)) {
      sum += x;
      ++n;
    }
  }
  // A row without ink gives {0, 0}, so the division is never by zero. The mean counts each pixel
  // over the threshold once, whatever its darkness.
  return {n ? sum / n : 0, n};
}

// The pixel furthest from white.
Px darkest(const testing::Pixels& p) {
  Px best = kWhitePx;
  for (std::uint32_t y = 0; y < p.height; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const Px q = p.at(x, y);
      // Compares the sums of the three colour channels; alpha plays no part. An image without ink
      // gives white back.
      if (q.r + q.g + q.b < best.r + best.g + best.b) best = q;
    }
  return best;
}

// The cases fix the limit for dark text channel by channel: 63, 63, 63 is replaced, while 64, 0, 0
// is kept although its sum is smaller. Replacing the colour keeps the text's own alpha, as the
// case with 26 shows.
TEST(DrawLines, InkReplacesOnlyDarkText) {
  const Rgb ink{0, 200, 0};
  const struct {
    Rgba colour;
    std::optional<Rgb> ink;
    Rgba drawn;
  } cases[] = {
      {{63, 63, 63, 255}, ink, {0, 200, 0, 255}},
      {{64, 0, 0, 255}, ink, {64, 0, 0, 255}},
      {{0, 0, 0, 26}, ink, {0, 200, 0, 26}},
      {{0, 0, 0, 255}, std::nullopt, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(
        ::testing::PrintToString(std::vector<int>{c.colour.r, c.colour.g, c.colour.b, c.colour.a}));
    EXPECT_EQ(run_colour(c.colour, c.ink), c.drawn);
    // Drawn large, the glyphs' stems have pixels of full coverage.
    const Drawn d = draw(shape("HH", 72, c.colour), 1, 120, 80, c.ink);
    // The expected pixel is the drawn colour laid over white. For 0, 200, 0 at alpha 26, red and
    // blue come to 229 and green to 249.
    const double a = c.drawn.a / 255.0;
    const Px expected{static_cast<int>(std::lround(255 * (1 - a) + c.drawn.r * a)),
                      static_cast<int>(std::lround(255 * (1 - a) + c.drawn.g * a)),
                      static_cast<int>(std::lround(255 * (1 - a) + c.drawn.b * a)), 255};
    const Px got = darkest(d.pixels());
    EXPECT_NEAR(got.r, expected.r, 2) << got;
    EXPECT_NEAR(got.g, expected.g, 2) << got;
    EXPECT_NEAR(got.b, expected.b, 2) << got;
  }
}

// A synthesised slant leans the glyphs right about the baseline; the
// underline below them stays upright.
TEST(DrawLines, SlantShearsGlyphsNotUnderlines) {
  const typeset::Shaped upright =
      shape("l  ", 100, typeset::kScriptInk, {Mark{{0, 3}, Emphasis{false, false, true}}});
  const typeset::Shaped slanted =
      with_fonts(upright, [](typeset::RunFont& f) { f.synthetic_slant = 12; });
  const auto& runs = upright.layout.lines.at(0).runs;
  const auto& run = runs.back();  // the direction mark may make a run of its own
  ASSERT_TRUE(run.underline);
  ASSERT_FALSE(run.glyphs.empty());
  const Drawn a = draw(upright, 1, 260, 160);
  const Drawn b = draw(slanted, 1, 260, 160);
  const auto baseline = static_cast<std::uint32_t>(run.baseline);
  // Both rows cross the stem above the baseline, 35 pixels apart. A lean of 12 degrees moves the
  // upper one right by tan(12°) × 35, about 7.4 pixels, against the lower.
  const std::uint32_t low = baseline - 15, high = baseline - 50;
  // The letter's own shape may shift the mean between the two rows, so the upright drawing's shift
  // is measured too and subtracted below.
  const double lean_upright =
      ink_on_row(a.pixels(), high).first - ink_on_row(a.pixels(), low).first;
  const double lean = ink_on_row(b.pixels(), high).first - ink_on_row(b.pixels(), low).first;
  EXPECT_NEAR(lean - lean_upright, std::tan(12 * std::numbers::pi / 180) * 35, 2.5);

  // The offset is subtracted because rows grow downwards, while a negative offset lies below the
  // baseline.
  const auto underline_row =
      static_cast<std::uint32_t>(run.baseline - run.font->underline_offset + 1);
  for (std::uint32_t y = underline_row; y < underline_row + 2; ++y) {
    // Equal mean and equal count on the row show that the underline was neither moved nor resized
    // by the slant.
    EXPECT_EQ(ink_on_row(a.pixels(), y), ink_on_row(b.pixels(), y)) << "row " << y;
  }
}

// Faux bold strokes the outlines 0.03 of the size wide: a stem gains that
// much width.
TEST(DrawLines, FauxBoldWidensStems) {
  const typeset::Shaped plain = shape("l", 200);
  const typeset::Shaped bold =
      with_fonts(plain, [](typeset::RunFont& f) { f.synthetic_bold = true; });
  // Checks the setup first, so that a run which doesn't qualify for faux bold isn't mistaken for a
  // drawing failure.
  ASSERT_TRUE(typeset::faux_bold(bold.layout.lines[0].runs.back()));
  // A row 60 pixels above the baseline, where the count of inked pixels is the width of the stem.
  const auto y = static_cast<std::uint32_t>(plain.layout.lines[0].baseline - 60);
  const int before = ink_on_row(draw(plain, 1, 200, 260).pixels(), y).second;
  const int after = ink_on_row(draw(bold, 1, 200, 260).pixels(), y).second;
  // At size 200 the stroke is 6 pixels wide, half of it outside each edge of the stem, so the stem
  // gains 3 pixels on either side.
  EXPECT_NEAR(after - before, 0.03 * 200, 1.5);
}

// An underline is as thick as the font says, but never thinner than half a
// point.
TEST(DrawLines, UnderlineThickness) {
  const typeset::Shaped text =
      shape("a      b", 12, typeset::kScriptInk, {Mark{{0, 8}, Emphasis{false, false, true}}});
  // At 10 pixels per point, a thickness of 0.2 is raised to half a point and fills 5 rows, while
  // 2.0 is used as given and fills 20.
  for (const auto& [font_thickness, rows] : {std::pair{0.2f, 5}, {2.0f, 20}}) {
    SCOPED_TRACE(font_thickness);
    const typeset::Shaped drawn =
        with_fonts(text, [&](typeset::RunFont& f) { f.underline_thickness = font_thickness; });
    const Drawn d = draw(drawn, 10, 700, 200);
    const std::uint32_t x = 350;  // between the words
    int n = 0;
    // The column lies in the gap, so the underline is the only ink it can meet and the count is
    // its thickness in pixels.
    for (std::uint32_t y = 0; y < d.height; ++y) n += d.pixels().differs(x, y, kWhitePx, 96);
    EXPECT_NEAR(n, rows, 1);
  }
}

// The paragraph has one line, so the range 1 to 50 draws nothing and 0 to 50 draws that line. The
// draw helper's default end, the largest size_t, depends on the same cut.
TEST(DrawLines, LinesPastTheParagraphAreSkipped) {
  const typeset::Shaped text = shape("one line", 12);
  const Drawn d = draw(text, 2, 200, 40, std::nullopt, 1, 50);
  EXPECT_EQ(d.pixels().count_differing(0, 0, 200, 40, kWhitePx), 0u);
  const Drawn all = draw(text, 2, 200, 40, std::nullopt, 0, 50);
  EXPECT_GT(all.pixels().count_differing(0, 0, 200, 40, kWhitePx), 50u);
}

}  // namespace
}  // namespace vorlan_render
