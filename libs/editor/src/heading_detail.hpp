#pragma once
// The one question the editor asks of the heading grammar: does a paragraph
// typed or pasted as action read as a scene heading?
#include <vorlan_core/script.hpp>

#include <string_view>

namespace vorlan_editor::detail {

bool reads_as_heading(const vorlan_core::script::Script& script, std::string_view text);

}  // namespace vorlan_editor::detail
