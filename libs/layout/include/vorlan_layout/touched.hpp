#pragma once
// Which blocks of a script may differ from those of the script a layout was
// last made from: everything but an unchanged run at the start and one at
// the end. Part of the typeset module; an editor keeps one across its edits
// and hands it to Typesetter::retypeset, which then compares no block in
// those runs.
#include <algorithm>
#include <cstddef>
#include <limits>

namespace vorlan_layout::typeset {

struct Touched {
  static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  // The first `before` blocks and the last `after` blocks are as they were
  // (either may be past the number of blocks). The default promises nothing.
  std::size_t before = 0;
  std::size_t after = 0;

  // Nothing changed yet.
  static constexpr Touched none() { return Touched{kAll, kAll}; }
  // After blocks [start, end) of `size` blocks are replaced by others.
  constexpr void splice(std::size_t start, std::size_t end, std::size_t size) {
    before = std::min(before, start);
    after = std::min(after, size - std::min(end, size));
  }
  friend bool operator==(const Touched&, const Touched&) = default;
};

}  // namespace vorlan_layout::typeset
