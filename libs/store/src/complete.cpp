/*
 * Refuses a database file that is shorter than its page count times its page size, both asked of
 * SQLite through the given connection.
 */
#include "complete.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace vorlan_store::detail {

namespace {
Result<std::int64_t> pragma_number(const Connection& db, std::string_view sql) {
  auto statement = db.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  if (auto row = statement->step_to_row(); !row) return std::unexpected(row.error());
  return statement->integer(0);
}
}  // namespace

Result<void> check_length(const Connection& db, std::uint64_t length) {
  auto pages = pragma_number(db, "PRAGMA page_count");
  if (!pages) return std::unexpected(pages.error());
  auto page_size = pragma_number(db, "PRAGMA page_size");
  if (!page_size) return std::unexpected(page_size.error());
  const auto wanted = static_cast<std::uint64_t>(*pages) * static_cast<std::uint64_t>(*page_size);
  // With 10 pages of 4096 bytes, 40960 bytes are needed: 40959 fail, while a longer file passes,
  // since only missing bytes matter here.
  if (length >= wanted) return {};
  return std::unexpected(StoreError::Sqlite{
      SQLITE_CORRUPT,
      fmt::format("the file is cut short: {} bytes of the {} its database needs", length, wanted)});
}

}  // namespace vorlan_store::detail
