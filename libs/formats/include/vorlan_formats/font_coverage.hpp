#pragma once
// The characters a font file has glyphs for, read from its character map, so
// that a writer can tell which of two files of one design sets a character.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vorlan_formats::fonts {

// Sorted, disjoint, inclusive ranges of code points.
struct Coverage {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool covers(char32_t c) const;
  friend bool operator==(const Coverage&, const Coverage&) = default;
};

// From the Unicode subtables of the file's cmap table (format 12, else
// format 4). A file that is no font, or is damaged, covers nothing.
Coverage coverage(std::span<const std::uint8_t> font);

}  // namespace vorlan_formats::fonts
