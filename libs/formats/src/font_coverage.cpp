/*
 * Works out which characters a font can show by reading its "cmap" table, and answers lookups
 * against the result. The path runs from the table directory to the best Unicode subtable, then to
 * the parser for that subtable's format, whose ranges are sorted and joined before they are
 * returned. Every read goes through a bounds-checked reader, so a truncated font ends in an empty
 * result rather than a read past the data. Lookups rely on the sorted, disjoint ranges that the
 * joining step leaves.
 */
#include <vorlan_formats/font_coverage.hpp>

#include <algorithm>
#include <optional>

namespace vorlan_formats::fonts {
namespace {

// Big-endian reads that fail past the end instead of reading beyond it.
struct Reader {
  std::span<const std::uint8_t> bytes;

  std::optional<std::uint32_t> u16(std::size_t at) const {
    // The first test must come first: the subtraction is unsigned and would wrap if `at` lay past
    // the end.
    if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
    return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    const auto high = u16(at), low = u16(at + 2);
    if (!high || !low) return std::nullopt;
    return *high << 16 | *low;
  }
};

using Ranges = std::vector<std::pair<char32_t, char32_t>>;

Coverage merged(Ranges found) {
  std::sort(found.begin(), found.end());
  Coverage out;
  for (const auto& [first, last] : found) {
    // The + 1 joins neighbours as well as overlaps: 0x41-0x41 and 0x42-0x42 become 0x41-0x42.
    if (!out.ranges.empty() && out.ranges.back().second + 1 >= first) {
      // A range may lie wholly inside the one before it, so the larger end is kept.
      out.ranges.back().second = std::max(out.ranges.back().second, last);
    } else {
      out.ranges.emplace_back(first, last);
    }
  }
  return out;
}

std::optional<Coverage> format_12(const Reader& r, std::size_t at) {
  const auto groups = r.u32(at + 12);
  // A group takes 12 bytes, so a count the whole font could not hold is refused before the loop
  // starts.
  if (!groups || *groups > r.bytes.size() / 12) return std::nullopt;
  Ranges found;
  for (std::uint32_t g = 0; g < *groups; ++g) {
    const std::size_t rec = at + 16 + static_cast<std::size_t>(g) * 12;
    const auto first = r.u32(rec), last = r.u32(rec + 4);
    if (!first || !last) return std::nullopt;
    // A reversed or out-of-range group is dropped alone; the rest still count.
    if (*first > *last || *last > 0x10FFFF) continue;
    found.emplace_back(*first, *last);
  }
  return merged(std::move(found));
}

std::optional<Coverage> format_4(const Reader& r, std::size_t at) {
  const auto seg_x2 = r.u16(at + 6);
  if (!seg_x2) return std::nullopt;
  const std::size_t segments = *seg_x2 / 2;
  const std::size_t ends = at + 14;
  // The extra 2 steps over a padding word between the end codes and the start codes.
  const std::size_t starts = ends + 2 * segments + 2;
  const std::size_t deltas = starts + 2 * segments;
  const std::size_t offsets = deltas + 2 * segments;
  Ranges found;
  // Segments of a sound table cover the basic plane at most once; a damaged
  // one that repeats them is read no further than that.
  std::size_t budget = 0x10000;
  for (std::size_t i = 0; i < segments; ++i) {
    const auto end = r.u16(ends + 2 * i), start = r.u16(starts + 2 * i);
    const auto delta = r.u16(deltas + 2 * i), offset = r.u16(offsets + 2 * i);
    if (!end || !start || !delta || !offset) return std::nullopt;
    for (std::uint32_t c = *start; c <= *end && c != 0xFFFF && budget > 0; ++c, --budget) {
      std::uint32_t glyph = 0;
      if (*offset == 0) {
        // The delta works modulo 65536, so it can lower a code: 0x41 + 0xFFE0 = 0x10021, which is
        // kept as glyph 0x21.
        glyph = (c + *delta) & 0xFFFF;
      } else {
        // The offset counts from its own word, not from the table start: with i = 1, an offset of
        // 4 and the third code of the segment, the read is at offsets + 2 + 4 + 4.
        const auto index = r.u16(offsets + 2 * i + *offset + 2 * (c - *start));
        // Ends this segment only; the codes already found stay.
        if (!index) break;
        glyph = *index == 0 ? 0 : (*index + *delta) & 0xFFFF;
      }
      if (glyph != 0) found.emplace_back(c, c);
    }
  }
  return merged(std::move(found));
}

}  // namespace

bool Coverage::covers(char32_t c) const {
  // Finds the first range starting after `c`, so only the one before it can hold `c`. With
  // 0x20-0x7E and 0xA0-0xFF, 0x80 lands on the second, and the first ends too early.
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                   [](char32_t v, const auto& range) { return v < range.first; });
  return it != ranges.begin() && c <= std::prev(it)->second;
}

Coverage coverage(std::span<const std::uint8_t> font) {
  const Reader r{font};
  const auto tables = r.u16(4);
  if (!tables) return {};
  std::optional<std::size_t> cmap;
  for (std::uint32_t t = 0; t < *tables; ++t) {
    const std::size_t rec = 12 + static_cast<std::size_t>(t) * 16;
    if (rec + 16 > font.size()) return {};
    if (std::equal(font.begin() + static_cast<std::ptrdiff_t>(rec),
                   font.begin() + static_cast<std::ptrdiff_t>(rec + 4), "cmap")) {
      if (const auto offset = r.u32(rec + 8)) cmap = *offset;
    }
  }
  if (!cmap) return {};
  const auto subtables = r.u16(*cmap + 2);
  if (!subtables) return {};
  // The best Unicode subtable: full repertoire first, then the basic plane.
  std::optional<std::size_t> best;
  int rank = 0;
  for (std::uint32_t s = 0; s < *subtables; ++s) {
    const std::size_t rec = *cmap + 4 + static_cast<std::size_t>(s) * 8;
    const auto platform = r.u16(rec), encoding = r.u16(rec + 2), offset = r.u32(rec + 4);
    if (!platform || !encoding || !offset) return {};
    const auto format = r.u16(*cmap + *offset);
    // An unreadable subtable is passed over, while a cut-off record above gives up altogether.
    if (!format) continue;
    const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
    const int here = !unicode ? 0 : *format == 12 ? 2 : *format == 4 ? 1 : 0;
    // Strictly greater, so the first of equally ranked subtables wins, and rank 0 is never chosen.
    if (here > rank) {
      rank = here;
      best = *cmap + *offset;
    }
  }
  if (!best) return {};
  const auto result = rank == 2 ? format_12(r, *best) : format_4(r, *best);
  return result.value_or(Coverage{});
}

}  // namespace vorlan_formats::fonts
