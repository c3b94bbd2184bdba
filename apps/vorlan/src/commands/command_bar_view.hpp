#pragma once
// The command bar's row title.
#include <string_view>

#include <toolkit/element.hpp>

namespace vorlan::view {

// The title with the characters the query matches in the accent text colour; a title in
// Arabic script, or one the query does not match, is a plain label in `colour`.
toolkit::Element command_title(std::string_view title, std::string_view query,
                               toolkit::Color colour);

}  // namespace vorlan::view
