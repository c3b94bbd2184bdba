#include <vorlan_formats/font_coverage.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vorlan_formats::fonts {
namespace {

using Bytes = std::vector<std::uint8_t>;

void u16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void u32(Bytes& out, std::uint32_t v) {
  u16(out, v >> 16);
  u16(out, v & 0xFFFF);
}

// A font file holding only a cmap table with one Windows Unicode subtable.
Bytes with_cmap(std::uint32_t encoding, const Bytes& subtable) {
  Bytes out;
  u32(out, 0x00010000);
  u16(out, 1);  // one table
  u16(out, 0), u16(out, 0), u16(out, 0);
  out.insert(out.end(), {'c', 'm', 'a', 'p'});
  u32(out, 0);
  u32(out, 28);  // the cmap table follows the directory
  u32(out, 12 + static_cast<std::uint32_t>(subtable.size()));
  u16(out, 0);
  u16(out, 1);
  u16(out, 3);
  u16(out, encoding);
  u32(out, 12);
  out.insert(out.end(), subtable.begin(), subtable.end());
  return out;
}

// Format 4: "A".."C" by delta, "x".."z" through the glyph array with "y"
// unmapped, and the closing segment.
Bytes format_4() {
  Bytes t;
  u16(t, 4), u16(t, 0), u16(t, 0);
  u16(t, 6);  // three segments
  u16(t, 0), u16(t, 0), u16(t, 0);
  u16(t, 'C'), u16(t, 'z'), u16(t, 0xFFFF);  // ends
  u16(t, 0);
  u16(t, 'A'), u16(t, 'x'), u16(t, 0xFFFF);  // starts
  u16(t, 10), u16(t, 0), u16(t, 1);          // deltas
  u16(t, 0), u16(t, 4), u16(t, 0);           // range offsets: the second points past the third
  u16(t, 7), u16(t, 0), u16(t, 9);           // glyphs of x, y, z
  return t;
}

Bytes format_12() {
  Bytes t;
  u16(t, 12), u16(t, 0);
  u32(t, 28), u32(t, 0);
  u32(t, 1);
  u32(t, 0x1F600), u32(t, 0x1F602), u32(t, 5);
  return t;
}

Bytes file(const std::string& name) {
  std::ifstream in(std::string(VORLAN_FONTS_DIR) + "/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FontCoverage, Subtables) {
  const Coverage four = coverage(with_cmap(1, format_4()));
  EXPECT_EQ(four.ranges,
            (std::vector<std::pair<char32_t, char32_t>>{{'A', 'C'}, {'x', 'x'}, {'z', 'z'}}));
  EXPECT_TRUE(four.covers('B'));
  EXPECT_FALSE(four.covers('y'));
  EXPECT_FALSE(four.covers('D'));
  const Coverage twelve = coverage(with_cmap(10, format_12()));
  EXPECT_TRUE(twelve.covers(0x1F601));
  EXPECT_FALSE(twelve.covers(0x1F603));
}

// The folder's Courier Prime files split the design: basic letters in one,
// extended letters in the other.
TEST(FontCoverage, TheFoldersLatinFiles) {
  const Coverage basic = coverage(file("CourierPrime-Regular.ttf"));
  const Coverage extended = coverage(file("CourierPrimeExt-Regular.ttf"));
  for (const char32_t c : {U'A', U'z', U'\u00e9', U'\u2014'})
    EXPECT_TRUE(basic.covers(c)) << static_cast<std::uint32_t>(c);
  for (const char32_t c : {U'\u0103', U'\u0218', U'\u0142'}) {
    EXPECT_FALSE(basic.covers(c)) << static_cast<std::uint32_t>(c);
    EXPECT_TRUE(extended.covers(c)) << static_cast<std::uint32_t>(c);
  }
}

// Damaged and foreign files cover nothing and never read past their end.
TEST(FontCoverage, DamagedFiles) {
  EXPECT_TRUE(coverage({}).ranges.empty());
  const Bytes real = file("CourierPrime-Regular.ttf");
  ASSERT_GT(real.size(), 1000u);
  for (std::size_t n = 0; n < 2000; n += 7) {
    (void)coverage(std::span(real).first(n));
  }
  std::mt19937 random(3);
  Bytes small = with_cmap(1, format_4());
  for (int round = 0; round < 2000; ++round) {
    Bytes damaged = small;
    for (int k = 0; k < 3; ++k)
      damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    (void)coverage(damaged);
  }
}

}  // namespace
}  // namespace vorlan_formats::fonts
