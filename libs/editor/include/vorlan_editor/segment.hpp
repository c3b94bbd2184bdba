#pragma once
// Extended grapheme clusters and word boundaries (UAX #29) of UTF-8 text, by
// byte offsets. Every offset returned lies on a character boundary.
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace vorlan_editor::segment {

// Where the last grapheme cluster of `text` begins; 0 for an empty text.
std::size_t last_grapheme_start(std::string_view text);
// Where the first grapheme cluster of `text` ends; 0 for an empty text.
std::size_t first_grapheme_end(std::string_view text);
// The text cut at its word boundaries: words, runs of spaces, and each
// punctuation character on its own, in order and covering the whole text.
std::vector<vorlan_core::text::Range> word_segments(std::string_view text);
// The start of the last of word_segments(text) that is not all white space; 0 when none is.
// Found from the end: it costs the words it passes, not the text.
std::size_t last_word_start(std::string_view text);

}  // namespace vorlan_editor::segment
