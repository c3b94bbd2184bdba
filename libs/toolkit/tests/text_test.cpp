// UTF-8 to UTF-16 maps, shaped paragraphs addressed in bytes, bidirectional text.
#include <toolkit/text.hpp>
#include <toolkit/text_glyphs.hpp>

#include <gtest/gtest.h>
#include <QString>

#include "support.hpp"

namespace toolkit {
namespace {

TEST(Utf16Map, MapsEveryByteAndIndexBothWays) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::size_t> utf16_of_byte;
    std::vector<std::size_t> utf8_of_index;
  } cases[] = {
      {"empty", "", {0}, {0}},
      {"ascii", "ab", {0, 1, 2}, {0, 1, 2}},
      {"two-byte Urdu letter", "\u06A9a", {0, 0, 1, 2}, {0, 2, 3}},
      {"three bytes", "\u20AC", {0, 0, 0, 1}, {0, 3}},
      {"astral: a surrogate pair", "a\U0001F600b", {0, 1, 1, 1, 1, 3, 4}, {0, 1, 1, 5, 6}},
      {"a stray byte is one replacement",
       "a\xFF"
       "b",
       {0, 1, 2, 3},
       {0, 1, 2, 3}},
      {"a truncated sequence is one replacement per byte", "\xE2\x82", {0, 1, 2}, {0, 1, 2}},
      {"an encoded surrogate is rejected", "\xED\xA0\x80", {0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf16Map map(c.text);
    ASSERT_EQ(map.utf8_size(), c.text.size());
    std::vector<std::size_t> forward, back;
    for (std::size_t b = 0; b <= c.text.size(); ++b) forward.push_back(map.to_utf16(b));
    for (std::size_t i = 0; i <= map.utf16_size(); ++i) back.push_back(map.to_utf8(i));
    EXPECT_EQ(forward, c.utf16_of_byte);
    EXPECT_EQ(back, c.utf8_of_index);
    // What Qt is given agrees with the map.
    EXPECT_EQ(std::size_t(to_qstring(c.text).size()), map.utf16_size());
  }
  EXPECT_EQ(to_qstring("a\xFF"), QString::fromUtf16(u"a\uFFFD"));
}

TEST(Paragraph, CaretsAndHitsAreByteOffsets) {
  testing::app();
  auto p = Paragraph::shape({{Span{"h\u00E9llo world"}}, Font{"Figtree"}, 16, 1.5f, Wrapping::None},
                            "Figtree");
  ASSERT_EQ(p->lines().size(), 1u);
  EXPECT_NEAR(p->size().height, 24, 0.01);  // line height factor times the size
  const float box = 300;
  EXPECT_EQ(p->caret(0, box, TextAlign::Left).x, 0);
  const float after_e = p->caret(3, box, TextAlign::Left).x;  // "hé" is three bytes
  EXPECT_GT(after_e, p->caret(1, box, TextAlign::Left).x);
  EXPECT_EQ(p->caret(2, box, TextAlign::Left).x,
            p->caret(1, box, TextAlign::Left).x);  // inside "é"
  EXPECT_EQ(p->hit({after_e + 0.5f, 5}, box, TextAlign::Left), 3u);
  EXPECT_EQ(p->hit({-10, 5}, box, TextAlign::Left), 0u);
  EXPECT_EQ(p->hit({1000, 5}, box, TextAlign::Left), p->text().size());
  // Centred in the box, every position moves by the same offset.
  const float shift = p->caret(3, box, TextAlign::Center).x - after_e;
  EXPECT_NEAR(shift, (box - p->size().width) / 2, 0.01);
}

TEST(Paragraph, RightToLeftTextStartsAtTheRight) {
  testing::app();
  auto p = Paragraph::shape({{Span{"\u0633\u0644\u0627\u0645"}}, Font{"Noto Sans Arabic"}, 16},
                            "Figtree");
  EXPECT_TRUE(p->is_rtl());
  const float box = 200;
  EXPECT_NEAR(p->line_offset(0, box, TextAlign::Default), box - p->lines()[0].width, 0.01);
  // The logical start is the right edge of the ink, the end its left edge.
  EXPECT_NEAR(p->caret(0, box, TextAlign::Default).x, box, 0.6);
  EXPECT_NEAR(p->caret(p->text().size(), box, TextAlign::Default).x, box - p->lines()[0].width,
              0.6);
}

TEST(Paragraph, WrapsAndLinesAreAsTallAsTheirLargestSpan) {
  testing::app();
  TextSpec spec{
      {Span{"small "}, Span{"LARGE", std::nullopt, 30.0f}, Span{" small small small small small"}},
      Font{"Figtree"},
      12,
      1.0f,
      Wrapping::Word,
      200};
  auto p = Paragraph::shape(spec, "Figtree");
  ASSERT_GE(p->lines().size(), 2u);
  EXPECT_GE(p->lines()[0].height, 30);
  EXPECT_LT(p->lines().back().height, 30);
  EXPECT_LE(p->size().width, 200.5);
  EXPECT_EQ(p->lines()[1].start, p->lines()[0].end);  // byte ranges tile the text
}

// Qt sets fonts at whole pixels: a fractional size is laid out scaled up, and comes out at the
// size asked, half that of twice the size in every length, the glyphs drawn at it.
TEST(Paragraph, AFractionalSizeIsSetAtThatSize) {
  testing::app();
  for (const float size : {14.5f, 15.25f, 12.125f}) {
    SCOPED_TRACE(size);
    const auto shape = [](float s) {
      return Paragraph::shape({{Span{"Birthday party"}}, Font{"Figtree"}, s, 1.0f, Wrapping::None},
                              "Figtree");
    };
    const auto p = shape(size), twice = shape(2 * size);
    for (const auto& g : glyphs(*p, 0)) EXPECT_FLOAT_EQ(g.size, size);
    EXPECT_NEAR(p->size().width, twice->size().width / 2, 0.05);
    EXPECT_NEAR(p->size().height, twice->size().height / 2, 0.05);
    EXPECT_NEAR(p->caret(8, 400, TextAlign::Left).x, twice->caret(8, 400, TextAlign::Left).x / 2,
                0.05);
    EXPECT_EQ(p->hit({p->caret(8, 400, TextAlign::Left).x + 0.2f, 2}, 400, TextAlign::Left), 8u);
    const auto a = glyphs(*p, 0), b = glyphs(*twice, 0);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].x, b[i].x / 2, 0.05);
  }
}

std::shared_ptr<const Paragraph> mixed(const std::string& text, float width = kInfinity) {
  return Paragraph::shape({{Span{text}}, Font{"Figtree"}, 16, 1.3f, Wrapping::Word, width},
                          "Figtree");
}

TEST(Paragraph, ClustersTileTheLineInVisualOrderWithTheirBytes) {
  testing::app();
  // "ffi" is one ligature in the interface font; "لا" one in the Arabic font.
  const struct {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> logical;  // every cluster's bytes
  } cases[] = {
      {"abc ffi", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}}},
      {"ab سلام cd",
       {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {5, 9}, {9, 11}, {11, 12}, {12, 13}, {13, 14}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = mixed(c.text);
    const auto clusters = p->clusters(0);
    std::vector<std::pair<std::size_t, std::size_t>> bytes;
    for (const auto& k : clusters) bytes.emplace_back(k.start, k.end);
    std::sort(bytes.begin(), bytes.end());
    EXPECT_EQ(bytes, c.logical);
    float x = 0;
    for (const auto& k : clusters) {
      EXPECT_NEAR(k.x, x, 0.5) << k.start;  // left to right, no gaps
      x = k.x + k.width;
    }
    EXPECT_NEAR(x, p->lines()[0].width, 0.5);
  }
  const auto arabic = mixed("ab سلام cd")->clusters(0);
  auto at = [&](std::size_t start) {
    return *std::find_if(arabic.begin(), arabic.end(),
                         [&](const Cluster& k) { return k.start == start; });
  };
  EXPECT_TRUE(at(3).rtl);
  EXPECT_FALSE(at(0).rtl);
  EXPECT_GT(at(3).x, at(9).x);     // the first Arabic letter stands right of the last
  EXPECT_EQ(at(5).graphemes, 2u);  // lam-alef
}

TEST(Paragraph, GlyphsSitOnTheBaselineFromTheLineStart) {
  testing::app();
  auto p =
      Paragraph::shape({{Span{"ab "}, Span{"\u0633\u0644\u0627\u0645", Font{"Noto Sans Arabic"}}},
                        Font{"Figtree"},
                        16,
                        1.3f,
                        Wrapping::None},
                       "Figtree");
  const auto placed = glyphs(*p, 0);
  ASSERT_GE(placed.size(), 5u);
  EXPECT_NE(placed[0].family, "Noto Sans Arabic");
  EXPECT_NEAR(placed[0].x, 0, 0.01);
  EXPECT_NEAR(placed[0].y, 0, 0.01);
  EXPECT_NEAR(placed[1].x, p->clusters(0)[1].x, 0.5);
  std::vector<PlacedGlyph> arabic;
  for (const auto& g : placed)
    if (g.family == "Noto Sans Arabic") arabic.push_back(g);
  ASSERT_GE(arabic.size(), 3u);
  // The Arabic run comes in logical order: its first letter is its rightmost glyph.
  EXPECT_GT(arabic.front().x, arabic.back().x);
  EXPECT_GT(arabic.back().x, placed[1].x);
  EXPECT_TRUE(glyphs(*p, 1).empty());
}

TEST(Paragraph, SelectionsInMixedLinesAreOnePiecePerVisualRun) {
  testing::app();
  const float box = 400;
  // From "b" into the Arabic word: "b", the space and the first Arabic letter,
  // which stands at the far right of its run, with unselected letters between.
  auto p = mixed("ab سلام cd");
  const auto rects = p->selection(1, 5, box, TextAlign::Left);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_LT(rects[0].right(), rects[1].x);
  const auto all = p->selection(0, p->text().size(), box, TextAlign::Left);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NEAR(all[0].width, p->lines()[0].width, 0.5);
  EXPECT_TRUE(p->selection(3, 3, box, TextAlign::Left).empty());
  // Spans closer than the gap merge.
  EXPECT_EQ(merge_spans({{10, 20}, {0, 5}, {20.4f, 30}}, 0.5f),
            (std::vector<std::pair<float, float>>{{0, 5}, {10, 30}}));
  EXPECT_EQ(merge_spans({{0, 5}, {5.6f, 8}}, 0.5f).size(), 2u);
}

TEST(Paragraph, CursorStepsByGraphemeWordScreenAndLine) {
  testing::app();
  auto p = mixed("ab سلام cd");
  const struct {
    std::size_t from;
    CursorStep step;
    std::size_t to;
  } cases[] = {
      {0, CursorStep::NextGrapheme, 1}, {0, CursorStep::PreviousGrapheme, 0},
      {3, CursorStep::NextGrapheme, 5},  // a two-byte letter
      {0, CursorStep::NextWord, 3},     {14, CursorStep::PreviousWord, 12},
      {1, CursorStep::VisualRight, 2},  {0, CursorStep::VisualLeft, 0},
      {5, CursorStep::VisualRight, 3},  // right-to-left: right goes back in the text
      {5, CursorStep::VisualLeft, 7},   {7, CursorStep::LineStart, 0},
      {7, CursorStep::LineEnd, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " step " << int(c.step));
    EXPECT_EQ(p->step(c.from, c.step), c.to);
  }
  // A wrapped line ends before its break, on the same line.
  auto wrapped = mixed("one two three four five six", 60);
  ASSERT_GE(wrapped->lines().size(), 2u);
  const std::size_t end = wrapped->step(0, CursorStep::LineEnd);
  EXPECT_LT(end, wrapped->lines()[0].end);
  EXPECT_EQ(wrapped->line_of(end), 0u);
  EXPECT_EQ(wrapped->step(wrapped->lines()[1].start + 1, CursorStep::LineStart),
            wrapped->lines()[1].start);
}

}  // namespace
}  // namespace toolkit
