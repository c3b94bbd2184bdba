#include <vorlan_layout/shaped.hpp>

#include "page_fixture.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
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

// A line of text [start, end) at `top`, one run of glyphs a byte each; `whole` keeps every glyph
// as it came, as a run with a raised mark does.
Line line_of(std::size_t start, std::size_t end, float top, bool whole = false) {
  Line line;
  line.range = {start, end};
  line.top = top;
  line.bottom = top + 12;
  line.baseline = top + 9;
  line.ink = std::uint32_t(start + 1);
  Run run;
  run.range = line.range;
  for (std::size_t i = start; i < end; ++i)
    run.glyphs.push_back({36, float(i - start) * kAdvance, whole && i == start ? 3 : line.baseline,
                          kAdvance, std::uint32_t(i)});
  run.glyphs.pack();
  line.runs.push_back(std::move(run));
  return line;
}

Lines made(std::size_t count) {
  Lines out;
  for (std::size_t k = 0; k < count; ++k)
    out.push_back(line_of(10 * k, 10 * k + 10, 12 * float(k), k % 3 == 0));
  return out;
}

void expect_moved(const Line& line, const Line& from, std::int64_t bytes, const std::string& what) {
  const Line want = moved_line(from, bytes);
  EXPECT_EQ(line.range, want.range) << what;
  EXPECT_EQ(line.top, from.top) << what;
  EXPECT_EQ(line.ink, from.ink) << what;
  ASSERT_EQ(line.runs.size(), 1u) << what;
  EXPECT_EQ(line.runs[0].range, want.runs[0].range) << what;
  EXPECT_TRUE(line.runs[0].glyphs == want.runs[0].glyphs) << what;
  for (std::size_t g = 0; g < from.runs[0].glyphs.size(); ++g) {
    const Glyph was = from.runs[0].glyphs[g], now = line.runs[0].glyphs[g];
    EXPECT_EQ(std::int64_t(now.cluster), std::int64_t(was.cluster) + bytes) << what;
    EXPECT_TRUE(same_bits({now.id, now.x, now.y, now.advance, was.cluster}, was)) << what;
  }
}

// Lines taken over from another list are shared, not copied: those kept in place are the very
// same lines, those moved on in the text read as copies moved on, made once, however many moves
// they went through; the list they came from never changes.
TEST(Lines, SharesWhatItTakesOver) {
  const Lines before = made(300);
  Lines now;
  now.append(before, 0, 100);
  now.push_back(line_of(1000, 1003, 1200));
  now.append(before, 101, 300, -7);
  ASSERT_EQ(now.size(), 300u);
  EXPECT_EQ(now.parts(), 3u);
  for (std::size_t k = 0; k < 100; ++k) EXPECT_EQ(&now[k], &before[k]) << k;
  for (std::size_t k = 101; k < 300; ++k) {
    const std::string what = "line " + std::to_string(k);
    expect_moved(now[k], before[k], -7, what);
    EXPECT_EQ(&now[k], &now[k]) << what;  // made once
    const LineBox box = now.box(k);
    EXPECT_EQ(box.range, now[k].range) << what;
    EXPECT_EQ(box.baseline, now[k].baseline) << what;
  }
  EXPECT_EQ(before[150].range, (vorlan_core::text::Range{1500, 1510}));
  // Taken over, in their places, they draw alike in either list; the new line does not.
  EXPECT_TRUE(now.drawn_alike(before, 0, 100));
  EXPECT_TRUE(now.drawn_alike(before, 101, 300));
  EXPECT_FALSE(now.drawn_alike(before, 99, 102));
  EXPECT_FALSE(now.drawn_alike(before, 290, 301)) << "past the end";
  // Where each line of a stretch was taken from: the same lines, wherever they stand in the list.
  struct Taken {
    std::size_t first, last, from;
    bool taken;
  };
  Lines grown;  // two lines more, after line 49
  grown.append(before, 0, 50);
  grown.push_back(line_of(2000, 2003, 2200));
  grown.push_back(line_of(2003, 2006, 2200));
  grown.append(now, 50, 300, 5);
  for (const auto& [first, last, from, taken] :
       {Taken{0, 100, 0, true}, Taken{101, 300, 101, true}, Taken{99, 102, 99, false},
        Taken{0, 100, 1, false}, Taken{290, 301, 290, false}}) {
    SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last) + " from " +
                 std::to_string(from));
    EXPECT_EQ(now.taken_from(before, first, last, from), taken);
  }
  EXPECT_TRUE(grown.taken_from(before, 52, 102, 50)) << "moved down two lines";
  EXPECT_TRUE(grown.taken_from(now, 103, 302, 101)) << "and on in the text";
  EXPECT_TRUE(grown.taken_from(before, 103, 302, 101)) << "from the list they first came from";
  EXPECT_FALSE(grown.taken_from(before, 52, 103, 50)) << "the line the list before made";
  EXPECT_FALSE(grown.taken_from(before, 52, 102, 52));
  EXPECT_FALSE(grown.taken_from(before, 49, 53, 49)) << "the new lines";

  // Moved again: the moves add up.
  Lines next;
  next.append(now, 0, 300, 4);
  for (const std::size_t k : {0u, 99u, 101u, 299u}) {
    const std::int64_t by = k < 100 ? 4 : -3;
    expect_moved(next[k], before[k], by, "again, line " + std::to_string(k));
  }
  EXPECT_EQ(next[100].range, (vorlan_core::text::Range{1004, 1007}));
}

// Lines changed in place are the list's own first: the list they were shared with keeps its own.
TEST(Lines, CopiesSharedLinesBeforeChangingThem) {
  const Lines before = made(5);
  Lines now = before;
  for (Line& line : now.own()) line.ink = 99;
  now.push_back(line_of(50, 60, 60));
  EXPECT_EQ(now.size(), 6u);
  EXPECT_EQ(now[0].ink, 99u);
  EXPECT_EQ(before.size(), 5u);
  EXPECT_EQ(before[0].ink, 1u);

  Lines grown;
  grown.append(before, 0, 5);
  grown.push_back(line_of(50, 60, 60));
  EXPECT_EQ(before.size(), 5u);
  EXPECT_EQ(grown.back().range, (vorlan_core::text::Range{50, 60}));
  EXPECT_EQ(Lines{}.own().size(), 0u);

  // Lines changed in place, or without ink numbers, are not known to draw alike.
  EXPECT_FALSE(now.drawn_alike(before, 0, 5));
  EXPECT_TRUE(grown.drawn_alike(before, 0, 5));
  Line plain = line_of(0, 10, 0);
  plain.ink = 0;
  const Lines unnumbered(std::vector<Line>{plain});
  Lines taken;
  taken.append(unnumbered, 0, 1);
  EXPECT_FALSE(taken.drawn_alike(unnumbered, 0, 1));
}

}  // namespace
}  // namespace vorlan_layout::typeset
