#pragma once
// The alternates popover's pieces.
#include <cstddef>
#include <string>

#include "app/app.hpp"

namespace vorlan::view {

// The popover's head label: the speaker of a speech line, else the place of its scene.
std::string alternates_label(const vorlan_core::script::Script& script, std::size_t block);
float alternates_list_cap(float viewport_height);

}  // namespace vorlan::view
