#pragma once
// The progress of a long file being read and laid out elsewhere (files/import.hpp), shown over
// the top of the pages until the script comes in.
#include <optional>

#include <toolkit/element.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::view {

// None while no import is under way for the open document.
std::optional<toolkit::Element> import_bar(const App& app);

}  // namespace vorlan::view
