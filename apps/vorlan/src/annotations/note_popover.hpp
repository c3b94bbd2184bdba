#pragma once
// The scene note popover's story-day block.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/app.hpp"

namespace vorlan::view {

// The story day a heading takes from the scenes before it; none off a heading.
std::optional<std::uint16_t> inherited_day(const vorlan_core::script::Script& script,
                                           std::size_t block);
// "Story day" with its controls and hint, for the heading at `block` (which must exist).
Element story_day_block(const App& app, std::size_t block);

}  // namespace vorlan::view
