#pragma once
// The layers of the page canvas that find, completion and the right-click menu draw: the find
// bar, the completion list under the caret and the menu beside the pointer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toolkit/element.hpp>

#include "app/app.hpp"
#include "interface/field/field.hpp"

#include "interface/field_align.hpp"

namespace vorlan::view {

// A right-to-left placeholder gets three thin spaces before it.
std::string placeholder_text(std::string_view text);
// The match count: "3 of 12", "12", "No matches" or nothing.
std::string match_count(const App& app);

std::optional<Element> find_bar(const App& app);
// The list and the left edge it takes in a canvas of width w.
std::optional<Element> completion_popover(const App& app);
float completion_left(bool rtl, float anchor_px, float w);
Element completion_panel(const std::vector<std::string>& suggestions, std::size_t selected,
                         bool rtl, float width);
std::optional<Element> context_menu_layer(const App& app);

}  // namespace vorlan::view
