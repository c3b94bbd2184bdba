#pragma once
// The assistant's group of the assistant and voice keys popover.
#include <toolkit/element.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::ai::view {

toolkit::Element key_group(const App& app);

}  // namespace vorlan::ai::view
