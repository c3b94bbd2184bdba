// A long list's rows measured as they come into sight, estimated until then, and measured by
// slices that say how far the rows above the view moved.
#include "interface/row_pitches.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

namespace vorlan::ui {
namespace {

// Rows of known heights that count how often each was measured.
struct Fixture {
  std::vector<float> heights;
  std::vector<int> measured = std::vector<int>(heights.size(), 0);
  MeasureRow measure() {
    return [this](std::size_t i) {
      ++measured[i];
      return heights[i];
    };
  }
  int total() const { return std::accumulate(measured.begin(), measured.end(), 0); }
  // The top of row i with every row at its true height.
  float top(std::size_t i) const {
    return std::accumulate(heights.begin(), heights.begin() + std::ptrdiff_t(i), 0.0f);
  }
};

// 1,000 rows of 20 px, every tenth 50.
std::vector<float> rows_of_two_heights(std::size_t n = 1000) {
  std::vector<float> h(n, 20);
  for (std::size_t i = 0; i < n; i += 10) h[i] = 50;
  return h;
}

const auto kLongAgo = std::chrono::steady_clock::time_point{};
const auto kNever = std::chrono::steady_clock::time_point::max();

TEST(RowPitches, AListFirstShownMeasuresOnlyTheRowsInSight) {
  Fixture f{rows_of_two_heights()};
  RowPitches rows;
  follow(rows, 7, 1000, 800, f.measure());
  const auto w = rows_in_view(rows, -240, 0, 700 + 240, f.measure());
  // Up to 940 px of rows: some 40 rows, where all 1,000 make 23,000 px.
  EXPECT_LT(f.total(), 60);
  EXPECT_EQ(w.first, 0u);
  EXPECT_EQ(w.before, 0);
  for (std::size_t i = 0; i < w.end; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.measured[i], 1) << "each row in sight measured once";
    EXPECT_EQ(rows.pitches[i], f.heights[i]);
  }
  // The rest stand at the mean of the first rows: the extent is near the whole one.
  EXPECT_NEAR(extent(rows), f.top(1000), 0.25f * f.top(1000));
  EXPECT_TRUE(pending(rows, 7, 800));
  // Slices measure the rest, each row once, to the whole extent.
  while (rows.left > 0) measure_more(rows, kNever, f.measure());
  EXPECT_EQ(f.total(), 1000);
  EXPECT_EQ(extent(rows), f.top(1000));
  EXPECT_FALSE(pending(rows, 7, 800));
  EXPECT_TRUE(pending(rows, 7, 799));
  EXPECT_TRUE(pending(rows, 8, 800));
}

// A slice measures a row at least, however short its time; rows below the view first.
TEST(RowPitches, ASliceMeasuresBelowTheViewFirstAndOneRowAtLeast) {
  Fixture f{rows_of_two_heights(100)};
  RowPitches rows;
  follow(rows, 1, 100, 800, f.measure());
  (void)rows_in_view(rows, 600, 800, 900, f.measure());
  const int before = f.total();
  const std::size_t left = rows.left;
  EXPECT_EQ(measure_more(rows, kLongAgo, f.measure()), 0) << "a row below moves nothing shown";
  EXPECT_EQ(f.total(), before + 1);
  EXPECT_EQ(rows.left, left - 1);
}

// A new width: every row is measured again, but only those in sight at once; the others keep
// their height until a slice measures them, and the rows above the view move it by as much as
// they grew, so that the row at its top stays where it was on the screen.
TEST(RowPitches, RowsAboveTheViewMoveItByWhatTheyGrew) {
  Fixture f{rows_of_two_heights()};
  RowPitches rows;
  follow(rows, 1, 1000, 800, f.measure());
  while (rows.left > 0) measure_more(rows, kNever, f.measure());
  // Row 500 at the view's top, 5 px into it.
  const float view_top = f.top(500) + 5;
  (void)rows_in_view(rows, view_top - 240, view_top, view_top + 700, f.measure());
  // Narrower: every fifth row wraps to a line more.
  for (std::size_t i = 0; i < f.heights.size(); i += 5) f.heights[i] += 18;
  std::ranges::fill(f.measured, 0);
  follow(rows, 1, 1000, 600, f.measure());
  EXPECT_EQ(f.total(), 0) << "nothing measured until the view is built";
  const auto w = rows_in_view(rows, view_top - 240, view_top, view_top + 700, f.measure());
  EXPECT_LT(f.total(), 50);
  // Rows above the view not yet measured stand as space: the first built is the one at its top.
  EXPECT_EQ(w.first, 500u);
  EXPECT_EQ(w.before, f.top(500) - 500 / 5 * 18);
  float top = view_top, shifted = 0;
  while (rows.left > 0) {
    shifted += measure_more(rows, kNever, f.measure());
    EXPECT_EQ(rows.top, top + shifted);
  }
  EXPECT_EQ(shifted, 100 * 18.0f) << "the hundred rows above grew";
  EXPECT_EQ(rows.top - f.top(500), 5) << "the view's top row keeps its place in the view";
  EXPECT_EQ(extent(rows), f.top(1000));
  EXPECT_EQ(f.total(), 1000);
}

// What the rows show changes: rows that stay keep their height as an estimate, new rows take
// the mean; a list that loses its rows keeps none.
TEST(RowPitches, ACountThatChangesKeepsWhatItCan) {
  Fixture f{std::vector<float>(10, 30)};
  RowPitches rows;
  follow(rows, 1, 10, 800, f.measure());
  f.heights.assign(14, 30);
  f.measured.assign(14, 0);
  follow(rows, 2, 14, 800, f.measure());
  EXPECT_EQ(f.total(), 0);
  EXPECT_EQ(extent(rows), 14 * 30.0f);
  EXPECT_EQ(rows.left, 14u);
  follow(rows, 3, 0, 800, {});
  EXPECT_EQ(extent(rows), 0);
  EXPECT_FALSE(pending(rows, 3, 800));
}

}  // namespace
}  // namespace vorlan::ui
