/*
 * Finds which rows of a long list meet a visible span and builds elements for those alone, with
 * blank space in place of the rest. The window comes from a walk over row heights or a binary
 * search over precomputed tops; both feed the same builder.
 */
#include <toolkit/virtual_list.hpp>

#include <algorithm>

namespace toolkit {

RowWindow rows_within(std::span<const float> pitches, float from, float to) {
  RowWindow w;
  float top = 0;
  std::size_t i = 0;
  // Both edges are inclusive: with pitches 10, 10, 10, from 15 and to 20, row 0 is skipped, and
  // row 2, starting exactly at 20, is kept.
  for (; i < pitches.size() && top + pitches[i] < from; ++i) top += pitches[i];
  w.first = i;
  w.before = top;
  for (; i < pitches.size() && top <= to; ++i) top += pitches[i];
  w.end = i;
  for (; i < pitches.size(); ++i) w.after += pitches[i];
  return w;
}

RowWindow rows_within_tops(std::span<const double> tops, float from, float to) {
  if (tops.empty()) return {};
  // `tops` must ascend and holds one entry more than there are rows, the last being the total
  // height.
  const std::size_t n = tops.size() - 1;
  const auto bottoms = tops.subspan(1);
  RowWindow w;
  // The first row whose bottom reaches `from`, then the first from there whose top is past `to`.
  w.first = std::size_t(std::ranges::partition_point(bottoms, [&](double b) { return b < from; }) -
                        bottoms.begin());
  const auto rest = tops.subspan(w.first, n - w.first);
  w.end =
      w.first + std::size_t(std::ranges::partition_point(rest, [&](double t) { return t <= to; }) -
                            rest.begin());
  // When `from` lies past the last bottom, `first` and `end` are both n, still a valid index.
  w.before = float(tops[w.first]);
  w.after = float(tops[n] - tops[w.end]);
  return w;
}

std::vector<Element> virtual_rows(
    std::span<const float> pitches, float offset, float visible, float margin,
    const std::function<void(std::size_t, std::vector<Element>&)>& build) {
  return virtual_rows(rows_within(pitches, offset - margin, offset + visible + margin), build);
}

std::vector<Element> virtual_rows(
    const RowWindow& w, const std::function<void(std::size_t, std::vector<Element>&)>& build) {
  std::vector<Element> out;
  // A row is seldom more than two children: the list is made once at its length.
  out.reserve(2 * (w.end - std::min(w.first, w.end)) + 2);
  // The spacers keep the total height, so the built rows stay at their true offsets.
  if (w.before > 0) out.push_back(space(Shrink, Fixed(w.before)));
  for (std::size_t i = w.first; i < w.end; ++i) build(i, out);
  if (w.after > 0) out.push_back(space(Shrink, Fixed(w.after)));
  return out;
}

}  // namespace toolkit
