/*
 * Checks the WordprocessingML body built from laid-out pages. Most tests place items at known
 * points, build the body, parse it inside a minimal document and query it with XPath; others
 * compare generated strings exactly. Positions go in as points and come out as twips, 20 to the
 * point. The expected numbers share one frame: a text area from 720 to 11520 twips across, with
 * page-start spacers measured from 360 twips down.
 */
#include <vorlan_formats/docx_body.hpp>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vorlan_formats::docx {
namespace {

using vorlan_core::print::Item;
using vorlan_core::print::Line;
using vorlan_core::print::Page;
using vorlan_core::print::Print;

// `height` is that of one line, so an item with two lines is twice as tall. The kind stays at its
// default, which the queries below find under the Action style.
Item item(float x, float y, float width, std::vector<std::string> lines, float height = 12) {
  Item it;
  for (auto& text : lines) it.lines.push_back(Line{std::move(text), {}});
  it.x = x;
  it.y = y;
  it.width = width;
  it.size = 12;
  it.urdu_size = 14;
  it.height = height;
  return it;
}

Print print_of(std::vector<Page> pages) {
  Print print;
  print.pages = std::move(pages);
  return print;
}

// The body parsed under a document root; fails the test when not well-formed.
struct Body {
  std::string xml;
  pugi::xml_document doc;
  explicit Body(const Print& print) {
    xml =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>";
    body(xml, print);
    xml += "</w:body></w:document>";
    // White-space-only text is kept because a spaced blank is a run holding just one space, which
    // pugixml would otherwise drop.
    const auto parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    // A constructor cannot use ASSERT, so a failed parse is reported and the test goes on.
    EXPECT_TRUE(parsed) << parsed.description() << "\n" << xml;
  }
  pugi::xpath_node_set all(const char* query) const { return doc.select_nodes(query); }
  pugi::xml_node one(const char* query) const { return doc.select_node(query).node(); }
  // A missing attribute reads as 0, so a test for 0 also passes when nothing matched.
  int number(const char* query) const { return doc.select_node(query).attribute().as_int(); }
  std::string text(const char* query) const { return doc.select_node(query).attribute().value(); }
};

// The body's top-level paragraphs that are spacers: their heights and breaks.
struct SpacerSeen {
  int height;
  bool page_break;
  friend bool operator==(const SpacerSeen&, const SpacerSeen&) = default;
};
std::vector<SpacerSeen> spacers(const Body& b) {
  std::vector<SpacerSeen> out;
  // The absolute path leaves out paragraphs inside table cells.
  for (const auto& p : b.all("/w:document/w:body/w:p[w:pPr/w:pStyle/@w:val='Spacer']")) {
    const auto ppr = p.node().child("w:pPr");
    out.push_back({ppr.child("w:spacing").attribute("w:line").as_int(),
                   static_cast<bool>(ppr.child("w:pageBreakBefore"))});
  }
  return out;
}

// Twips are points × 20 and half points are points × 2, rounded to the nearest whole: 10.25 gives
// 205 and 20.5, which becomes 21. Not-a-number turns into 0, and values out of range stop at the
// limits of the integer.
TEST(DocxBody, Units) {
  struct Case {
    double points;
    std::int32_t twips;
    std::int32_t half;
  };
  const Case cases[] = {
      {12, 240, 24},
      {18.05f, 361, 36},
      {0.025, 1, 0},  // halves away from zero
      {-0.025, -1, 0},
      {10.25, 205, 21},
      {std::nan(""), 0, 0},
      {1e30, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {-1e30, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(twips(c.points), c.twips);
    EXPECT_EQ(half_points(c.points), c.half);
  }
}

// Line feeds are dropped here along with other control characters. Ill-formed input gets one
// U+FFFD per rejected byte: FF and the unfinished C3 make two, while the bracket after them is
// kept.
TEST(DocxBody, EscapeKeepsXmlWellFormed) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"a\"b&c<d>e'f", "a&quot;b&amp;c&lt;d&gt;e'f"},
      {"x\ty\nz\r\x01!", "x\tyz!"},
      {"\u0633\u0644\u0627\u0645", "\u0633\u0644\u0627\u0645"},
      {"bad\xff\xc3(", "bad\uFFFD\uFFFD("},    // not UTF-8
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"a\uFFFFb\uFFFEc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    escape(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

// Both 10 and the far larger 200 give the page text style, so an unknown number still names a
// style.
TEST(DocxBody, StyleIds) {
  EXPECT_EQ(style_id(0), "SceneHeading");
  EXPECT_EQ(style_id(8), "Lyric");
  EXPECT_EQ(style_id(9), "TitlePage");
  EXPECT_EQ(style_id(10), "PageText");
  EXPECT_EQ(style_id(200), "PageText");
}

TEST(DocxBody, PageStartSpacers) {
  struct Case {
    float top;
    int height;
  };
  // The height is the top in twips less 360, and at least 1: 72 points give 1440 − 360 = 1080,
  // 18.1 give 362 − 360 = 2, and 10 would come out negative.
  const Case cases[] = {{72, 1080}, {18, 1}, {18.05f, 1}, {18.1f, 2}, {10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    const Body b(print_of({Page{{item(108, c.top, 432, {"A"})}}}));
    // The second spacer, 1 twip high, closes the body after the last page.
    EXPECT_EQ(spacers(b), (std::vector<SpacerSeen>{{c.height, false}, {1, false}}));
  }
}

// Every page opens with a spacer, an empty page too, so that the page count
// holds; breaks stand before every page but the first.
TEST(DocxBody, EveryPageOpensWithASpacer) {
  const Body b(print_of(
      {Page{{item(108, 72, 432, {"One"})}}, Page{}, Page{{item(108, 90, 432, {"Three"})}}}));
  // The empty page has just its spacer of 1 twip, and page three starts at 1800 − 360 = 1440. The
  // last entry closes the body and carries no break.
  EXPECT_EQ(spacers(b),
            (std::vector<SpacerSeen>{{1080, false}, {1, true}, {1440, true}, {1, false}}));
  EXPECT_EQ(b.all("//w:p[not(w:pPr/w:pStyle/@w:val='Spacer')]").size(), 2u);
}

// A right-to-left paragraph is read from its start, the right edge: its
// indents and justification are written mirrored so that it lands where the
// page has it.
TEST(DocxBody, IndentsFollowAlignmentAndDirection) {
  struct Case {
    std::uint8_t align;
    bool rtl;
    int left;
    int right;
    std::string_view jc;
  };
  // The item spans 2160 to 10800 twips, leaving 1440 on the left and 720 on the right of the text
  // area. A slack of 120 is taken from the side the text does not hold to: right 720 − 120 = 600
  // when left-aligned, left 1440 − 120 = 1320 when right-aligned, 60 from each when centred. The
  // rtl rows swap the two sides.
  const Case cases[] = {
      {0, false, 1440, 600, "left"},   {1, false, 1320, 720, "right"},
      {2, false, 1380, 660, "center"}, {0, true, 600, 1440, "right"},
      {1, true, 720, 1320, "left"},    {2, true, 660, 1380, "center"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.align} << (c.rtl ? " rtl" : " ltr"));
    Item action = item(108, 72, 432, {"FADE IN:"});
    action.align = c.align;
    action.rtl = c.rtl;
    const Body b(print_of({Page{{action}}}));
    EXPECT_EQ(b.number("//w:p[w:pPr/w:pStyle/@w:val='Action']/w:pPr/w:ind/@w:left"), c.left);
    EXPECT_EQ(b.number("//w:p[w:pPr/w:pStyle/@w:val='Action']/w:pPr/w:ind/@w:right"), c.right);
    EXPECT_EQ(b.text("//w:p[w:pPr/w:pStyle/@w:val='Action']/w:pPr/w:jc/@w:val"), c.jc);
    EXPECT_EQ(static_cast<bool>(b.one("//w:p[w:pPr/w:pStyle/@w:val='Action']/w:pPr/w:bidi")),
              c.rtl);
  }
}

TEST(DocxBody, ParagraphProperties) {
  Item urdu = item(108, 72, 432, {"\u0633\u0644\u0627\u0645"}, 20.5f);
  urdu.rtl = true;
  urdu.kind = 10;
  std::string out;
  paragraph(out, urdu, 35, 720, 11520);
  // The exact line height is 20.5 × 20 = 410, and the indents are the left-aligned ones swapped
  // for rtl. Cutting at the first run leaves just the paragraph's properties.
  EXPECT_EQ(out.substr(0, out.find("<w:r>")),
            "<w:p><w:pPr><w:pStyle w:val=\"PageText\"/><w:widowControl w:val=\"0\"/><w:bidi/>"
            "<w:spacing w:before=\"35\" w:after=\"0\" w:line=\"410\" w:lineRule=\"exact\"/>"
            "<w:ind w:left=\"600\" w:right=\"1440\"/><w:jc w:val=\"right\"/></w:pPr>");
  out.clear();
  spacer(out, 7, true);
  EXPECT_EQ(out,
            "<w:p><w:pPr><w:pStyle w:val=\"Spacer\"/><w:pageBreakBefore/>"
            "<w:widowControl w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"7\" "
            "w:lineRule=\"exact\"/></w:pPr></w:p>");
}

// The gap above a lone row is its distance below the end of the row before.
TEST(DocxBody, SpaceBeforeFollowsTheCursor) {
  const Body b(print_of({Page{{item(108, 100, 432, {"one", "two"}), item(108, 130, 432, {"x"})}}}));
  const auto paras = b.all("//w:p[w:pPr/w:pStyle/@w:val='Action']");
  ASSERT_EQ(paras.size(), 2u);
  // The page's opening spacer already reaches down to the first item, so no space is added.
  EXPECT_EQ(paras[0].node().child("w:pPr").child("w:spacing").attribute("w:before").as_int(), 0);
  // 2600 − (2000 + 2 × 240)
  EXPECT_EQ(paras[1].node().child("w:pPr").child("w:spacing").attribute("w:before").as_int(), 120);
  EXPECT_EQ(b.all("//w:tbl").size(), 0u);
}

TEST(DocxBody, DualDialogueIsATwoColumnTable) {
  // In twips the items span 1800 to 6120 and 6480 to 10800; the columns meet halfway between them,
  // at 6300.
  Item left = item(90, 100, 216, {"ANNA"});
  Item right = item(324, 100, 216, {"BEN", "Hi."});
  left.kind = right.kind = 2;
  const Body b(print_of({Page{{right, left}}}));  // draw order is not page order
  ASSERT_EQ(b.all("//w:tbl").size(), 1u);
  EXPECT_EQ(b.number("//w:tblW/@w:w"), 10800);
  const auto grid = b.all("//w:gridCol");
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[0].node().attribute("w:w").as_int(), 5580);  // 6300 − 720
  EXPECT_EQ(grid[1].node().attribute("w:w").as_int(), 5220);  // 11520 − 6300
  EXPECT_EQ(b.number("//w:tc[1]/w:tcPr/w:tcW/@w:w"), 5580);
  // Two lines of 240 in the taller cell.
  EXPECT_EQ(b.number("//w:trHeight/@w:val"), 480);
  EXPECT_EQ(b.text("//w:trHeight/@w:hRule"), "exact");
  // Indents are measured from the cell's boundaries.
  EXPECT_EQ(b.number("//w:tc[1]/w:p/w:pPr/w:ind/@w:left"), 1080);  // 1800 − 720
  EXPECT_EQ(b.number("//w:tc[1]/w:p/w:pPr/w:ind/@w:right"), 60);   // 6300 − 6120 − 120
  EXPECT_EQ(b.number("//w:tc[2]/w:p/w:pPr/w:ind/@w:left"), 180);   // 6480 − 6300
  EXPECT_EQ(b.number("//w:tc[2]/w:p/w:pPr/w:ind/@w:right"), 600);  // 11520 − 10800 − 120
  EXPECT_EQ(std::string(b.one("//w:tc[1]//w:t").text().get()), "ANNA");
}

TEST(DocxBody, HeadingWithNumbersInBothMarginsIsThreeColumns) {
  Item number_left = item(54, 100, 30, {"12"});
  Item heading = item(108, 100, 432, {"INT. HOUSE - DAY"});
  Item number_right = item(560, 100, 30, {"12"});
  heading.kind = 0;
  number_left.kind = number_right.kind = 10;
  const Body b(print_of({Page{{heading, number_left, number_right}}}));
  ASSERT_EQ(b.all("//w:gridCol").size(), 3u);
  EXPECT_EQ(b.text("//w:tc[2]/w:p/w:pPr/w:pStyle/@w:val"), "SceneHeading");
  int total = 0;
  for (const auto& col : b.all("//w:gridCol")) total += col.node().attribute("w:w").as_int();
  // The right number ends at 11800, past the text area, yet the columns still add up to 11520 −
  // 720.
  EXPECT_EQ(total, 10800);
}

// An item starting just above the row's bottom (less than half a point)
// opens a new row; further up, it joins.
TEST(DocxBody, RowJoinThreshold) {
  struct Case {
    float top;  // the row's bottom is 112 pt, 2240 twips
    std::size_t tables;
  };
  // 111.6 points are 2232 twips, 8 above the bottom, so the second item gets a row of its own;
  // 111.4 are 2228, 12 above, and the two share a table.
  const Case cases[] = {{111.6f, 0}, {111.4f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    const Body b(print_of({Page{{item(90, 100, 216, {"a"}), item(324, c.top, 216, {"b"})}}}));
    EXPECT_EQ(b.all("//w:tbl").size(), c.tables);
  }
}

TEST(DocxBody, CellItemsKeepTheirDistance) {
  // Column 2 holds two items: the second starts 60 twips below the first's end.
  const Body b(print_of({Page{{item(90, 100, 216, {"a", "b"}), item(324, 100, 216, {"c"}),
                               item(324, 115, 216, {"d"}), item(108, 200, 432, {"after"})}}}));
  ASSERT_EQ(b.all("//w:tbl").size(), 1u);
  const auto cell = b.all("//w:tc[2]/w:p");
  ASSERT_EQ(cell.size(), 2u);
  EXPECT_EQ(cell[0].node().child("w:pPr").child("w:spacing").attribute("w:before").as_int(), 0);
  // The first item ends at 2000 + 240 and the second starts at 2300.
  EXPECT_EQ(cell[1].node().child("w:pPr").child("w:spacing").attribute("w:before").as_int(), 60);
  EXPECT_EQ(b.number("//w:trHeight/@w:val"), 540);  // 240 + 60 + 240, taller than column 1
  // The next row's gap counts from the row's end: 4000 − (2000 + 540).
  EXPECT_EQ(
      b.number("/w:document/w:body/w:p[w:pPr/w:pStyle/@w:val='Action']/w:pPr/w:spacing/@w:before"),
      1460);
}

// A table row with a gap above it gets a spacer of that gap first.
TEST(DocxBody, GapAboveATableIsASpacer) {
  const Body b(print_of(
      {Page{{item(108, 72, 432, {"x"}), item(90, 200, 216, {"a"}), item(324, 200, 216, {"b"})}}}));
  // The first item ends at 1440 + 240 = 1680 and the table starts at 4000, hence 2320.
  EXPECT_EQ(spacers(b), (std::vector<SpacerSeen>{{1080, false}, {2320, false}, {1, false}}));
}

struct RunSeen {
  std::string text;
  bool rtl;
  int spacing;  // 0 when absent
  friend bool operator==(const RunSeen&, const RunSeen&) = default;
};
// Lets GoogleTest print readable runs when a comparison fails.
std::ostream& operator<<(std::ostream& out, const RunSeen& r) {
  return out << "'" << r.text << "' rtl=" << r.rtl << " spacing=" << r.spacing;
}

std::vector<RunSeen> runs_of(const Item& it) {
  const Body b(print_of({Page{{it}}}));
  std::vector<RunSeen> out;
  // Runs that hold only a line break have no text and are passed over.
  for (const auto& r : b.all("//w:r[w:t]")) {
    const auto rpr = r.node().child("w:rPr");
    out.push_back({r.node().child("w:t").text().get(), static_cast<bool>(rpr.child("w:rtl")),
                   rpr.child("w:spacing").attribute("w:val").as_int()});
  }
  return out;
}

// Neutral characters follow their surroundings: the blank after Hello stays left-to-right, the
// brackets around the Urdu word go right-to-left, and dots alone stay left-to-right. A blank after
// Urdu text becomes a run of its own when extra blank width is set, 3 points giving a spacing of
// 60. Line feeds and carriage returns inside a line vanish.
TEST(DocxBody, ScriptSegmentsAndSpacedBlanks) {
  struct Case {
    std::string_view text;
    float blank;
    std::vector<RunSeen> runs;
  };
  const Case cases[] = {
      {"Hello \u0633\u0644\u0627\u0645",
       0,
       {{"Hello ", false, 0}, {"\u0633\u0644\u0627\u0645", true, 0}}},
      {"(\u0633\u0644\u0627\u0645)", 0, {{"(\u0633\u0644\u0627\u0645)", true, 0}}},
      {"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627",
       3,
       {{"\u0633\u0644\u0627\u0645", true, 0},
        {" ", true, 60},
        {"\u062f\u0646\u06cc\u0627", true, 0}}},
      {"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627",
       0,
       {{"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627", true, 0}}},
      {"\u0633\u0644\u0627\u0645 ok",
       3,
       {{"\u0633\u0644\u0627\u0645", true, 0}, {" ", true, 60}, {"ok", false, 0}}},
      {"...", 0, {{"...", false, 0}}},
      {"\u06f1\u06f2 12", 0, {{"\u06f1\u06f2 ", true, 0}, {"12", false, 0}}},  // Urdu digits
      {"one\ntwo\r", 0, {{"onetwo", false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Item it = item(108, 72, 432, {std::string(c.text)});
    it.urdu_space = c.blank;
    EXPECT_EQ(runs_of(it), c.runs);
  }
}

TEST(DocxBody, RunProperties) {
  Item it = item(108, 72, 432, {"\u0633\u0644\u0627\u0645 plain"});
  it.urdu_space = 1;
  // Offsets are bytes: four Arabic letters of two bytes each plus the blank make 9.
  it.lines[0].runs = {{{0, 9}, {true, true, true}}};  // the Urdu word and its blank
  it.size = 12;
  it.urdu_size = 15.5f;
  std::string out;
  paragraph(out, it, 0, 720, 11520);
  // 15.5 points become 31 half points for complex script, and the 1 point of blank width becomes a
  // spacing of 20 on the blank's run alone. The comparison is exact, so it also fixes the order of
  // the properties.
  const std::string body = out.substr(out.find("<w:r>"));
  EXPECT_EQ(body,
            "<w:r><w:rPr><w:b/><w:bCs/><w:i/><w:iCs/><w:sz w:val=\"24\"/><w:szCs w:val=\"31\"/>"
            "<w:u w:val=\"single\"/><w:rtl/></w:rPr>"
            "<w:t xml:space=\"preserve\">\u0633\u0644\u0627\u0645</w:t></w:r>"
            "<w:r><w:rPr><w:b/><w:bCs/><w:i/><w:iCs/><w:spacing w:val=\"20\"/><w:sz w:val=\"24\"/>"
            "<w:szCs w:val=\"31\"/><w:u w:val=\"single\"/><w:rtl/></w:rPr>"
            "<w:t xml:space=\"preserve\"> </w:t></w:r>"
            "<w:r><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"31\"/></w:rPr>"
            "<w:t xml:space=\"preserve\">plain</w:t></w:r></w:p>");
}

TEST(DocxBody, LinesAreSeparatedByBreaks) {
  Item it = item(108, 72, 432, {"one", "", "three"});
  const Body b(print_of({Page{{it}}}));
  EXPECT_EQ(b.all("//w:r[w:br]").size(), 2u);  // the empty line still counts
  // The empty line adds no text run.
  EXPECT_EQ(b.all("//w:r[w:t]").size(), 2u);
}

// Items without lines are skipped; geometry that is not a number or out of
// range still gives well-formed XML and a page per page.
TEST(DocxBody, OddItemsNeverBreakTheXml) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::max();
  Item empty = item(108, 72, 432, {});
  Item odd = item(nan, nan, huge, {"x"}, huge);
  Item far = item(-huge, huge, huge, {"y"}, nan);
  Item blank = item(108, 300, 432, {"<&>"});
  // Not one of the alignments 0 to 2 used above.
  blank.align = 7;
  const Body b(print_of({Page{{empty, odd, far, blank}}, Page{{odd, odd}}}));
  // The second page carries the one break, however odd its items are.
  EXPECT_EQ(b.all("//w:pageBreakBefore").size(), 1u);
  // The item without lines adds nothing: 3 texts come from the first page and 2 from the second.
  EXPECT_EQ(b.all("//w:t").size(), 5u);
}

}  // namespace
}  // namespace vorlan_formats::docx
