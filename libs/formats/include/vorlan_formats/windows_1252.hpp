#pragma once
// The Windows-1252 code page as the WHATWG Encoding Standard defines it: the eight-bit encoding
// older tools and many Windows editors write text in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan_formats::windows_1252 {

// The character of a byte: 0x80–0x9F are the code page's punctuation, not C1 controls, and the
// five bytes it leaves undefined stand for themselves.
char32_t decode(std::uint8_t byte);
// The byte of a character, or none when the code page has no byte for it.
std::optional<std::uint8_t> encode(char32_t c);
// The whole text, each byte read as its character, in UTF-8. Nothing is ever lost.
std::string to_utf8(std::string_view bytes);

}  // namespace vorlan_formats::windows_1252
