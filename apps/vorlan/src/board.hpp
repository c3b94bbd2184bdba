#pragma once
// The index-card board: which board shows and the geometry its drag handler reads.
#include <cstddef>
#include <cstdint>

namespace vorlan::board {

// Where the board's cards lie, in the board's own logical pixels.
struct Grid {
  float left = 0;
  float top = 0;
  float card_width = 0;
  float card_height = 0;
  float gap = 0;
  std::size_t columns = 1;
  friend bool operator==(const Grid&, const Grid&) = default;
};

}  // namespace vorlan::board
