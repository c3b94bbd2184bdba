#pragma once
// Strict UTF-8 checks for text from outside (documents, imports, JSON, preferences): decoding
// without overlong forms, surrogates or anything above U+10FFFF, and lossy repair with U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorlan_core::utf8 {

// One step of decoding at a byte offset. A well-formed sequence gives its length; an ill-formed
// one gives the length of its longest prefix that could still have begun a sequence (at least 1),
// which is what one replacement character stands for.
struct Step {
  std::size_t length = 0;
  bool valid = false;
};

// `pos` must be less than text.size().
Step step(std::string_view text, std::size_t pos);

bool is_valid(std::string_view text);

// The text with every ill-formed part replaced by U+FFFD.
std::string lossy(std::string_view text);

}  // namespace vorlan_core::utf8
