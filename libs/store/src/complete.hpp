#pragma once
// Whether a database's bytes are all there. SQLite reads a page that is cut
// short as zeros and only fails when a query reaches it, so a file that lost
// its end could otherwise open as if nothing were missing.
#include <vorlan_store/database.hpp>

#include <cstdint>

namespace vorlan_store::detail {

// Fails when `length` bytes hold fewer pages than the database says it has.
[[nodiscard]] Result<void> check_length(const Connection& db, std::uint64_t length);

}  // namespace vorlan_store::detail
