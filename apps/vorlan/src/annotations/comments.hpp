#pragma once
// Comments on lines of the script: the comments panel's state and the handlers that open it,
// write, post, edit, resolve and delete comments, and jump to a comment's line. The comments
// themselves live in the blocks and change only through undoable editor operations.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <vorlan_core/script.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::comments {

struct Panel {
  std::optional<std::pair<std::size_t, std::size_t>> editing;  // (block, comment index)
  std::size_t line = 0;                                        // where a new comment goes
  std::optional<std::string> quote;
  bool show_resolved = false;
};

// The quote shortener: at most 80 characters, cut at the last space, with "…".
std::string clip(std::string_view text);

struct Located {
  std::size_t block = 0;
  std::size_t index = 0;
  const vorlan_core::script::Comment* comment = nullptr;
};
// Every comment of the script in block order, each block's in stored order.
std::vector<Located> collect_comments(const std::vector<vorlan_core::script::Block>& blocks);

}  // namespace vorlan::comments
