#pragma once
// The Google AI group of the keys popover: the key entry row while no key is stored, otherwise
// the model setting with its status, "Remove key" and the service's description.
#include <string_view>

#include <toolkit/element.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::ai::view {

toolkit::Element key_group(const App& app);
// The description of the service: where the key is kept, in the keychain or (when none took it)
// in memory for this run.
std::string_view about_text(const App& app, bool urdu);
// The description of the service, with the "Get a key" link when `link` is set.
toolkit::Element gemini_about(const App& app, bool urdu, bool link);

}  // namespace vorlan::ai::view
