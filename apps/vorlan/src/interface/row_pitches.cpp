/*
 * Keeps the pitch of each row of a long list, measured or estimated, and works out from them which
 * rows a view has to build. `follow` comes first, since it sizes the two vectors that the others
 * index. `rows_in_view` then measures what is in sight and records its top, from which
 * `measure_more` later works outwards. All of them share one `RowPitches`, whose `left` counts the
 * false entries of `measured`.
 */
#include "interface/row_pitches.hpp"

#include <algorithm>
#include <numeric>

namespace vorlan::ui {
namespace {

// A list first shown stands at the mean of this many of its first rows.
constexpr std::size_t kSampled = 8;

// The row must still be unmeasured: `left` is unsigned and goes down by one on each call, so a row
// measured twice would make it miscount or wrap.
void measure_row(RowPitches& rows, std::size_t i, const MeasureRow& measure) {
  rows.pitches[i] = measure(i);
  rows.measured[i] = true;
  --rows.left;
}

// The first row whose bottom is below `y`: those before it are wholly above.
std::size_t first_below(const RowPitches& rows, float y) {
  // With pitches 20, 30, 40 and `y` 50 the bottoms are 20, 50, 90 and the result is row 2, as a
  // bottom equal to `y` counts as above. When no row reaches below `y` the result is the row
  // count.
  float bottom = 0;
  std::size_t i = 0;
  for (; i < rows.pitches.size(); ++i) {
    bottom += rows.pitches[i];
    if (bottom > y) break;
  }
  return i;
}

}  // namespace

void follow(RowPitches& rows, std::uint64_t stamp, std::size_t n, float width,
            const MeasureRow& measure) {
  if (rows.stamp == stamp && rows.width == width && rows.pitches.size() == n) return;
  const std::size_t kept = std::min(rows.pitches.size(), n);
  rows.stamp = stamp;
  rows.width = width;
  rows.measured.assign(n, false);
  rows.left = n;
  const auto mean = [&](std::size_t count) {
    return count == 0 ? 0.0f
                      : std::accumulate(rows.pitches.begin(),
                                        rows.pitches.begin() + std::ptrdiff_t(count), 0.0f) /
                            float(count);
  };
  // Nothing is measured here: rows of 20, 30, 40 grown to five rows give the two new ones 30 each.
  if (kept > 0) {
    rows.pitches.resize(n, mean(kept));
    return;
  }
  const std::size_t sampled = std::min(n, kSampled);
  rows.pitches.assign(n, 0);
  for (std::size_t i = 0; i < sampled; ++i) measure_row(rows, i, measure);
  std::fill(rows.pitches.begin() + std::ptrdiff_t(sampled), rows.pitches.end(), mean(sampled));
}

bool pending(const RowPitches& rows, std::uint64_t stamp, float width) {
  return rows.stamp != stamp || rows.width != width || rows.left > 0;
}

toolkit::RowWindow rows_in_view(RowPitches& rows, float from, float top, float to,
                                const MeasureRow& measure) {
  rows.top = top;
  // Measuring a row moves those below it, which may bring others into sight or send them out.
  for (;;) {
    // Ends because each further pass has measured at least one row.
    const toolkit::RowWindow seen = toolkit::rows_within(rows.pitches, top, to);
    bool measured = false;
    for (std::size_t i = seen.first; i < seen.end; ++i)
      if (!rows.measured[i]) {
        measure_row(rows, i, measure);
        measured = true;
      }
    if (!measured) break;
  }
  toolkit::RowWindow w = toolkit::rows_within(rows.pitches, from, to);
  const std::size_t sight = std::max(w.first, std::min(first_below(rows, top), w.end));
  // Walks back from the top in sight to the nearest unmeasured row, so that the rows built are
  // contiguous. With a window from row 2, sight at 6 and only row 4 unmeasured, row 5 is the first
  // built and rows 2 to 4 go into `before`.
  std::size_t first = sight;
  while (first > w.first && rows.measured[first - 1]) --first;
  for (std::size_t i = w.first; i < first; ++i) w.before += rows.pitches[i];
  w.first = first;
  return w;
}

float measure_more(RowPitches& rows, std::chrono::steady_clock::time_point until,
                   const MeasureRow& measure) {
  const std::size_t sight = first_below(rows, rows.top);
  float shift = 0;
  bool first = true;
  const auto more = [&] { return first || std::chrono::steady_clock::now() < until; };
  for (std::size_t i = sight; i < rows.pitches.size() && rows.left > 0 && more(); ++i) {
    if (rows.measured[i]) continue;
    measure_row(rows, i, measure);
    first = false;
  }
  for (std::size_t i = sight; i > 0 && rows.left > 0 && more(); --i) {
    if (rows.measured[i - 1]) continue;
    const float before = rows.pitches[i - 1];
    measure_row(rows, i - 1, measure);
    shift += rows.pitches[i - 1] - before;
    first = false;
  }
  // Moving the top by the same amount keeps the next call starting from the same row.
  rows.top += shift;
  return shift;
}

float extent(const RowPitches& rows) {
  return std::accumulate(rows.pitches.begin(), rows.pitches.end(), 0.0f);
}

}  // namespace vorlan::ui
