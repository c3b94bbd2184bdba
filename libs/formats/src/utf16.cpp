/*
 * Converts between UTF-8 and UTF-16 bytes in either byte order. Both directions work through the
 * same byte-order rules; reading puts a replacement character where units cannot be decoded
 * instead of failing, and writing starts with a byte order mark.
 */
#include <vorlan_formats/utf16.hpp>

#include <vorlan_core/text.hpp>

namespace vorlan_formats::utf16 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::uint16_t unit_at(std::string_view bytes, std::size_t at, Order order) {
  const auto a = static_cast<std::uint8_t>(bytes[at]), b = static_cast<std::uint8_t>(bytes[at + 1]);
  return order == Order::LittleEndian ? std::uint16_t(a | b << 8) : std::uint16_t(a << 8 | b);
}

void append_unit(std::string& out, std::uint16_t unit, Order order) {
  const char high = char(unit >> 8), low = char(unit & 0xFF);
  if (order == Order::LittleEndian) {
    out += low;
    out += high;
  } else {
    out += high;
    out += low;
  }
}

bool is_high(std::uint16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low(std::uint16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::optional<Order> marked_order(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Order::LittleEndian;
  if (bytes.starts_with("\xFE\xFF")) return Order::BigEndian;
  return std::nullopt;
}

std::string to_utf8(std::string_view bytes, Order order) {
  // Only a mark of the order asked for is dropped; one of the other order is decoded as an
  // ordinary unit.
  if (marked_order(bytes) == order) bytes.remove_prefix(2);
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const std::uint16_t unit = unit_at(bytes, at, order);
    if (is_high(unit) && at + 3 < bytes.size()) {
      const std::uint16_t next = unit_at(bytes, at + 2, order);
      if (is_low(next)) {
        // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        vorlan_core::text::append_utf8(
            out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(next) - 0xDC00));
        at += 2;
        continue;
      }
    }
    // A lone surrogate uses up one unit, so the unit after it is still decoded on its own.
    vorlan_core::text::append_utf8(out, is_high(unit) || is_low(unit) ? kReplacement : unit);
  }
  // An odd byte count leaves one byte over.
  if (at < bytes.size()) vorlan_core::text::append_utf8(out, kReplacement);
  return out;
}

std::string from_utf8(std::string_view text, Order order) {
  std::string out;
  // Enough for ASCII, which doubles; longer sequences grow less.
  out.reserve(2 + text.size() * 2);
  append_unit(out, 0xFEFF, order);
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = vorlan_core::text::next(text, at);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper part 0x3D and lower ten bits 0x200 give D83D DE00.
      append_unit(out, std::uint16_t(0xD800 + ((c - 0x10000) >> 10)), order);
      append_unit(out, std::uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), order);
    } else {
      append_unit(out, std::uint16_t(c), order);
    }
  }
  return out;
}

}  // namespace vorlan_formats::utf16
