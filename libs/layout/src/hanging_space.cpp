#include "hanging_space.hpp"

namespace vorlan_layout::typeset::detail {

namespace {

// The end of the line that starts at `start`: the last break opportunity
// whose text, less the white space before it, fits; when not even one word
// fits, the last character break that fits with its hyphen (at least one
// character).
std::size_t line_end(std::span<const BreakChar> chars, std::size_t start, std::int64_t width) {
  const std::size_t n = chars.size();
  std::size_t best = start;
  std::int64_t used = 0, content = 0;
  for (std::size_t i = start; i < n; ++i) {
    used += chars[i].width;
    if (!chars[i].white) content = used;
    if (content > width) break;
    if (i + 1 == n || chars[i + 1].line_break) best = i + 1;
  }
  if (best > start) return best;

  best = start + 1;
  used = 0;
  for (std::size_t i = start; i < n; ++i) {
    used += chars[i].width;
    const std::size_t at = i + 1;
    if (at < n && !chars[at].char_break) continue;
    const std::int64_t extra = at < n && chars[at].inserts_hyphen ? chars[i].hyphen : 0;
    if (used + extra > width) break;
    best = at;
  }
  return best;
}

}  // namespace

std::vector<CharRange> hanging_spaces(std::span<const BreakChar> chars, std::int64_t width) {
  std::vector<CharRange> out;
  for (std::size_t start = 0; start < chars.size();) {
    const std::size_t end = line_end(chars, start, width);
    std::size_t white = end;
    while (white > start && chars[white - 1].white) --white;
    std::int64_t used = 0;
    for (std::size_t i = start; i < white; ++i) used += chars[i].width;
    std::size_t keep = white;
    while (keep < end && used + chars[keep].width <= width) used += chars[keep++].width;
    if (keep < end) out.push_back({keep, end});
    start = end;
  }
  return out;
}

}  // namespace vorlan_layout::typeset::detail
