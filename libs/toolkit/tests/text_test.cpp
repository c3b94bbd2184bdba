// UTF-8 to UTF-16 maps, shaped paragraphs addressed in bytes, bidirectional text.
#include <toolkit/text.hpp>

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

}  // namespace
}  // namespace toolkit
