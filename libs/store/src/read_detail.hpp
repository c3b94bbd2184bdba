#pragma once
// The reader's format check, shared with the writers so that no write goes
// over a file the reader would refuse.
#include <vorlan_store/database.hpp>

#include <cstdint>

namespace vorlan_store::detail {

// The newest format this version reads and writes.
inline constexpr std::int64_t kNewestFormat = 2;

// NotAScript without a usable `format` in `meta`; NewerFormat past the newest.
[[nodiscard]] Result<void> check_format(const Connection& db);

}  // namespace vorlan_store::detail
