#include <gtest/gtest.h>

#include <vorlan_core/text.hpp>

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

}  // namespace
}  // namespace vorlan_core::text
