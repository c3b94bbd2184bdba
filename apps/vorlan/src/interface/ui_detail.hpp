#pragma once
// UTF-8 walking shared by the interface text functions.
#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

namespace vorlan::ui::detail {

// Calls f(code point, byte offset, byte length) for each scalar value; malformed
// bytes come through one at a time as U+FFFD.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    f(char32_t(c), std::size_t(start), std::size_t(i - start));
  }
}

}  // namespace vorlan::ui::detail
