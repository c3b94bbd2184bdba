#pragma once
// The reader's format check, shared with the writers so that no write goes
// over a file the reader would refuse.
#include <vorlan_store/database.hpp>

#include <cstdint>
#include <string_view>

namespace vorlan_store::detail {

// The newest format this version reads and writes.
inline constexpr std::int64_t kNewestFormat = 2;

// NotAScript without a usable `format` in `meta`; NewerFormat past the newest.
[[nodiscard]] Result<void> check_format(const Connection& db);

// The first column of the one row `sql` gives with `text` bound to ?1, read as a flag
// ("SELECT EXISTS(…)").
[[nodiscard]] Result<bool> query_flag(const Connection& db, std::string_view sql,
                                      std::string_view text);

}  // namespace vorlan_store::detail
