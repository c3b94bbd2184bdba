#include <vorlan_core/utf8.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::utf8 {
namespace {

TEST(Utf8, ValidAndLossy) {
  struct Case {
    std::string_view bytes;
    bool valid;
    std::string_view lossy;
  };
  const Case cases[] = {
      {"", true, ""},
      {"plain ASCII text, long enough to skip", true, "plain ASCII text, long enough to skip"},
      {"سلام", true, "سلام"},
      {"\xF0\x9F\x8E\xAC", true, "\xF0\x9F\x8E\xAC"},
      {"caf\xE9", false, "caf\xEF\xBF\xBD"},                            // Latin-1
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ab\xE2\x82", false, "ab\xEF\xBF\xBD"},  // truncated: one replacement
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(is_valid(c.bytes), c.valid);
    EXPECT_EQ(lossy(c.bytes), c.lossy);
    EXPECT_TRUE(is_valid(lossy(c.bytes)));
  }
}

}  // namespace
}  // namespace vorlan_core::utf8
