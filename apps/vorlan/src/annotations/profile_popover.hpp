#pragma once
// The character profile popover's pieces.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace vorlan::view {

// The character list's other names to offer for linking to the profile: those of the other
// script class first (Urdu spellings in an English-named profile and the other way round), at
// most six, each class in the list's order.
std::vector<std::string> other_character_names(const App& app, std::string_view profile);
// Words over every speech line of the character except parentheticals.
std::uint64_t speech_words(const App& app, std::string_view profile);

}  // namespace vorlan::view
