#include <toolkit/virtual_list.hpp>

namespace toolkit {

RowWindow rows_within(std::span<const float> pitches, float from, float to) {
  RowWindow w;
  float top = 0;
  std::size_t i = 0;
  for (; i < pitches.size() && top + pitches[i] < from; ++i) top += pitches[i];
  w.first = i;
  w.before = top;
  for (; i < pitches.size() && top <= to; ++i) top += pitches[i];
  w.end = i;
  for (; i < pitches.size(); ++i) w.after += pitches[i];
  return w;
}

std::vector<Element> virtual_rows(
    std::span<const float> pitches, float offset, float visible, float margin,
    const std::function<void(std::size_t, std::vector<Element>&)>& build) {
  const RowWindow w = rows_within(pitches, offset - margin, offset + visible + margin);
  std::vector<Element> out;
  if (w.before > 0) out.push_back(space(Shrink, Fixed(w.before)));
  for (std::size_t i = w.first; i < w.end; ++i) build(i, out);
  if (w.after > 0) out.push_back(space(Shrink, Fixed(w.after)));
  return out;
}

}  // namespace toolkit
