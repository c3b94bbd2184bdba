/*
 * Parses whole strings as decimal integers in two steps: the sign and digits are checked by hand,
 * then std::from_chars converts them and detects overflow.
 */
#include "numbers.hpp"

#include <charconv>

namespace vorlan_store::detail {

namespace {
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

template <class T>
std::optional<T> parse_digits(std::string_view digits) {
  T value{};
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Also rejects empty text and a lone "+".
  if (!all_digits(text)) return std::nullopt;
  return parse_digits<std::uint64_t>(text);
}

std::optional<std::int64_t> parse_signed(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // Checked after one sign is removed, since from_chars itself accepts a minus and would let "+-5"
  // through.
  if (!all_digits(text)) return std::nullopt;
  // For a negative number, text still points just past its "-" in the caller's buffer, so one
  // character back is the sign.
  if (!negative) return parse_digits<std::int64_t>(text);
  // Parsed with its sign so that the most negative number fits.
  return parse_digits<std::int64_t>(std::string_view(text.data() - 1, text.size() + 1));
}

}  // namespace vorlan_store::detail
