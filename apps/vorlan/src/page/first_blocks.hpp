#pragma once
// The opening of a script, laid out before the rest.
#include <cstddef>

#include <vorlan_core/script.hpp>

namespace vorlan::pages {

// The script's first `end` blocks, with all else of the script that the layout reads (title
// page, settings, profiles and vocabulary), so that they lay out as in the whole script.
vorlan_core::script::Script first_blocks(const vorlan_core::script::Script& script,
                                         std::size_t end);

}  // namespace vorlan::pages
