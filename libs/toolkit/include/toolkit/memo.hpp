#pragma once
// A subtree laid out once and reused: while its key and the room it is given stay the same, the
// layout of the last frame is kept instead of being worked out again.
#include <cstdint>
#include <string_view>

#include <toolkit/element.hpp>

namespace toolkit {

// Wraps `content`, whose layout is a function of `key`: the key changes with every input that
// changes the content's shape (its elements and their lengths, padding, spacing, texts, fonts
// and sizes). Colours, styles and messages may change under the same key: the content given is
// what is drawn and what receives events, its widget state kept as for any element. While the
// key, the limits, the viewport and the text defaults are the ones of the last layout, the
// content takes that layout again.
Element memo(std::uint64_t key, Element content);

// Builds a memo's key from the inputs of its content, a word at a time.
struct MemoKey {
  std::uint64_t value = 1469598103934665603ull;
  MemoKey& add(std::uint64_t v);
  MemoKey& add(float v);
  MemoKey& add(std::string_view s);
  MemoKey& add(bool v) { return add(std::uint64_t(v)); }
};

}  // namespace toolkit
