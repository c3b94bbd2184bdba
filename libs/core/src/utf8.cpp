// Strict UTF-8 decoding by the well-formed byte ranges of the Unicode standard.
#include <vorlan_core/utf8.hpp>

#include <cassert>
#include <cstdint>
#include <cstring>

namespace vorlan_core::utf8 {

Step step(std::string_view text, std::size_t pos) {
  assert(pos < text.size() && "a step needs a byte to start from");
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true};

  // The length of the sequence and the range of its second byte, which excludes overlong forms,
  // surrogates and code points past U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3, low = 0xA0;
  } else if (lead == 0xED) {
    length = 3, high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    length = 3;
  } else if (lead == 0xF0) {
    length = 4, low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4, high = 0x8F;
  } else {
    return {1, false};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= text.size()) return {i, false};
    const unsigned char b = byte(i);
    if (b < low || b > high) return {i, false};
    low = 0x80, high = 0xBF;
  }
  return {length, true};
}

bool is_valid(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Most script text is ASCII: skip it eight bytes at a time.
    while (text.size() - pos >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, 8);
      if ((word & 0x8080808080808080u) != 0) break;
      pos += 8;
    }
    if (pos == text.size()) break;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Step next = step(text, pos);
    if (!next.valid) return false;
    pos += next.length;
  }
  return true;
}

std::string lossy(std::string_view text) {
  if (is_valid(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Step next = step(text, pos);
    if (next.valid) {
      out.append(text.substr(pos, next.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += next.length;
  }
  return out;
}

}  // namespace vorlan_core::utf8
