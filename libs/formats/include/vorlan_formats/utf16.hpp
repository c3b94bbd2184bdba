#pragma once
// UTF-16 text files as some systems' "Unicode" save writes them: a byte-order mark, then 16-bit
// units in its order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan_formats::utf16 {

enum class Order : std::uint8_t { LittleEndian, BigEndian };

// The order a file's byte-order mark says; none without one.
std::optional<Order> marked_order(std::string_view bytes);
// The text after the mark, in UTF-8; a lone surrogate and an odd last byte become U+FFFD.
std::string to_utf8(std::string_view bytes, Order order);
// UTF-8 text as such a file: the mark, then the text in that order.
std::string from_utf8(std::string_view text, Order order);

}  // namespace vorlan_formats::utf16
