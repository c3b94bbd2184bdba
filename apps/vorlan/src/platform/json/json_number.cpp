// std::from_chars does the rounding; it reports a result outside the type's range without a value,
// so the direction (infinity or zero) is worked out here from the decimal exponent.
#include "platform/json/json_number.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace vorlan::json {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// For a text that from_chars has accepted as out of range: whether its magnitude is above 1
// (so it overflowed) rather than below it (so it underflowed). Out-of-range magnitudes are beyond
// 1e38 or below 1e-38, so the position of the first significant digit decides.
bool is_huge(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  std::int64_t scale = 0;  // decimal exponent of the first significant digit, plus one
  bool seen_significant = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (text[i] != '0') seen_significant = true;
    if (seen_significant) ++scale;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      if (seen_significant) continue;
      if (text[i] != '0') {
        seen_significant = true;
      } else {
        --scale;
      }
    }
  }
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kCap = 1'000'000'000;  // far past any range, far from overflow
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (exponent < kCap) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return scale + exponent > 0;
}

template <class T>
std::optional<T> decimal(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ptr != end || text.empty()) return std::nullopt;
  if (ec == std::errc{}) return value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  const T magnitude = is_huge(text) ? std::numeric_limits<T>::infinity() : T{0};
  return text.starts_with('-') ? -magnitude : magnitude;
}

}  // namespace

std::optional<double> decimal_double(std::string_view text) {
  return decimal<double>(text);
}
std::optional<float> decimal_float(std::string_view text) {
  return decimal<float>(text);
}

}  // namespace vorlan::json
