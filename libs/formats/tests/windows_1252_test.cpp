// The Windows-1252 code page: every byte reads as one character and writes back as itself.
#include <vorlan_formats/windows_1252.hpp>

#include <gtest/gtest.h>

namespace vorlan_formats::windows_1252 {
namespace {

TEST(Windows1252, EveryByteReadsAsOneCharacterAndWritesBack) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t c = decode(std::uint8_t(b));
    EXPECT_EQ(encode(c), std::uint8_t(b));
  }
  EXPECT_EQ(decode(0x80), U'€');
  EXPECT_EQ(decode(0x93), U'“');
  EXPECT_EQ(decode(0xE9), U'é');
  EXPECT_EQ(encode(U'ب'), std::nullopt);
  EXPECT_EQ(to_utf8("caf\xE9 na\xEFve \x96 \x93ok\x94 \x80"), "café naïve – “ok” €");
}

}  // namespace
}  // namespace vorlan_formats::windows_1252
