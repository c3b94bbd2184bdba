#include <vorlan_render/page_renderer.hpp>

#include "../src/cairo_detail.hpp"
#include "render_fixture.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vorlan_render {
namespace {

namespace typeset = vorlan_layout::typeset;
using testing::ElementKind;
using testing::Px;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::script::Block;

constexpr Px kWhitePx{255, 255, 255, 255};

Px px(Rgb c) {
  return {c.r, c.g, c.b, 255};
}

const typeset::Document& sample() {
  static const typeset::Document document = [] {
    std::vector<Block> blocks;
    blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. KITCHEN - NIGHT"));
    blocks.push_back(Block::make(ElementKind::Action,
                                 "The kettle screams on the stove while Mara counts the coins "
                                 "on the table, twice, then a third time.")
                         .with_marks({Mark{{4, 10}, Emphasis{true, false, false}}}));
    blocks.push_back(Block::make(ElementKind::Character, "MARA"));
    blocks.push_back(Block::make(ElementKind::Dialogue, "Not again."));
    return testing::shared_typesetter().typeset(testing::script_of(std::move(blocks)));
  }();
  return document;
}

// Urdu speeches, whose Nastaliq glyphs reach far above and below their lines.
const typeset::Document& urdu_sample() {
  static const typeset::Document document = [] {
    std::vector<Block> blocks;
    blocks.push_back(Block::make(ElementKind::SceneHeading, "INT. KITCHEN - NIGHT"));
    for (int i = 0; i < 6; ++i) {
      blocks.push_back(Block::make(ElementKind::Character, "احمد"));
      blocks.push_back(Block::make(
          ElementKind::Dialogue,
          "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے باہر بارش ہو رہی ہے۔"));
    }
    return testing::shared_typesetter().typeset(testing::script_of(std::move(blocks)));
  }();
  return document;
}

PageRenderer renderer(std::uint16_t threads = 0, std::optional<Look> look = std::nullopt) {
  PageRenderer out;
  out.threads = threads;
  out.look = look;
  return out;
}

testing::Pixels pixels(const PageImage& image) {
  return {image.argb, image.width, image.height, true};
}

// The box of lines a row draws, in page points.
struct Box {
  double x0, y0, x1, y1;
};
std::vector<Box> line_boxes(const typeset::Document& doc, std::size_t page, bool text_rows_only) {
  std::vector<Box> out;
  for (const auto& row : doc.pages[page].rows) {
    if (text_rows_only && row.kind != typeset::RowKind::Line) continue;
    const auto& lines = doc.shaped[row.shaped]->layout.lines;
    for (auto i = row.line_start; i < std::min<std::uint64_t>(row.line_end, lines.size()); ++i) {
      const auto& line = lines[i];
      out.push_back({row.x + line.offset, row.y + line.top, row.x + line.offset + line.advance,
                     row.y + line.bottom});
    }
  }
  return out;
}

// For eyes only: a page image as a PNG in the build folder.
void write_png(const PageImage& image, const char* name) {
  detail::Surface surface(cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(image.width), static_cast<int>(image.height)));
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::memcpy(data + y * stride + x * 4, &image.argb[(std::size_t{y} * image.width + x) * 4],
                  4);
    }
  cairo_surface_mark_dirty(surface.get());
  cairo_surface_write_to_png(surface.get(), name);
}

TEST(PageRenderer, Sizes) {
  const auto& doc = sample();
  PageRenderer r = renderer();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Box action = line_boxes(doc, 0, true).at(1);
  const auto action_row = static_cast<std::uint32_t>(action.y0 * 60) - 30;
  const struct {
    const char* what;
    PageImage image;
    std::uint32_t width, height;
  } cases[] = {
      {"whole page", r.render(doc, 0, 1.5f), 918, 1188},
      {"less than a pixel", r.render(doc, 0, 0.0001f), 1, 1},
      {"no scale", r.render(doc, 0, nan), 1, 1},
      {"empty band", r.render_rows(doc, 0, 5, 5, 1), 612, 1},
      {"band past the end", r.render_rows(doc, 0, 9, 3, 1), 612, 1},
      {"tall band", r.render_rows(doc, 0, 0, 70000, 0.01f), 7, 65535},
      // Wider than a Cairo surface, and cut to the pixel budget.
      {"huge band", r.render_rows(doc, 0, action_row, action_row + 65535, 60), 36720,
       static_cast<std::uint32_t>(kMaxBandPixels / 36720)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.image.width, c.width);
    EXPECT_EQ(c.image.height, c.height);
    ASSERT_EQ(c.image.argb.size(), std::size_t{c.width} * c.height * 4);
    for (std::size_t i = 3; i < c.image.argb.size(); i += 4) ASSERT_EQ(c.image.argb[i], 255);
  }
  // The huge band is drawn over several surfaces: each quarter of the
  // action's first line has ink.
  const testing::Pixels huge = pixels(cases[6].image);
  const double top = action.y0 * 60 - action_row, bottom = action.y1 * 60 - action_row;
  ASSERT_LT(bottom, huge.height);
  const double quarter = (action.x1 - action.x0) * 60 / 4;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double x = action.x0 * 60 + i * quarter;
    EXPECT_GT(huge.count_differing(x, top, x + quarter, bottom, kWhitePx), 1000u);
  }
}

TEST(PageRenderer, HighlightColour) {
  const struct {
    std::optional<Look> look;
    Rgb highlight;
  } cases[] = {
      {std::nullopt, {0xFF, 0xEC, 0x8C}},
      {Look{{42, 41, 39}, {230, 225, 215}}, {92, 77, 22}},
      {Look{{248, 240, 222}, {0, 0, 0}}, {0xFF, 0xEC, 0x8C}},
      {Look{{128, 128, 128}, {0, 0, 0}}, {0xFF, 0xEC, 0x8C}},  // 384 is light
      {Look{{128, 128, 127}, {0, 0, 0}}, {92, 77, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look ? int(c.look->paper.r + c.look->paper.g + c.look->paper.b) : -1);
    EXPECT_EQ(highlight_colour(c.look), c.highlight);
    // Drawn in the left margin, where no text is, over the paper.
    PageRenderer r = renderer(0, c.look);
    r.set_highlights({{0, 10, 100, 50, 120}});
    const PageImage image = r.render(sample(), 0, 1);
    EXPECT_EQ(pixels(image).at(30, 110), px(c.highlight));
    EXPECT_EQ(pixels(image).at(5, 110), px(c.look ? c.look->paper : Rgb{255, 255, 255}));
  }
}

// Highlights are placed by device rows of the page: in a band from row 100, a
// highlight whose top edge is 100 pixels down begins on the band's first row.
TEST(PageRenderer, HighlightsInBands) {
  PageRenderer r = renderer();
  r.set_highlights({{0, 10, 50, 40, 60}});  // rows 100..120 at scale 2
  const Px yellow = px(highlight_colour(std::nullopt));
  const PageImage from_100 = r.render_rows(sample(), 0, 100, 130, 2);
  EXPECT_EQ(pixels(from_100).at(40, 0), yellow);
  EXPECT_EQ(pixels(from_100).at(40, 19), yellow);
  EXPECT_EQ(pixels(from_100).at(40, 20), kWhitePx);
  const PageImage from_99 = r.render_rows(sample(), 0, 99, 130, 2);
  EXPECT_EQ(pixels(from_99).at(40, 0), kWhitePx);
  EXPECT_EQ(pixels(from_99).at(40, 1), yellow);
}

// A band drawn over the rows of a whole page's image leaves it as the whole page drawn anew;
// a buffer of another width or too short for the band is left alone.
TEST(PageRenderer, BandsDrawnInPlaceMatchTheWholePage) {
  const auto& doc = sample();
  PageRenderer r = renderer();
  const PageImage whole = r.render(doc, 0, 2);
  r.set_highlights({{0, 10, 50, 40, 60}});
  const PageImage lit = r.render(doc, 0, 2);
  PageImage image = whole;
  const std::size_t stride = std::size_t(image.width) * 4;
  std::span<std::uint8_t> rows(image.argb.data() + 90 * stride, 50 * stride);
  EXPECT_TRUE(r.render_rows_into(doc, 0, 90, 140, 2, rows, image.width));
  EXPECT_EQ(image, lit);
  EXPECT_FALSE(r.render_rows_into(doc, 0, 90, 140, 2, rows, image.width - 1));
  EXPECT_FALSE(r.render_rows_into(doc, 0, 90, 141, 2, rows, image.width));
  EXPECT_FALSE(r.render_rows_into(doc, 0, 90, 90, 2, rows, image.width));
  EXPECT_EQ(image, lit);
}

// Highlights belong to one page; past the document's pages a band has paper
// and highlights but no text.
TEST(PageRenderer, HighlightsOfOtherPagesAndPagesPastTheEnd) {
  const auto& doc = sample();
  ASSERT_EQ(doc.pages.size(), 1u);
  PageRenderer r = renderer();
  r.set_highlights({{3, 0, 0, 612, 792}});
  const PageImage page_2 = r.render(doc, 2, 1);
  EXPECT_EQ(pixels(page_2).count_differing(0, 0, 612, 792, kWhitePx), 0u);
  const PageImage page_3 = r.render(doc, 3, 1);
  EXPECT_EQ(pixels(page_3).count_differing(0, 0, 612, 792, px(highlight_colour(std::nullopt))), 0u);
  r.set_highlights({});
  const PageImage page_0 = r.render(doc, 0, 1);
  EXPECT_GT(pixels(page_0).count_differing(0, 0, 612, 792, kWhitePx), 500u);
}

// Ink lies where the rows' lines are, in every line, and nowhere else: not in
// the margins.
TEST(PageRenderer, InkWhereTextIs) {
  const auto& doc = sample();
  constexpr double s = 1.5;
  PageRenderer r = renderer();
  const PageImage image = r.render(doc, 0, s);
  write_png(image, "page_light.png");
  const testing::Pixels p = pixels(image);

  const auto boxes = line_boxes(doc, 0, false);
  for (const Box& b : line_boxes(doc, 0, true)) {
    SCOPED_TRACE(b.y0);
    EXPECT_GT(p.count_differing(b.x0 * s, b.y0 * s, b.x1 * s, b.y1 * s, kWhitePx), 20u);
  }
  std::size_t stray = 0;
  for (std::uint32_t y = 0; y < p.height; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) {
      if (!p.differs(x, y, kWhitePx)) continue;
      const double px = x / s, py = y / s;
      bool inside = false;
      for (const Box& b : boxes)
        inside = inside || (px >= b.x0 - 2 && px <= b.x1 + 2 && py >= b.y0 - 2 && py <= b.y1 + 2);
      stray += !inside;
    }
  EXPECT_EQ(stray, 0u);
  EXPECT_EQ(p.count_differing(0, 0, 100 * s, 792 * s, kWhitePx), 0u);        // left
  EXPECT_EQ(p.count_differing(560 * s, 0, 612 * s, 792 * s, kWhitePx), 0u);  // right
  EXPECT_EQ(p.count_differing(0, 720 * s, 612 * s, 792 * s, kWhitePx), 0u);  // bottom
}

// On dark paper: the margins are the paper, black text is drawn in the ink,
// and a highlighted line shows the dark highlight under its text.
TEST(PageRenderer, DarkPaper) {
  const auto& doc = sample();
  constexpr double s = 1.5;
  const Look look{{42, 41, 39}, {230, 225, 215}};
  PageRenderer r = renderer(0, look);
  const Box action = line_boxes(doc, 0, true).at(1);
  r.set_highlights({{0, float(action.x0), float(action.y0), float(action.x1), float(action.y1)}});
  const PageImage image = r.render(doc, 0, s);
  write_png(image, "page_dark.png");
  const testing::Pixels p = pixels(image);

  EXPECT_EQ(p.at(20, 20), px(look.paper));
  EXPECT_EQ(p.count_differing(0, 720 * s, 612 * s, 792 * s, px(look.paper)), 0u);
  std::size_t highlight = 0, ink = 0, total = 0;
  for (auto y = std::uint32_t(action.y0 * s) + 1; y < std::uint32_t(action.y1 * s); ++y)
    for (auto x = std::uint32_t(action.x0 * s) + 1; x < std::uint32_t(action.x1 * s); ++x) {
      ++total;
      highlight += p.at(x, y) == px(highlight_colour(look));
      ink += !p.differs(x, y, px(look.ink), 30);
    }
  EXPECT_GT(highlight, total / 2);
  EXPECT_GT(ink, 30u);
  // Text elsewhere, on bare paper, is in the ink too.
  const Box heading = line_boxes(doc, 0, true).at(0);
  std::size_t heading_ink = 0;
  for (auto y = std::uint32_t(heading.y0 * s); y < std::uint32_t(heading.y1 * s); ++y)
    for (auto x = std::uint32_t(heading.x0 * s); x < std::uint32_t(heading.x1 * s); ++x)
      heading_ink += !p.differs(x, y, px(look.ink), 30);
  EXPECT_GT(heading_ink, 30u);
}

// However the band is cut into tiles and threads, the pixels are the same,
// and a band is exactly those rows of the whole page.
TEST(PageRenderer, BandsAndThreadsAgree) {
  for (const auto* doc : {&sample(), &urdu_sample()}) {
    constexpr float s = 1.5f;
    PageRenderer one = renderer(0);
    PageRenderer four = renderer(4);
    four.pool_min_pixels = 0;  // bands on the workers too
    four.set_highlights({{0, 100, 150, 400, 170}});
    one.set_highlights(four.highlights);
    const PageImage whole = one.render(*doc, 0, s);
    EXPECT_EQ(four.render(*doc, 0, s), whole);
    const std::uint32_t start = 131, end = 777;  // through the middle of lines
    const PageImage band = four.render_rows(*doc, 0, start, end, s);
    ASSERT_EQ(band.height, end - start);
    const std::size_t row_bytes = std::size_t{whole.width} * 4;
    EXPECT_TRUE(std::equal(band.argb.begin(), band.argb.end(),
                           whole.argb.begin() + static_cast<std::ptrdiff_t>(start * row_bytes)));
  }
  write_png(renderer().render(urdu_sample(), 0, 1.5f), "page_urdu.png");
}

// A page whose rows point past the paragraphs, sit at no finite place, or use
// a font Cairo could not make still gives a whole image, with the sound rows
// drawn.
TEST(PageRenderer, BrokenRowsAreSkipped) {
  const auto& good = sample();
  typeset::Document doc;
  doc.shaped = good.shaped;
  typeset::Page page;
  const typeset::PageRow heading = good.pages[0].rows.at(0);
  page.rows.push_back(heading);
  typeset::PageRow past = heading;
  past.shaped = 1000;
  page.rows.push_back(past);
  typeset::PageRow nowhere = heading;
  nowhere.y = std::numeric_limits<float>::quiet_NaN();
  page.rows.push_back(nowhere);

  // The action's paragraph with every run in a font in Cairo's error state.
  const typeset::Shaped& action = *good.shaped[1];
  auto broken = std::make_shared<typeset::Shaped>();
  broken->layout.lines = action.layout.lines;
  cairo_matrix_t singular;
  cairo_matrix_init(&singular, 0, 0, 0, 0, 0, 0);
  for (auto& line : broken->layout.lines.own())
    for (auto& run : line.runs) {
      auto font = std::make_shared<typeset::RunFont>();
      font->scaled.reset(cairo_scaled_font_create(
          cairo_scaled_font_get_font_face(run.font->scaled.get()), &singular, &singular, nullptr));
      font->size = run.font->size;
      run.font = std::move(font);
    }
  ASSERT_NE(cairo_scaled_font_status(broken->layout.lines[0].runs.back().font->scaled.get()),
            CAIRO_STATUS_SUCCESS);
  doc.shaped.push_back(broken);
  typeset::PageRow bad_font = good.pages[0].rows.at(1);
  bad_font.shaped = doc.shaped.size() - 1;
  page.rows.push_back(bad_font);
  page.rows.push_back(good.pages[0].rows.at(2));  // the cue, after the broken rows
  doc.pages.push_back(page);

  for (std::uint16_t threads : {0, 4}) {
    SCOPED_TRACE(threads);
    PageRenderer r = renderer(threads);
    const PageImage image = r.render(doc, 0, 1);
    ASSERT_EQ(image.argb.size(), std::size_t{612} * 792 * 4);
    const testing::Pixels p = pixels(image);
    const auto boxes = line_boxes(good, 0, true);
    const auto ink = [&](const Box& b) {
      return p.count_differing(b.x0, b.y0, b.x1, b.y1, kWhitePx);
    };
    EXPECT_GT(ink(boxes[0]), 20u);
    EXPECT_EQ(ink(boxes[1]), 0u);
    EXPECT_GT(ink(boxes[3]), 20u);  // the cue
  }
}

TEST(PageRenderer, WorkerThreads) {
  const std::pair<unsigned, std::uint16_t> cases[] = {{0, 0}, {1, 0}, {2, 1},
                                                      {4, 3}, {5, 4}, {64, 4}};
  for (const auto& [processors, threads] : cases) EXPECT_EQ(worker_threads(processors), threads);
  EXPECT_TRUE(renderer().highlights.empty());
  EXPECT_FALSE(PageRenderer().look);
}

}  // namespace
}  // namespace vorlan_render
