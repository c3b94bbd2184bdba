#include <vorlan_editor/segment.hpp>

#include <gtest/gtest.h>

namespace vorlan_editor::segment {
namespace {

using vorlan_core::text::Range;

TEST(Segment, Graphemes) {
  struct Case {
    std::string_view text;
    std::size_t last_start;
    std::size_t first_end;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"ab", 1, 1},
      {"e\xCC\x81", 0, 3},                          // e + combining acute
      {"x\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0", 1, 1},  // x, flag PK
      {"\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0y", 8, 8},  // flag PK, y
      {"\xD8\xA8\xD9\x90\xD9\x92\xD8\xA7", 6, 6},   // beh with kasra and sukun, alef
      {"\xD8\xA7\xD8\xA8\xD9\x8E\xD9\x91", 2, 2},   // alef, beh with fatha and shadda
      {"\r\n", 0, 2},
      {"a\x80\x80\x80\x80", 0, 5},  // stray bytes stay with the letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(last_grapheme_start(c.text), c.last_start);
    EXPECT_EQ(first_grapheme_end(c.text), c.first_end);
  }
}

// Found from the end, the last word's start is that of the last segment the words forward give.
TEST(Segment, LastWordStartAgreesWithTheSegmentsForward) {
  const std::string_view texts[] = {"",
                                    "   ",
                                    "say, hi  you",
                                    "you  \n",
                                    "don't",
                                    "foo.bar",
                                    "x\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0",
                                    " \xCC\x81"
                                    "abc",
                                    "\xDA\xA9\xDB\x8C\xD8\xA7 \xDB\x81\xDB\x92\xDB\x94",
                                    "3.14 ok",
                                    "a\x80\x80 b\x80"};
  for (const std::string_view text : texts) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    std::size_t forward = 0;
    for (const Range& r : word_segments(text))
      if (!vorlan_core::text::trim(text.substr(r.start, r.size())).empty()) forward = r.start;
    EXPECT_EQ(last_word_start(text), forward);
  }
}

TEST(Segment, Words) {
  EXPECT_EQ(word_segments("say, hi  you"),
            (std::vector<Range>{{0, 3}, {3, 4}, {4, 5}, {5, 7}, {7, 9}, {9, 12}}));
  EXPECT_TRUE(word_segments("").empty());
  // Urdu words with a space between them.
  EXPECT_EQ(word_segments("\xDA\xA9\xDB\x8C\xD8\xA7 \xDB\x81\xDB\x92").size(), 3u);
}

}  // namespace
}  // namespace vorlan_editor::segment
