#pragma once
// The heights of a long list's rows as far as they are known at the list's width. A row is
// measured when it first comes into sight; the others stand at an estimate (the height the row
// had before the width or the script changed, or the mean of the first rows for a list never
// measured) until slices of idle time measure them. The list's extent is the sum of them all, so
// the scroll bar is corrected as rows are measured. What shows never moves for it: rows above
// the part in sight are measured only by a slice, which says by how much they moved, for the
// view to be scrolled by as much; the row at the top of the view keeps its place.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <toolkit/virtual_list.hpp>

namespace vorlan::ui {

struct RowPitches {
  std::uint64_t stamp = 0;     // what the rows show, the width apart; 0 for a list never kept
  float width = 0;             // pixels, that the measured rows were measured at
  std::vector<float> pitches;  // each row's height with the gap below it, in pixels
  std::vector<bool> measured;  // at `width`, for `stamp`
  std::size_t left = 0;        // rows not yet measured
  float top = 0;               // the top of the part in sight, from the list's top, as last built
};

// The pitch of row i measured at the list's width.
using MeasureRow = std::function<float(std::size_t)>;

// Keeps `rows` for `n` rows that show `stamp` at `width`. When either differs from what they
// were kept for, every row is to be measured again and keeps its pitch as its estimate; rows
// beyond the old count, or all of a list first shown, stand at the mean of its first rows,
// measured now.
void follow(RowPitches& rows, std::uint64_t stamp, std::size_t n, float width,
            const MeasureRow& measure);

// Whether `rows` have a row to measure, or were kept for another stamp or width than these (or
// never kept).
bool pending(const RowPitches& rows, std::uint64_t stamp, float width);

// The rows to build for a view over [from, to] whose part in sight begins at `top` (from <= top,
// list coordinates): every row meeting [top, to] is measured first; above `top`, a row not yet
// measured stands as a space of its estimate, and only the rows below it are built.
toolkit::RowWindow rows_in_view(RowPitches& rows, float from, float top, float to,
                                const MeasureRow& measure);

// Measures rows not yet measured until `until` (one at least), those from the top of the part
// in sight downwards first, then those above it upwards. Returns by how much the rows wholly
// above that top grew, by which the view is to be scrolled for what shows to stay; `rows.top`
// follows.
float measure_more(RowPitches& rows, std::chrono::steady_clock::time_point until,
                   const MeasureRow& measure);

// The list's extent: every pitch, measured or estimated.
float extent(const RowPitches& rows);

}  // namespace vorlan::ui
