#pragma once
// The comments popover's state while it is open.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace vorlan::comments {

struct Panel {
  std::size_t block = 0;                                       // the line the comments belong to
  std::optional<std::pair<std::size_t, std::size_t>> editing;  // (block, comment index)
  std::optional<std::string> quote;
  bool show_resolved = false;
};

}  // namespace vorlan::comments
