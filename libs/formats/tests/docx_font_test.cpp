#include <vorlan_formats/docx_font.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace vorlan_formats::docx {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(DocxFont, KeyIsAStableGuid) {
  const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  const Font regular{"Courier Prime", counting(5000), false, false};
  Font bold = regular;
  bold.bold = true;
  Font other = regular;
  other.bytes[4999] ^= 1;
  for (const Font* font : std::initializer_list<const Font*>{&regular, &bold, &other}) {
    const std::string key = font_key(*font);
    EXPECT_EQ(key.size(), 38u);
    EXPECT_TRUE(std::regex_match(key, guid)) << key;
    EXPECT_EQ(key, font_key(*font));
  }
  EXPECT_NE(font_key(regular), font_key(bold));
  EXPECT_NE(font_key(regular), font_key(other));
  EXPECT_TRUE(std::regex_match(font_key(Font{"", {}, false, false}), guid));
}

// The key's bytes, read left to right, are applied in reverse order to the
// first 32 bytes of the file; the rest stays as it is.
TEST(DocxFont, ObfuscationCombinesTheFirst32Bytes) {
  const std::string key = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
  const auto bytes = counting(40);
  const auto out = obfuscate(bytes, key);
  ASSERT_EQ(out.size(), bytes.size());
  for (std::size_t j = 0; j < bytes.size(); ++j) {
    SCOPED_TRACE(j);
    const auto k = static_cast<std::uint8_t>(j < 32 ? 0xFF - 0x11 * (j % 16) : 0);
    EXPECT_EQ(out[j], bytes[j] ^ k);
  }
}

TEST(DocxFont, ObfuscationTwiceGivesTheFileBack) {
  for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 4096u}) {
    SCOPED_TRACE(n);
    const Font font{"Gulzar", counting(n), false, false};
    const std::string key = font_key(font);
    const auto once = obfuscate(font.bytes, key);
    ASSERT_EQ(once.size(), n);  // a short file is never read or written past its end
    EXPECT_EQ(obfuscate(once, key), font.bytes);
  }
}

}  // namespace
}  // namespace vorlan_formats::docx
