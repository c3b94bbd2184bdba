#pragma once
// UTF-8 checks shared by the JSON reader and the preferences file: strict decoding (no overlong
// forms, no surrogates, nothing above U+10FFFF) and lossy repair with U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlan::json {

// One step of decoding at a byte offset. A well-formed sequence gives its length; an ill-formed
// one gives the length of its longest prefix that could still have begun a sequence (at least 1),
// which is what one replacement character stands for.
struct Utf8Step {
  std::size_t length = 0;
  bool valid = false;
};

// `pos` must be less than text.size().
Utf8Step utf8_step(std::string_view text, std::size_t pos);

bool is_utf8(std::string_view text);

// The text with every ill-formed part replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

// Appends the code point in UTF-8; `code` must be a Unicode scalar value.
void append_utf8(std::string& out, char32_t code);

}  // namespace vorlan::json
