#include <vorlan_layout/cursor.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/locate.hpp>

#include "page_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace vorlan_layout::typeset::testing {
namespace {

using locate::Caret;
using locate::PageLine;
using locate::PageRect;
using locate::Rect;
using locate::TextPosition;
using vorlan_core::lang::ScriptLanguage;
using vorlan_core::script::TitleField;
namespace text = vorlan_core::text;

constexpr float kEps = 1e-3f;

// Every character boundary of a text, its end included.
std::vector<std::size_t> boundaries(std::string_view s) {
  std::vector<std::size_t> out{0};
  for (std::size_t at = 0; at < s.size();) {
    text::next(s, at);
    out.push_back(at);
  }
  return out;
}

const std::string kLong =
    "The kettle screams on the stove while Mara counts the coins on the table, twice, "
    "then a third time, as if the sum could change if she only looked at it long enough.";
const std::string kUrdu =
    "وہ آہستہ سے دروازہ کھولتی ہے اور کمرے میں داخل ہوتی ہے۔ کھڑکی کے "
    "باہر بارش ہو رہی ہے اور سڑک پر کوئی نہیں۔ صرف ہوا کی آواز آتی ہے۔";

Script urdu_script(std::vector<Block> blocks) {
  Script script = script_of(std::move(blocks));
  script.settings.language = ScriptLanguage::Urdu;
  return script;
}

// Scripts whose every block is in one direction, so that each position has
// one caret place and a hit there gives the position back.
struct Sample {
  std::string name;
  Script script;
  std::set<std::uint64_t> pages;  // the pages the carets fall on
};

std::vector<Sample> samples() {
  Script english = script_of({block(ElementKind::SceneHeading, "int. straße - day"),
                              block(ElementKind::Action, kLong), cue("maya"),
                              block(ElementKind::Dialogue, kLong), block(ElementKind::Action, ""),
                              block(ElementKind::Action, lines(70))});
  Script titled = script_of({block(ElementKind::Action, kLong)});
  titled.title_page.fields.push_back(TitleField::make("Title", "Rain"));
  return {
      {"English: capitals, wrapping, an empty block, a block across a page", english, {0, 1}},
      {"Urdu",
       urdu_script({block(ElementKind::SceneHeading, "اندرونی۔ گھر - رات"), cue("احمد"),
                    block(ElementKind::Dialogue, kUrdu), block(ElementKind::Action, kUrdu),
                    block(ElementKind::Action, lines(40, "بارش"))}),
       {0, 1, 2}},
      {"after a title page", titled, {1}},
  };
}

// The placed line that draws a caret: on its page, of its block, with the
// caret's vertical extent.
std::optional<PageLine> line_under(const Document& doc, std::uint64_t block, const Caret& c) {
  for (const PageLine& line : doc.lines_on_page(c.page)) {
    if (line.block == block && std::fabs(line.top - c.top) < kEps &&
        std::fabs(line.bottom - c.bottom) < kEps)
      return line;
  }
  return std::nullopt;
}

float line_left(const Document& doc, const PageLine& line) {
  return line.x + doc.shaped[line.block]->layout.lines[line.line].offset;
}
float line_right(const Document& doc, const PageLine& line) {
  return line_left(doc, line) + doc.shaped[line.block]->layout.lines[line.line].advance;
}

TEST(Locate, CaretsLieOnTheirRowsAndHitsGiveThemBack) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const Document doc = shared_typesetter().typeset(sample.script);
    std::set<std::uint64_t> pages;
    for (std::size_t b = 0; b < sample.script.blocks.size(); ++b) {
      const std::string& source = sample.script.blocks[b].text;
      const bool rtl = doc.shaped[b]->rtl;
      std::optional<Caret> previous;
      for (const std::size_t offset : boundaries(source)) {
        SCOPED_TRACE(::testing::Message() << "block " << b << " @" << offset);
        const auto c = doc.caret(b, offset);
        ASSERT_TRUE(c);
        pages.insert(c->page);
        const auto line = line_under(doc, b, *c);
        ASSERT_TRUE(line) << *c;
        // The caret is centred on its position, which lies within the line.
        const float cx = c->x + locate::kCaretWidth / 2;
        EXPECT_GE(cx, line_left(doc, *line) - kEps);
        EXPECT_LE(cx, line_right(doc, *line) + kEps);
        // Within one line, logical order runs left to right or right to left.
        if (previous && previous->page == c->page && previous->top == c->top) {
          if (rtl)
            EXPECT_LT(c->x, previous->x);
          else
            EXPECT_GT(c->x, previous->x);
        }
        previous = c;
        const float cy = (c->top + c->bottom) / 2;
        EXPECT_EQ(doc.hit(c->page, cx, cy), (TextPosition{b, offset}));
        EXPECT_EQ(doc.position_in_line(*line, cx), (TextPosition{b, offset}));
      }
    }
    EXPECT_EQ(pages, sample.pages);
  }
}

TEST(Locate, CaretOfABlockAcrossAPage) {
  const Document doc = shared_typesetter().typeset(script_of({action(60)}));
  ASSERT_EQ(text_rows(doc), (std::vector<std::string>{"L0:0-54", "L0:54-60"}));
  EXPECT_EQ(doc.caret(0, 0)->page, 0u);
  EXPECT_NEAR(doc.caret(0, 0)->top, 72, kEps);
  // Line 54 begins at byte 54 * 5 ("line\n").
  const auto second = doc.caret(0, 54 * 5);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->page, 1u);
  EXPECT_NEAR(second->top, 72, kEps);
  // The end of line 53 is drawn on the first page, upstream or not.
  EXPECT_EQ(doc.caret_at(0, 54 * 5 - 1, true)->page, 0u);
  EXPECT_EQ(doc.hit(1, 200, 78), (TextPosition{0, 54 * 5 + 4}));
}

TEST(Locate, OutOfRangeAndUnplacedGiveNothing) {
  const Document doc = shared_typesetter().typeset(script_of({action(1)}));
  EXPECT_FALSE(doc.caret(1, 0));
  EXPECT_FALSE(doc.title_caret(0, 0));
  EXPECT_TRUE(doc.selection_rects(1, 0, 2, 0).empty());
  EXPECT_TRUE(doc.lines_on_page(1).empty());
  EXPECT_FALSE(doc.hit(1, 100, 100));
  EXPECT_FALSE(doc.word_at(1, 100, 100));
  EXPECT_FALSE(doc.title_hit(1, 100, 100));
  // A point that is not a number still lands somewhere.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(doc.hit(0, nan, nan));
  // An offset past the text is the end of the text.
  EXPECT_EQ(doc.caret(0, 99), doc.caret(0, 4));

  Document unplaced = doc;
  unplaced.first_pages[0] = kNoPage;
  EXPECT_FALSE(unplaced.caret(0, 0));
  EXPECT_TRUE(unplaced.selection_rects(0, 0, 0, 4).empty());
}

// The glyph boxes of the shown bytes [from, to) of a row's lines, per line.
struct Span {
  float x0 = std::numeric_limits<float>::infinity();
  float x1 = -std::numeric_limits<float>::infinity();
};
std::map<float, Span> glyph_spans(const Document& doc, std::uint64_t page, std::uint64_t block,
                                  std::size_t from, std::size_t to) {
  std::map<float, Span> out;  // by line top on the page
  for (const PageRow& row : doc.pages[page].rows) {
    if (row.kind != RowKind::Line || row.owner != block) continue;
    const Shaped& shaped = *doc.shaped[row.shaped];
    for (std::size_t i = row.line_start; i < row.line_end; ++i) {
      const Line& line = shaped.layout.lines[i];
      for (const Run& run : line.runs) {
        for (const Glyph& g : run.glyphs) {
          if (g.cluster < from || g.cluster >= to || g.advance <= 0) continue;
          Span& span = out[row.y + line.top];
          span.x0 = std::min(span.x0, row.x + g.x);
          span.x1 = std::max(span.x1, row.x + g.x + g.advance);
        }
      }
    }
  }
  return out;
}

TEST(Locate, SelectionCoversTheGlyphsOfTheRange) {
  struct Case {
    std::string name;
    Script script;
    std::size_t start, end;  // source offsets of block 0
  };
  const std::vector<Case> cases = {
      {"Latin over a line break", script_of({block(ElementKind::Action, kLong)}), 20, 120},
      {"Latin within a line", script_of({block(ElementKind::Action, kLong)}), 4, 10},
      {"Urdu over a line break", urdu_script({block(ElementKind::Action, kUrdu)}), 10, 150},
      {"Urdu within a line", urdu_script({block(ElementKind::Action, kUrdu)}), 5, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = shared_typesetter().typeset(c.script);
    const std::string& source = c.script.blocks[0].text;
    const std::size_t start = text::floor_boundary(source, c.start);
    const std::size_t end = text::floor_boundary(source, c.end);
    const auto rects = doc.selection_rects(0, start, 0, end);
    ASSERT_FALSE(rects.empty());
    std::map<float, Span> selected;
    for (const PageRect& r : rects) {
      EXPECT_EQ(r.page, 0u);
      Span& span = selected[r.rect.y0];
      span.x0 = std::min(span.x0, r.rect.x0);
      span.x1 = std::max(span.x1, r.rect.x1);
    }
    const auto glyphs = glyph_spans(doc, 0, 0, start + kMarkBytes, end + kMarkBytes);
    ASSERT_EQ(selected.size(), glyphs.size());
    auto g = glyphs.begin();
    for (auto s = selected.begin(); s != selected.end(); ++s, ++g) {
      EXPECT_NEAR(s->first, g->first, kEps);
      EXPECT_NEAR(s->second.x0, g->second.x0, 0.05);
      EXPECT_NEAR(s->second.x1, g->second.x1, 0.05);
    }
  }
}

TEST(Locate, SelectionOverSeveralBlocks) {
  const Document doc = shared_typesetter().typeset(
      script_of({block(ElementKind::Action, "one two"), block(ElementKind::Action, ""),
                 block(ElementKind::Action, "three four")}));
  const auto end_of_first = doc.caret(0, 7);
  const auto empty = doc.caret(1, 0);
  ASSERT_TRUE(end_of_first && empty);
  auto break_box = [](const Caret& c) {
    const float x = c.x + locate::kCaretWidth / 2;
    return PageRect{c.page, {x, c.top, x + locate::kBreakWidth, c.bottom}};
  };
  // From the end of block 0 to the middle of block 2: the two paragraph
  // breaks and the text of block 2.
  const auto rects = doc.selection_rects(0, 7, 2, 5);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], break_box(*end_of_first));
  EXPECT_EQ(rects[1], break_box(*empty));
  const auto three = doc.caret(2, 0), after = doc.caret(2, 5);
  EXPECT_NEAR(rects[2].rect.x0, three->x + locate::kCaretWidth / 2, kEps);
  EXPECT_NEAR(rects[2].rect.x1, after->x + locate::kCaretWidth / 2, kEps);
  EXPECT_NEAR(rects[2].rect.y0, three->top, kEps);
  // Ending at offset 0 of a block selects nothing of it.
  EXPECT_EQ(doc.selection_rects(0, 4, 2, 0).size(), 2u);
  EXPECT_TRUE(doc.selection_rects(2, 3, 2, 3).empty());

  // In a right-to-left block the break box lies left of the text's end.
  const Document urdu = shared_typesetter().typeset(
      urdu_script({block(ElementKind::Action, "کیا حال ہے"), block(ElementKind::Action, "جی")}));
  const auto end = urdu.caret(0, urdu.display_maps[0].source_len);
  const auto rtl = urdu.selection_rects(0, urdu.display_maps[0].source_len, 1, 0);
  ASSERT_EQ(rtl.size(), 1u);
  EXPECT_NEAR(rtl[0].rect.x1, end->x + locate::kCaretWidth / 2, kEps);
  EXPECT_NEAR(rtl[0].rect.x0, rtl[0].rect.x1 - locate::kBreakWidth, kEps);
}

// What a window draws of a long selection: the boxes on its pages alone, made from the blocks
// they hold, equal to the whole selection's boxes on those pages, however the selection and the
// window meet (a block across the window's edge, an empty block's break at it).
TEST(Locate, SelectionOnSomePagesIsTheWholeSelectionThere) {
  std::vector<Block> blocks;
  for (int scene = 0; scene < 12; ++scene) {
    blocks.push_back(block(ElementKind::SceneHeading, "INT. ROOM " + std::to_string(scene)));
    blocks.push_back(action(9));
    blocks.push_back(block(ElementKind::Action, ""));
    blocks.push_back(cue("MAYA"));
    blocks.push_back(dialogue(14));
  }
  const Document doc = shared_typesetter().typeset(script_of(std::move(blocks)));
  const std::uint64_t pages = doc.pages.size();
  ASSERT_GE(pages, 6u);
  const std::uint64_t last = doc.display_maps.size() - 1;
  struct Range {
    std::uint64_t a, b;
    std::size_t x, y;
  };
  const Range ranges[] = {
      {0, 2, last, 3}, {1, 4, 37, 0}, {2, 0, 3, 0}, {30, 1, 31, 2}, {0, 0, last + 5, 0}};
  for (const auto& r : ranges)
    for (std::uint64_t first = 0; first < pages; ++first)
      for (const std::uint64_t end : {first + 1, first + 2, pages + 3}) {
        SCOPED_TRACE(::testing::Message() << r.a << ":" << r.b << "-" << r.x << ":" << r.y << " on "
                                          << first << "-" << end);
        auto whole = doc.selection_rects(r.a, r.b, r.x, r.y);
        std::erase_if(whole, [&](const PageRect& p) { return p.page < first || p.page >= end; });
        EXPECT_EQ(doc.selection_rects_on(r.a, r.b, r.x, r.y, first, end), whole);
      }
  // A page of a selection over the whole script builds the boxes of that page only.
  const std::size_t all = doc.selection_rects(0, 0, last, 1).size();
  const std::size_t one = doc.selection_rects_on(0, 0, last, 1, 2, 3).size();
  EXPECT_GT(one, 0u);
  EXPECT_LT(one * 3, all);
}

TEST(Locate, WordAtGivesSourceOffsets) {
  const Document doc = shared_typesetter().typeset(
      script_of({block(ElementKind::SceneHeading, "int. straße - day")}));
  // STRASSE is shown two bytes longer than straße is stored.
  const auto c = doc.caret(0, 7);
  const auto word = doc.word_at(c->page, c->x, (c->top + c->bottom) / 2);
  EXPECT_EQ(word, (locate::WordSpan{0, {5, 12}}));
  const auto day = doc.caret(0, 16);
  EXPECT_EQ(doc.word_at(day->page, day->x, day->bottom + 30), (locate::WordSpan{0, {15, 18}}));
}

TEST(Locate, HighlightOfASpeechBrokenAcrossPages) {
  const Document doc =
      shared_typesetter().typeset(script_of({action(48), cue("MAYA"), dialogue(5)}));
  ASSERT_EQ(text_rows(doc), (std::vector<std::string>{"L0:0-48 L1:0-1 L2:0-3 M1", "C1 L2:3-5"}));
  const auto cue_rects = doc.block_rects({1, 1});
  ASSERT_EQ(cue_rects.size(), 2u);
  const PageRow* repeated = rows_of(doc.pages[1], RowKind::Cue).front();
  const Line& line = doc.shaped[repeated->shaped]->layout.lines[0];
  EXPECT_EQ(cue_rects[0].page, 0u);
  EXPECT_EQ(cue_rects[1],
            (PageRect{1,
                      {repeated->x + line.offset - locate::kHighlightPad, repeated->y + line.top,
                       repeated->x + line.offset + line.advance + locate::kHighlightPad,
                       repeated->y + line.bottom}}));
  EXPECT_EQ(doc.block_rects({2}).size(), 5u);
  EXPECT_TRUE(doc.block_rects({7}).empty());
}

TEST(Locate, AdjacentLineAcrossPages) {
  const Document doc = shared_typesetter().typeset(script_of({action(60)}));
  const auto last_on_first = doc.caret(0, 53 * 5);
  ASSERT_EQ(last_on_first->page, 0u);
  const auto below = doc.adjacent_line(*last_on_first, true, 120);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->page, 1u);
  EXPECT_EQ(below->line, 54u);
  EXPECT_EQ(doc.position_in_line(*below, last_on_first->x + locate::kCaretWidth / 2),
            (TextPosition{0, 54 * 5}));
  const auto above = doc.adjacent_line(*doc.caret(0, 54 * 5), false, 120);
  ASSERT_TRUE(above);
  EXPECT_EQ((std::pair{above->page, above->line}),
            (std::pair<std::uint64_t, std::uint64_t>{0, 53}));
  EXPECT_FALSE(doc.adjacent_line(*doc.caret(0, 0), false, 120));
  EXPECT_FALSE(doc.adjacent_line(*doc.caret(0, 300), true, 120));
  EXPECT_EQ(doc.adjacent_line(*doc.caret(0, 0), true, 120)->line, 1u);
}

// A document of hand-placed one-line rows, one block each, for the rules a
// typeset page seldom shows.
struct Placement {
  std::string text;
  std::uint64_t page = 0;
  float x = 108;
  float y = 72;
};

Document placed(const std::vector<Placement>& rows, std::size_t pages = 1) {
  Document doc;
  doc.pages.resize(pages);
  for (std::uint64_t i = 0; i < rows.size(); ++i) {
    const Placement& p = rows[i];
    doc.shaped.push_back(
        shared_typesetter().shape_sized(p.text, {}, false, 432, 12, Alignment::Start));
    doc.display_maps.push_back({{}, p.text.size()});
    doc.first_pages.push_back(p.page);
    doc.pages[p.page].rows.push_back({RowKind::Line, i, i, 0, 1, p.x, p.y});
  }
  return doc;
}

TEST(Locate, NearestLine) {
  // Lines 0 and 1 stand 0.3 points apart in height, side by side; line 2 lies
  // further down under line 0, with line 3 on top of it.
  const Document doc = placed({{"left", 0, 108, 100},
                               {"right", 0, 300, 100.3f},
                               {"below", 0, 108, 140},
                               {"again", 0, 108, 140}});
  struct Case {
    float x, y;
    std::uint64_t block;
  };
  const Case cases[] = {
      {320, 90, 1},   // vertical distances within 0.5: the horizontally nearer line
      {120, 90, 0},   //
      {320, 125, 1},  // between lines, nearer to the upper one
      {320, 135, 2},  // between lines, nearer to the lower one: line 2 before line 3
      {120, 400, 2},  // below every line: the last lines, the earlier of equals
      {-50, 145, 2},  // left of a line, inside its height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    const auto h = doc.hit(0, c.x, c.y);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->block, c.block);
  }
  // The point's x picks the offset; its y only the line.
  EXPECT_EQ(doc.hit(0, 300, 500), (TextPosition{2, 5}));
  EXPECT_EQ(doc.hit(0, 108 + 7.2f * 2 + 1, 500), (TextPosition{2, 2}));
  EXPECT_EQ(doc.hit(0, 108 + 7.2f * 2 + 1, 60), (TextPosition{0, 2}));
  EXPECT_EQ(doc.hit(0, 200, 106), (TextPosition{0, 4}));
  EXPECT_EQ(doc.hit(0, 1000, 106), (TextPosition{1, 5}));

  // Going down from line 0 both line 2 and 3 qualify at the same top: the
  // earlier wins; going up from line 2 the goal x decides between 0 and 1.
  const Caret from0{0, 110, 100, 112};
  EXPECT_EQ(doc.adjacent_line(from0, true, 110)->block, 2u);
  const Caret from2{0, 110, 140, 152};
  EXPECT_EQ(doc.adjacent_line(from2, false, 110)->block, 0u);
  EXPECT_EQ(doc.adjacent_line(from2, false, 320)->block, 1u);
}

TEST(Locate, OverlappingSelectionBoxesMeetHalfway) {
  const Document doc = placed({{"tall", 0, 108, 100}, {"next", 0, 108, 108}});
  const auto rects = doc.selection_rects(0, 0, 1, 4);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].rect.y0, 100, kEps);
  EXPECT_NEAR(rects[0].rect.y1, 110, kEps);
  EXPECT_NEAR(rects[1].rect.y0, 110, kEps);
  EXPECT_NEAR(rects[1].rect.y1, 120, kEps);
  // Boxes side by side do not overlap horizontally and stay as they are.
  const Document apart = placed({{"tall", 0, 108, 100}, {"next", 0, 300, 108}});
  EXPECT_NEAR(apart.selection_rects(0, 0, 1, 4)[0].rect.y1, 112, kEps);
}

TEST(Locate, LengthsInPages) {
  EXPECT_EQ(placed({}).length_in_pages(), 0);

  // Two numbered pages after a title page; the last filled to half its
  // text height (648 points between the margins).
  Document half = placed({{"x", 1}, {"y", 2, 108, 72 + 324 - 12}}, 3);
  half.pages[0].numbered = false;
  EXPECT_NEAR(half.length_in_pages(), 1.5, kEps);
  // Only block lines count: a page number on an otherwise empty last page
  // leaves it empty.
  half.pages.push_back({});
  half.pages.back().rows.push_back({RowKind::PageNumber, kNoOwner, 0, 0, 1, 500, 36});
  EXPECT_NEAR(half.length_in_pages(), 2.0, kEps);

  // Headings at 10% and 60% of the first page's text height, the second
  // page full, and a heading that is nowhere.
  const Document scenes =
      placed({{"A", 0, 108, 72 + 64.8f}, {"B", 0, 108, 72 + 388.8f}, {"z", 1, 108, 720 - 12}}, 2);
  EXPECT_NEAR(scenes.length_in_pages(), 2.0, kEps);
  const auto lengths = scenes.scene_lengths({0, 9, 1});
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_NEAR(lengths[0], 0.5, kEps);
  EXPECT_EQ(lengths[1], 0);
  EXPECT_NEAR(lengths[2], 1.4, kEps);
}

TEST(Locate, TitlePage) {
  Script script = script_of({action(1)});
  script.title_page.fields.push_back(TitleField::make("Title", "Rain on the Roof"));
  script.title_page.fields.push_back(TitleField::make("Contact", "مارا خان، لاہور"));
  script.title_page.fields.push_back(TitleField::make("Notes", "hidden"));
  script.title_page.fields.back().hidden = true;
  const Document doc = shared_typesetter().typeset(script);
  for (std::uint64_t f = 0; f < 2; ++f) {
    const std::string& value = script.title_page.fields[f].value;
    for (const std::size_t offset : boundaries(value)) {
      SCOPED_TRACE(::testing::Message() << "field " << f << " @" << offset);
      const auto c = doc.title_caret(f, offset);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->page, 0u);
      EXPECT_EQ(doc.title_hit(0, c->x + locate::kCaretWidth / 2, (c->top + c->bottom) / 2),
                (locate::TitlePosition{f, offset}));
    }
    const auto rects = doc.title_selection_rects(f, 0, value.size());
    ASSERT_EQ(rects.size(), 1u);
    const auto start = doc.title_caret(f, 0), end = doc.title_caret(f, value.size());
    EXPECT_NEAR(std::min(start->x, end->x) + locate::kCaretWidth / 2, rects[0].rect.x0, kEps);
    EXPECT_NEAR(std::max(start->x, end->x) + locate::kCaretWidth / 2, rects[0].rect.x1, kEps);
    EXPECT_TRUE(doc.title_selection_rects(f, 3, 3).empty());
  }
  EXPECT_FALSE(doc.title_caret(2, 0));       // hidden: no row
  EXPECT_FALSE(doc.title_hit(1, 300, 300));  // a script page has no title rows
  // The title page has no block lines.
  EXPECT_FALSE(doc.hit(0, 300, 300));
  EXPECT_EQ(doc.caret(0, 0)->page, 1u);
}

}  // namespace
}  // namespace vorlan_layout::typeset::testing
