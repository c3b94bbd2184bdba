#pragma once
// A long list whose rows have known heights, of which only those in sight
// (and a margin around them) are built: the rows out of sight stand as
// empty space of their height, so that the list keeps the extent of all
// rows and a scrollable around it scrolls as though all were there.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include <toolkit/element.hpp>

namespace toolkit {

// The rows first..end of a list meet the window; `before` and `after` are
// the heights of the rows above and below them.
struct RowWindow {
  std::size_t first = 0;
  std::size_t end = 0;
  float before = 0;
  float after = 0;
  friend bool operator==(const RowWindow&, const RowWindow&) = default;
};

// Rows stacked without gaps, row i `pitches[i]` high from the top; a row
// meets the window [from, to] when it has a point in it, edges included.
RowWindow rows_within(std::span<const float> pitches, float from, float to);

// The same from the rows' tops, kept by a long list between frames: tops[i] is row i's top and
// the last entry the list's height, one entry more than there are rows.
RowWindow rows_within_tops(std::span<const double> tops, float from, float to);

// The children of a list column for the rows `w` names: a space for the rows above them, what
// `build` appends for each of them, and a space for the rows below.
std::vector<Element> virtual_rows(
    const RowWindow& w, const std::function<void(std::size_t, std::vector<Element>&)>& build);

// The children of a list column: a space for the rows above the window,
// what `build` appends for each row in it, and a space for the rows below.
// The window is the list's visible part, `offset` from its top and `visible`
// high, widened by `margin` on both sides.
std::vector<Element> virtual_rows(
    std::span<const float> pitches, float offset, float visible, float margin,
    const std::function<void(std::size_t, std::vector<Element>&)>& build);

}  // namespace toolkit
