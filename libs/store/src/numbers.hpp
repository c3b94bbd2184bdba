#pragma once
// Strict decimal parsing of stored numbers: digits only, no spaces.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlan_store::detail {

// An optional "+", then one or more ASCII digits; none on overflow.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);
// An optional "+" or "-", then one or more ASCII digits; none on overflow.
std::optional<std::int64_t> parse_signed(std::string_view text);

}  // namespace vorlan_store::detail
