#pragma once
// The render state of one laid-out page: which of its eight horizontal bands need drawing again,
// and its last raster.
#include <array>
#include <optional>

#include <toolkit/picture.hpp>

namespace vorlan {

inline constexpr std::size_t kPageBands = 8;

struct PageSlot {
  std::array<bool, kPageBands> dirty{true, true, true, true, true, true, true, true};
  std::optional<toolkit::Picture> raster;  // none until the page is first rendered
};

}  // namespace vorlan
