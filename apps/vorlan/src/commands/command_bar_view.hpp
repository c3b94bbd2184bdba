#pragma once
// The command bar's row title.
#include <string_view>

#include <toolkit/element.hpp>

namespace vorlan::view {

// The title, set as a label in `colour`, with the characters the query matches in the accent
// text colour (joined letters stay joined across the change); a title the query does not match
// is the plain label.
toolkit::Element command_title(std::string_view title, std::string_view query,
                               toolkit::Color colour);

}  // namespace vorlan::view
