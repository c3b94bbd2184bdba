#pragma once
// Bold, italic and underline held as marks over byte ranges beside the plain
// text, and the functions that keep them right while the text changes.
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <ostream>
#include <utility>
#include <vector>

namespace vorlan_core::emphasis {

struct Emphasis {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  constexpr bool plain() const { return !bold && !italic && !underline; }
  friend bool operator==(const Emphasis&, const Emphasis&) = default;
};

inline constexpr Emphasis kBold{true, false, false};
inline constexpr Emphasis kItalic{false, true, false};
inline constexpr Emphasis kUnderline{false, false, true};

// Marks may overlap, touch or repeat; the styles at a position are the OR of
// every mark that covers it. An empty mark styles nothing.
struct Mark {
  text::Range range;
  Emphasis emphasis;
  friend bool operator==(const Mark&, const Mark&) = default;
};

using Marks = std::vector<Mark>;

std::ostream& operator<<(std::ostream& out, const Emphasis& emphasis);
std::ostream& operator<<(std::ostream& out, const Mark& mark);

// The marks after the bytes start..end were removed; marks left empty drop.
Marks after_delete(const Marks& marks, std::size_t start, std::size_t end);
// The marks after `len` bytes were inserted at `at`. A mark ending at `at`
// grows over the insertion; one starting at `at` moves past it.
Marks after_insert(const Marks& marks, std::size_t at, std::size_t len);
// Switches the styles chosen in `which` on or off over `range`; the result is
// normalised: one style per mark, no empties, no overlaps of a style, sorted.
Marks set(const Marks& marks, std::size_t n, text::Range range, Emphasis which, bool on);
// `a` followed by `b` shifted by `shift` bytes; nothing merged.
Marks join(const Marks& a, const Marks& b, std::size_t shift);
// The marks of the text before `at`, and of the text after it re-based to 0.
std::pair<Marks, Marks> split(const Marks& marks, std::size_t at);
// The text of length n cut into styled runs covering 0..n, neighbours merged.
Marks runs(std::size_t n, const Marks& marks);
// Every piece inside `range` carries every style of `wanted`.
bool covers(const Marks& marks, std::size_t n, text::Range range, Emphasis wanted);
// The pieces of the text, cut also at the range's ends, not merged.
Marks segments(std::size_t n, const Marks& marks, text::Range range);
// The styles at one byte position (of the piece starting there).
Emphasis at(const Marks& marks, std::size_t n, std::size_t position);

}  // namespace vorlan_core::emphasis
