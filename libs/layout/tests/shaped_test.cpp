#include <vorlan_layout/shaped.hpp>

#include "page_fixture.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string_view>
#include <vector>

namespace vorlan_layout::typeset {
namespace {

bool same_bits(const Glyph& a, const Glyph& b) {
  return a.id == b.id && a.cluster == b.cluster &&
         std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.advance) == std::bit_cast<std::uint32_t>(b.advance);
}

struct Case {
  std::string_view what;
  std::vector<Glyph> glyphs;
  std::size_t bytes_a_glyph;  // once packed
};

constexpr float kAdvance = 7373.0f / 1024;  // a Courier letter at 12 pt, in Pango's units

const Case kCases[] = {
    {"none", {}, 0},
    {"plain Latin: the pen steps on, the clusters count up",
     {{36, 0, 9.5f, kAdvance, 3},
      {70, kAdvance, 9.5f, kAdvance, 4},
      {71, 2 * 7373.0f / 1024, 9.5f, kAdvance, 5}},
     2},
    {"the pen off its steps (a glyph left out)",
     {{36, 0, 9.5f, kAdvance, 3}, {70, 2 * kAdvance, 9.5f, kAdvance, 4}},
     6},
    {"a pen not on Pango's units", {{36, 0.3f, 9.5f, 4, 3}, {70, 4.3f, 9.5f, 4, 4}}, 6},
    {"advances that differ", {{36, 0, 9.5f, 7.2f, 3}, {70, 7.2f, 9.5f, 3.1f, 4}}, 10},
    {"right to left, clusters falling", {{9, 0, 2, 4, 40}, {8, 4, 2, 4, 37}, {7, 8, 2, 4, 3}}, 4},
    {"a mark raised", {{9, 0, 20, 4, 3}, {8, 4, 17.25f, 0, 3}}, 20},
    {"-0 and 0 are not the same y", {{9, 0, 0.0f, 4, 3}, {8, 4, -0.0f, 4, 4}}, 20},
    {"an id past 16 bits", {{70000, 0, 2, 4, 3}, {8, 4, 2, 4, 4}}, 20},
    {"clusters far apart", {{9, 0, 2, 4, 3}, {8, 4, 2, 4, 70000}}, 20},
    {"clusters near each other, far into the text",
     {{9, 0, 2, 4, 5000000}, {8, 4, 2, 4, 5065535}},
     4},
};

// Packed, every glyph reads back as it went in, to the bit, in the room its kind of run needs;
// a packed list changed again is unpacked and changed as a whole one is.
TEST(GlyphList, PacksWithoutChangingAGlyph) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    GlyphList list(c.glyphs);
    list.pack();
    ASSERT_EQ(list.size(), c.glyphs.size());
    EXPECT_EQ(list.empty(), c.glyphs.empty());
    std::size_t i = 0;
    for (const Glyph& g : list) EXPECT_TRUE(same_bits(g, c.glyphs[i++])) << "glyph " << i - 1;
    EXPECT_EQ(list.bytes(), c.bytes_a_glyph * c.glyphs.size());
    if (c.glyphs.empty()) continue;
    EXPECT_TRUE(same_bits(list.back(), c.glyphs.back()));

    list.shift_x(1.5f);
    list.push_back({5, 30, 2, 4, 6});
    ASSERT_EQ(list.size(), c.glyphs.size() + 1);
    for (std::size_t k = 0; k < c.glyphs.size(); ++k) {
      Glyph moved = c.glyphs[k];
      moved.x += 1.5f;
      EXPECT_TRUE(same_bits(list[k], moved));
    }
    EXPECT_TRUE(same_bits(list.back(), Glyph{5, 30, 2, 4, 6}));
  }
}

// A script's English lines come out of the typesetter in the least room: the packing's rules hold
// for what Pango gives, not only for made-up glyphs.
TEST(GlyphList, ALaidOutScriptsEnglishLinesKeepTwoBytesAGlyph) {
  const auto doc = testing::shared_typesetter().typeset(
      testing::script_of({testing::action(40), testing::cue("MARA"), testing::dialogue(30)}));
  std::size_t glyphs = 0, bytes = 0;
  for (std::size_t b = 0; b < 3; ++b)
    for (const auto& line : doc.shaped[b]->layout.lines)
      for (const auto& run : line.runs) {
        glyphs += run.glyphs.size();
        bytes += run.glyphs.bytes();
      }
  ASSERT_GT(glyphs, 200u);
  EXPECT_EQ(bytes, 2 * glyphs);
}

}  // namespace
}  // namespace vorlan_layout::typeset
