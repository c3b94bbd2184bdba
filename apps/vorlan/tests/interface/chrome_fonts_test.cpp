/*
 * Checks that rewriting a font's vertical metrics derives them from the units per em, and that
 * damaged font data is handled without harm to the rest. The tests build a small font in memory,
 * pass it to the rewrite and read the big-endian fields back at fixed offsets. A separate test
 * covers the starting window size and settings.
 */
#include "interface/theme/chrome_fonts.hpp"

#include <gtest/gtest.h>

#include "app/start_window.hpp"

namespace vorlan {
namespace {

// A minimal OpenType header with head, hhea and OS/2 records pointing at zeroed tables.
std::vector<std::uint8_t> font(std::uint16_t units_per_em) {
  // The header and three records take 60 bytes, so the tables start at 60, 114 and 150 and the
  // data ends at 228.
  std::vector<std::uint8_t> d(12 + 3 * 16 + 54 + 36 + 78, 0);
  d[5] = 3;  // three tables
  const auto record = [&](int i, const char* tag, std::uint32_t offset) {
    std::copy(tag, tag + 4, d.begin() + 12 + 16 * i);
    for (int b = 0; b < 4; ++b) d[12 + 16 * i + 8 + b] = std::uint8_t(offset >> (24 - 8 * b));
  };
  record(0, "head", 60);
  record(1, "hhea", 114);
  record(2, "OS/2", 150);
  d[60 + 18] = std::uint8_t(units_per_em >> 8);
  d[60 + 19] = std::uint8_t(units_per_em);
  return d;
}

// The cast restores the sign: bytes FD DA read as -550.
std::int16_t at(const std::vector<std::uint8_t>& d, std::size_t offset) {
  return std::int16_t(d[offset] << 8 | d[offset + 1]);
}

TEST(ChromeFonts, RewritesTheVerticalMetricsFromTheUnitsPerEm) {
  struct Case {
    std::uint16_t units;
    std::int16_t ascent, descent;
  };
  // The ratios are 1.05 and 0.55: 2048 units give 2150.4 and 1126.4, which become 2150 and 1126.
  for (const auto& c : {Case{2048, 2150, 1126}, Case{1000, 1050, 550}}) {
    SCOPED_TRACE(c.units);
    auto d = font(c.units);
    rewrite_vertical_metrics(d);
    EXPECT_EQ(at(d, 114 + 4), c.ascent);
    EXPECT_EQ(at(d, 114 + 6), -c.descent);
    EXPECT_EQ(at(d, 150 + 68), c.ascent);
    EXPECT_EQ(at(d, 150 + 74), c.ascent);
    EXPECT_EQ(at(d, 150 + 70), -c.descent);
    // This descent is stored as a positive number, unlike the two above.
    EXPECT_EQ(at(d, 150 + 76), c.descent);
  }
}

TEST(ChromeFonts, LeavesAMalformedFontAsItIs) {
  auto missing_table = font(1000);
  missing_table[12 + 32] = 'X';  // no OS/2 record
  auto head_outside = font(1000);
  // Turns the offset 60 into 65340, in data of 228 bytes.
  head_outside[12 + 8 + 2] = 0xFF;  // head's offset far past the end
  auto cut_short = font(1000);
  cut_short.resize(150 + 72);  // OS/2 ends inside: the fields past the end are skipped
  for (auto* d : {&missing_table, &head_outside}) {
    const auto before = *d;
    rewrite_vertical_metrics(*d);
    EXPECT_EQ(*d, before);
  }
  rewrite_vertical_metrics(cut_short);
  EXPECT_EQ(at(cut_short, 150 + 68), 1050);
  EXPECT_EQ(at(cut_short, 150 + 70), -550);
  std::vector<std::uint8_t> tiny{0, 1, 0};
  rewrite_vertical_metrics(tiny);
  EXPECT_EQ(tiny.size(), 3u);
}

// Width and height are raised separately, so 1500 by 400 keeps its width.
TEST(WindowSettings, KeptSizesAreRaisedToTheMinimum) {
  EXPECT_EQ(window_size_from(std::nullopt), (toolkit::Size{1360, 880}));
  EXPECT_EQ(window_size_from(prefs::WindowSize{700, 400}), (toolkit::Size{880, 560}));
  EXPECT_EQ(window_size_from(prefs::WindowSize{1500, 400}), (toolkit::Size{1500, 560}));
  const auto settings = window_settings(std::nullopt, std::filesystem::path(VORLAN_FONTS_DIR));
  EXPECT_EQ(settings.id, "vorlan");
  EXPECT_EQ(settings.min_size, (toolkit::Size{880, 560}));
  ASSERT_TRUE(settings.icon);
  EXPECT_EQ(settings.icon->pixels->width, 64u);
  EXPECT_FALSE(settings.font_data.empty());
}

}  // namespace
}  // namespace vorlan
