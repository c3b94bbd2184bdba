/*
 * Checks UTF-16 conversion both ways: the leading mark gives the byte order, the marked bytes
 * become UTF-8 without the mark, and well-formed text must write back to the same bytes, mark
 * included.
 */
#include <vorlan_formats/utf16.hpp>

#include <gtest/gtest.h>

namespace vorlan_formats::utf16 {
namespace {

using namespace std::string_view_literals;

TEST(Utf16, ReadsBothOrdersAndWritesThemBack) {
  const struct {
    const char* what;
    // The sv suffix on the literals keeps their NUL bytes; a plain C string would end at the first
    // one.
    std::string_view bytes;
    Order order;
    std::string_view text;
    bool round_trip;
  } cases[] = {
      {"little-endian",
       "\xFF\xFE"
       "I\0N\0T\0.\0\n\0"sv,
       Order::LittleEndian, "INT.\n", true},
      {"big-endian", "\xFE\xFF\0I\0N\0T\0.\0\n"sv, Order::BigEndian, "INT.\n", true},
      {"Urdu", "\xFF\xFE\x48\x06\x31\x06"sv, Order::LittleEndian, "\u0648\u0631", true},
      {"a pair of surrogates", "\xFF\xFE\x3D\xD8\x00\xDE"sv, Order::LittleEndian, "\U0001F600",
       true},
      {"a lone surrogate", "\xFE\xFF\xD8\x3D" "\0A"sv, Order::BigEndian, "\uFFFDA", false},
      {"an odd last byte", "\xFF\xFE" "A\0B"sv, Order::LittleEndian, "A\uFFFD", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(marked_order(c.bytes), c.order);
    EXPECT_EQ(to_utf8(c.bytes, c.order), c.text);
    // Malformed input has turned into U+FFFD, so its original bytes cannot come back.
    if (c.round_trip) {
      EXPECT_EQ(from_utf8(c.text, c.order), c.bytes);
    }
  }
  EXPECT_EQ(marked_order("INT."), std::nullopt);
  EXPECT_EQ(marked_order("\xEF\xBB\xBFINT."), std::nullopt) << "UTF-8's mark is not UTF-16's";
}

}  // namespace
}  // namespace vorlan_formats::utf16
