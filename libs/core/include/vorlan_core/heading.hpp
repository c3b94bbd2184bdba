#pragma once
// Scene headings: whether a paragraph is one, and its prefix, place and time
// of day, by bytes of UTF-8.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vorlan_core::lang {
struct Vocabulary;
}

namespace vorlan_core::heading {

struct Parts {
  std::string prefix;               // as typed; keeps the one "." that follows the match
  std::string location;             // as typed; may be empty
  std::optional<std::string> time;  // absent without a separator or with nothing after it
  friend bool operator==(const Parts&, const Parts&) = default;
};
std::ostream& operator<<(std::ostream& out, const Parts& parts);

// Space, "-", ".", en dash and the Arabic full stop: what may follow a prefix.
bool is_word_end(char32_t c);

// The byte length of the heading prefix at the very start of `text` (no
// trimming). Built-in prefixes win; the writer's own words in `words` are tried
// only when none matches, and then the longest of them. Allocates only on the
// own-word path.
std::optional<std::size_t> prefix_len(std::string_view text, const lang::Vocabulary* words);

// Whether `text` begins with `word` (compared in full upper case) followed by a
// word end.
bool starts_with_word(std::string_view text, std::string_view word);

// Built-in prefixes only, after leading white space.
bool is_scene_heading(std::string_view text);
bool is_scene_heading_in(std::string_view text, const lang::Vocabulary& words);

// The place up to the first time separator, in upper case; absent when the
// text is no heading or names no place.
std::optional<std::string> location_in(std::string_view text, const lang::Vocabulary& words);

// The three parts as typed, the time after the last separator; absent when the
// text is no heading.
std::optional<Parts> parts_in(std::string_view text, const lang::Vocabulary& words);
std::optional<Parts> parts(std::string_view text);

}  // namespace vorlan_core::heading
