#pragma once
// White space at the end of a line hangs past the line's width. Pango lets
// at most the last white character before a break go uncounted (none where
// the white space is an item of its own), so a line that fills its width and
// is followed by two spaces broke a word early. The breaking is therefore
// worked out here from Pango's own widths and break opportunities, greedily
// at the width with the white space at a line's end free; the white space
// that would pass the width is given no width, after which Pango breaks the
// same lines.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlan_layout::typeset::detail {

// One character of a paragraph as Pango measured it, in 1/1024 pt.
struct BreakChar {
  std::int64_t width = 0;
  std::int64_t hyphen = 0;      // a hyphen inserted after it
  bool white = false;           // white space
  bool line_break = false;      // a line may end before it
  bool char_break = false;      // a word that fits no line may be cut before it
  bool inserts_hyphen = false;  // a cut before it adds a hyphen
};

// Characters start..end (indices), white space that ends a line.
struct CharRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

// The white space of the paragraph `chars` (a text that breaks only by
// width) to set at zero width when it is broken at `width`.
std::vector<CharRange> hanging_spaces(std::span<const BreakChar> chars, std::int64_t width);

}  // namespace vorlan_layout::typeset::detail
