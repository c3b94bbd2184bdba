/*
 * Turns the bar's settings into the forms the search and the change check take, and picks the
 * episode to step into.
 */
#include "find/find.hpp"

#include <algorithm>

namespace vorlan::find {

vorlan_editor::find::FindOptions options_of(const FindBar& bar) {
  return {bar.whole_words, bar.match_case,
          vorlan_editor::find::scope_from_code(bar.scope).value_or(
              vorlan_editor::find::FindScope::All)};
}

std::array<std::uint8_t, 3> option_bytes(const FindBar& bar) {
  return {std::uint8_t(bar.whole_words), std::uint8_t(bar.match_case), bar.scope};
}

std::optional<std::size_t> crossing_target(
    std::size_t count, std::size_t open,
    const std::vector<std::pair<std::size_t, std::size_t>>& elsewhere, bool forward) {
  // Stops before j reaches count, so the open episode is never chosen: count 4, open 3, forward
  // tries 0, 1, 2.
  for (std::size_t j = 1; j < count; ++j) {
    const std::size_t candidate = forward ? (open + j) % count : (open + count - j) % count;
    if (std::ranges::any_of(elsewhere, [&](const auto& e) { return e.first == candidate; }))
      return candidate;
  }
  return std::nullopt;
}

}  // namespace vorlan::find
