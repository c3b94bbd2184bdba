#pragma once
// UTF-8 text helpers shared by the whole model: byte ranges, character
// boundaries, Unicode properties, trimming, case mapping and hashing.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_core::text {

// A byte range start..end of a UTF-8 text, end exclusive.
struct Range {
  std::size_t start = 0;
  std::size_t end = 0;
  constexpr bool empty() const { return start >= end; }
  constexpr std::size_t size() const { return end > start ? end - start : 0; }
  friend bool operator==(const Range&, const Range&) = default;
};
std::ostream& operator<<(std::ostream& out, const Range& range);

// Decodes the code point at `at` and advances `at` past it. Invalid bytes
// decode as U+FFFD one byte at a time, so every text can be walked.
char32_t next(std::string_view text, std::size_t& at);
// The code point that ends at `at`, moving `at` back to its first byte.
char32_t previous(std::string_view text, std::size_t& at);

bool is_boundary(std::string_view text, std::size_t at);
// The character boundary at or before `at`, with `at` clamped to the length.
std::size_t floor_boundary(std::string_view text, std::size_t at);
// The character boundary at or after `at`, with `at` clamped to the length.
std::size_t ceil_boundary(std::string_view text, std::size_t at);

void append_utf8(std::string& out, char32_t c);

// Unicode White_Space.
bool is_white_space(char32_t c);
bool is_alphabetic(char32_t c);
// General category N (Nd, Nl, No).
bool is_numeric(char32_t c);
// Unicode Uppercase: capitals of every cased script (A, É, Б).
bool is_uppercase(char32_t c);
// Unicode Lowercase, and the titlecase letters (Dž): small letters of every
// cased script. Letters of scripts without case are neither.
bool is_lowercase(char32_t c);
// Arabic script as the layout tests it: U+0600–U+06FF, U+0750–U+077F,
// U+08A0–U+08FF, U+FB50–U+FDFF, U+FE70–U+FEFF.
bool is_arabic_script(char32_t c);
bool has_arabic_script(std::string_view text);

// Removes White_Space from both ends (or one end); returns a view into `text`.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Full Unicode case mapping with the root locale.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// ASCII letters only; every other byte unchanged.
std::string ascii_lower(std::string_view text);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// The lines of a text split at U+000A, views into `text`; an empty text is one
// empty line and a trailing line break ends with an empty line.
std::vector<std::string_view> split_lines(std::string_view text);

// Number of maximal runs of characters that are not White_Space.
std::size_t word_count(std::string_view text);
// `word_count(now)`, given `was_words` = `word_count(was)`: only the stretch where the texts
// differ is counted, widened at both ends to an ASCII white space byte (or the text's end), where
// no word runs across.
std::size_t word_count_after(std::string_view was, std::size_t was_words, std::string_view now);
// The same when the edit is known: `now` is the text whose bytes `removed` at `at` gave way to
// the `inserted` bytes there. Costs the edit and the words it touches, not the text.
std::size_t word_count_after_edit(std::string_view now, std::size_t was_words, std::size_t at,
                                  std::string_view removed, std::size_t inserted);

// FNV-1a, 64 bits: the stable hash of texts.
std::uint64_t fnv1a64(std::string_view bytes);

}  // namespace vorlan_core::text
