#pragma once
// The plain-text rendering of a script: 60 fixed columns as on a typewritten
// page, screenplay layout by element kind and the Urdu TV-drama layout.
#include <vorlan_core/script.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_formats::text {

inline constexpr std::size_t kColumns = 60;

// Columns a text takes: characters, less the Arabic combining marks and the
// zero-width characters, which sit on the letter before them.
std::size_t width(std::string_view text);

// Greedy fill at Unicode white space; a word wider than `columns` stands alone.
// A text without words gives one empty line.
std::vector<std::string> wrap(std::string_view text, std::size_t columns);

// Appends each line of `text`, trimmed and wrapped, centred in 60 columns.
void centre(std::string& out, std::string_view text);

// UTF-8, always ending with a line feed.
std::string write(const vorlan_core::script::Script& script);

}  // namespace vorlan_formats::text
