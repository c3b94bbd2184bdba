#pragma once
// Counting and cutting valid UTF-8 text by Unicode scalar values, for texts shortened to an
// estimated number of characters.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vorlan::text_cut {

inline std::size_t char_count(std::string_view text) {
  return std::size_t(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first n characters.
inline std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end)
    if ((text[end] & 0xC0) != 0x80 && seen++ == n) break;
  return text.substr(0, end);
}

// Cut back to before the last space, when there is one.
inline std::string_view before_last_space(std::string_view text) {
  const auto space = text.rfind(' ');
  return space == std::string_view::npos ? text : text.substr(0, space);
}

}  // namespace vorlan::text_cut
