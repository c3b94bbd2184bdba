#include <gtest/gtest.h>

#include <vorlan_core/text.hpp>

#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace vorlan_core::text {
namespace {

TEST(WordCount, WordsAreRunsBetweenWhiteSpaceOfAnyScript) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {" \t\r\n\v\f", 0},
      {"one", 1},
      {"  two  words ", 2},
      {"a\tb\nc\rd\ve\ff", 6},
      {"it's-a e.g. 1,000", 3},
      {"\x1f\x7f", 1},                                   // control bytes that are not spaces
      {"\xd9\x85\xdb\x8c\xda\xba \xd8\xaa\xd9\x85", 2},  // Urdu words
      {"no\xc2\xa0"
       "break",
       2},                             // U+00A0 is white space
      {"ideo\xe3\x80\x80graphic", 2},  // U+3000 too
      {"zero\xe2\x80\x8bwidth", 1},    // U+200B is not
      {"mixed \xd8\xa7\xd8\xa8 and \xd8\xaa", 4},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(word_count(text), words) << text;
}

// Pieces an edit is made of: words of either script, white space inside and outside ASCII, a
// stray continuation byte and a lead byte cut short, which must not join words across a cut.
const std::string_view kPieces[] = {"a",
                                    "word",
                                    " ",
                                    "  ",
                                    "\n",
                                    "\t",
                                    "\xd8\xaa\xd9\x85",
                                    "\xc2\xa0",
                                    "\xe3\x80\x80",
                                    "\xe2\x80\x8b",
                                    "\x80",
                                    "\xe3\x80",
                                    "-",
                                    "x y"};

std::string random_pieces(std::mt19937& rng, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += kPieces[rng() % std::size(kPieces)];
  return out;
}

TEST(WordCount, CountAfterAnEditEqualsAWholeCount) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::string text = random_pieces(rng, 200);
    std::size_t words = word_count(text);
    for (int step = 0; step < 500; ++step) {
      // Cut anywhere, even inside a character: the count must still be the whole count.
      const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
      const std::size_t to = std::min(text.size(), from + rng() % 6);
      std::string now = text;
      now.replace(from, to - from, random_pieces(rng, rng() % 3));
      SCOPED_TRACE(step);
      words = word_count_after(text, words, now);
      ASSERT_EQ(words, word_count(now)) << now;
      text = std::move(now);
    }
  }
  // No change, and a text that becomes another whole.
  EXPECT_EQ(word_count_after("one two", 2, "one two"), 2u);
  EXPECT_EQ(word_count_after("one two", 2, ""), 0u);
  EXPECT_EQ(word_count_after("", 0, "a b c"), 3u);
  EXPECT_EQ(word_count_after("ab", 1, "a b"), 2u);  // a space splits a word
  EXPECT_EQ(word_count_after("a b", 2, "ab"), 1u);  // and its removal joins one
}

}  // namespace
}  // namespace vorlan_core::text
