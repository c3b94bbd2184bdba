/*
 * Maps between single Windows-1252 bytes and Unicode characters, and turns a whole byte string
 * into UTF-8. Only 0x80 to 0x9F needs the table, which is searched in either direction; other
 * bytes equal their code point.
 */
#include <vorlan_core/text.hpp>
#include <vorlan_formats/windows_1252.hpp>

#include <utility>

namespace vorlan_formats::windows_1252 {
namespace {

// The 27 characters of the code page's 0x80–0x9F range with their bytes.
constexpr std::pair<char32_t, std::uint8_t> kHigh[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};

}  // namespace

char32_t decode(std::uint8_t byte) {
  if (byte < 0x80 || byte > 0x9F) return byte;
  for (const auto& [code, b] : kHigh)
    if (b == byte) return code;
  // The five bytes without a character, such as 0x81, come back as the control code of the same
  // value.
  return byte;
}

std::optional<std::uint8_t> encode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  // Mirrors decode, so those five bytes survive a round trip.
  if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
    return static_cast<std::uint8_t>(c);
  for (const auto& [code, byte] : kHigh)
    if (code == c) return byte;
  // U+0080 ends up here, as byte 0x80 means the euro sign.
  return std::nullopt;
}

std::string to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char b : bytes)
    vorlan_core::text::append_utf8(out, decode(static_cast<std::uint8_t>(b)));
  return out;
}

}  // namespace vorlan_formats::windows_1252
