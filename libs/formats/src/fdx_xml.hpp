#pragma once
// Name and attribute look-ups of the Final Draft reader: names are compared by
// local name, so a namespace prefix never hides an element.
#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlan_formats::fdx::detail {

std::string_view local_name(const char* name);
bool is_element(pugi::xml_node node, std::string_view name);
// The value of the first attribute with that local name, untrimmed.
std::optional<std::string_view> attribute(pugi::xml_node node, std::string_view name);
// A decimal 0–255 with an optional leading "+"; anything else is no number.
std::optional<std::uint8_t> level(std::string_view value);

// Calls `f` for every child element of `node` named `name`, in order.
template <class F>
void for_each_child(pugi::xml_node node, std::string_view name, F&& f) {
  for (pugi::xml_node kid = node.first_child(); kid; kid = kid.next_sibling()) {
    if (is_element(kid, name)) f(kid);
  }
}

}  // namespace vorlan_formats::fdx::detail
