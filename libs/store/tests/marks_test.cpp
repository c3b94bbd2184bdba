/*
 * Checks the text form of emphasis marks: items written start-end:flags, joined by ";", with the
 * letters b, i and u as flags. Encoding keeps the order and ranges it is given, while decoding
 * drops a malformed entry and keeps its neighbours.
 */
#include <vorlan_store/marks.hpp>

#include <gtest/gtest.h>

namespace vorlan_store {
namespace {

using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;

constexpr Emphasis kB{true, false, false};
constexpr Emphasis kIU{false, true, true};
constexpr Emphasis kU{false, false, true};
constexpr Emphasis kBU{true, false, true};
constexpr Emphasis kNone{};

TEST(Marks, EncodeJoinsItemsInListOrder) {
  EXPECT_EQ(encode_marks({}), "");
  EXPECT_EQ(encode_marks({{{0, 5}, kB}}), "0-5:b");
  EXPECT_EQ(encode_marks({{{0, 5}, kB}, {{7, 12}, kIU}}), "0-5:b;7-12:iu");
  EXPECT_EQ(encode_marks({{{3, 1}, kNone}, {{0, 9}, {true, true, true}}}), "3-1:;0-9:biu");
}

TEST(Marks, DecodeSkipsMalformedEntries) {
  struct Case {
    std::string_view text;
    Marks expected;
  };
  // An entry needs its colon but no flags. In "+3-+4:xu" the plus signs are accepted and the
  // unknown x is ignored. The largest 64-bit number is read, and one more drops the entry instead
  // of wrapping.
  const Case cases[] = {
      {"", {}},
      {";", {}},
      {"0-5:", {{{0, 5}, kNone}}},
      {"0-5:ub", {{{0, 5}, kBU}}},
      {"5:b", {}},
      {"a-5:b", {}},
      {"0-5", {}},
      {"0-5:b;;7-9:i", {{{0, 5}, kB}, {{7, 9}, {false, true, false}}}},
      {"1-2:b;;bad;+3-+4:xu", {{{1, 2}, kB}, {{3, 4}, kU}}},
      {"3-1:", {{{3, 1}, kNone}}},
      {"x;2-4", {}},
      {"-1-2:b;1-2-3:b;1 -2:b;+-2:b", {}},
      {"0-18446744073709551615:b", {{{0, 18446744073709551615u}, kB}}},
      {"0-18446744073709551616:b", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decode_marks(c.text), c.expected);
  }
}

TEST(Marks, RoundTrip) {
  // Out of order, overlapping and empty ranges must survive unchanged.
  const Marks marks = {{{0, 5}, kB}, {{2, 2}, kNone}, {{7, 12}, kIU}, {{1, 400}, kBU}};
  EXPECT_EQ(decode_marks(encode_marks(marks)), marks);
}

}  // namespace
}  // namespace vorlan_store
