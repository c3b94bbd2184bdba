/*
 * Pins how styled ranges of a text follow edits and turn into runs. Marks are half-open ranges
 * with a style; the tests pass them in as literals and compare whole result lists, so order and
 * merging count as much as coverage. Edits shift or cut marks, splitting and joining rebase them,
 * and runs and segments flatten overlapping marks into consecutive pieces.
 */
#include <vorlan_core/emphasis.hpp>

#include <gtest/gtest.h>

namespace vorlan_core::emphasis {
namespace {

Mark m(std::size_t s, std::size_t e, Emphasis x) {
  return {{s, e}, x};
}
constexpr Emphasis kBoldItalic{true, true, false};

TEST(Emphasis, AfterInsertAndDelete) {
  const Marks bold = {m(0, 5, kBold)};
  EXPECT_EQ(after_insert(bold, 5, 1), (Marks{m(0, 6, kBold)}));  // typing on at the end
  EXPECT_EQ(after_insert(bold, 0, 2), (Marks{m(2, 7, kBold)}));  // not at the start
  // An empty mark at the caret takes in what is typed there: 4..4 with 3 typed becomes 4..7.
  EXPECT_EQ(after_insert({m(4, 4, kItalic)}, 4, 3), (Marks{m(4, 7, kItalic)}));
  EXPECT_EQ(after_delete(bold, 3, 8), (Marks{m(0, 3, kBold)}));
  EXPECT_TRUE(after_delete(bold, 0, 5).empty());
  EXPECT_TRUE(after_delete({m(2, 2, kBold)}, 7, 8).empty());  // empties drop
  EXPECT_EQ(after_delete({m(6, 9, kUnderline)}, 1, 3), (Marks{m(4, 7, kUnderline)}));
}

TEST(Emphasis, Runs) {
  EXPECT_EQ(runs(10, {m(0, 4, kBold), m(2, 6, kItalic)}),
            (Marks{m(0, 2, kBold), m(2, 4, kBoldItalic), m(4, 6, kItalic), m(6, 10, {})}));
  // Touching runs of one style merge, so no boundary is left at 3.
  EXPECT_EQ(runs(10, {m(0, 3, kBold), m(3, 6, kBold)}), (Marks{m(0, 6, kBold), m(6, 10, {})}));
  EXPECT_EQ(runs(10, {m(8, 50, kBold)}), (Marks{m(0, 8, {}), m(8, 10, kBold)}));
  EXPECT_TRUE(runs(0, {}).empty());
  EXPECT_EQ(runs(3, {}), (Marks{m(0, 3, {})}));
  EXPECT_EQ(runs(4, {m(2, 2, kBold)}), (Marks{m(0, 4, {})}));  // an empty mark styles nothing
}

TEST(Emphasis, Set) {
  EXPECT_EQ(set({m(0, 3, kBold)}, 10, {2, 5}, kBold, true), (Marks{m(0, 5, kBold)}));
  EXPECT_EQ(set({m(0, 3, kBold)}, 10, {1, 2}, kBold, false),
            (Marks{m(0, 1, kBold), m(2, 3, kBold)}));
  // Marks come back with one style each, so the bold italic mark returns as two marks over 0..4.
  EXPECT_EQ(set({m(0, 4, kBoldItalic)}, 10, {6, 8}, kUnderline, true),
            (Marks{m(0, 4, kBold), m(0, 4, kItalic), m(6, 8, kUnderline)}));
  // An empty range changes no style but normalises.
  EXPECT_EQ(set({m(3, 9, kBold), m(0, 4, kBold), m(5, 5, kItalic)}, 6, {2, 2}, kBold, true),
            (Marks{m(0, 6, kBold)}));
}

TEST(Emphasis, SplitAndJoin) {
  const auto [left, right] = split({m(3, 8, kUnderline)}, 5);
  EXPECT_EQ(left, (Marks{m(3, 5, kUnderline)}));
  EXPECT_EQ(right, (Marks{m(0, 3, kUnderline)}));
  // Joining only shifts the right side by 5; the two halves are not merged back into 3..8.
  EXPECT_EQ(join(left, right, 5), (Marks{m(3, 5, kUnderline), m(5, 8, kUnderline)}));
  // The empty mark on the split point goes to neither side; the one at 7 becomes 2 on the right.
  const auto [l2, r2] = split({m(5, 5, kBold), m(2, 2, kBold), m(7, 7, kBold)}, 5);
  EXPECT_EQ(l2, (Marks{m(2, 2, kBold)}));
  EXPECT_EQ(r2, (Marks{m(2, 2, kBold)}));
}

TEST(Emphasis, Covers) {
  EXPECT_FALSE(covers({m(0, 10, kBold)}, 10, {2, 2}, kBold));
  // A range with no character inside the text counts as covered, while the empty range above does
  // not.
  EXPECT_TRUE(covers({}, 10, {12, 15}, kBold));
  EXPECT_FALSE(covers({m(0, 3, kBold)}, 10, {0, 4}, kBold));
  EXPECT_TRUE(covers({m(0, 3, kBold), m(3, 6, kBoldItalic)}, 10, {1, 5}, kBold));
  // The whole style is needed throughout: 1..3 is only bold.
  EXPECT_FALSE(covers({m(0, 3, kBold), m(3, 6, kBoldItalic)}, 10, {1, 5}, kBoldItalic));
}

TEST(Emphasis, SegmentsCutAtRangeEnds) {
  EXPECT_EQ(segments(6, {m(0, 6, kBold)}, {2, 4}),
            (Marks{m(0, 2, kBold), m(2, 4, kBold), m(4, 6, kBold)}));
  EXPECT_TRUE(segments(0, {m(0, 3, kBold)}, {0, 1}).empty());
}

}  // namespace
}  // namespace vorlan_core::emphasis
