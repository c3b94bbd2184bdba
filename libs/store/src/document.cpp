/*
 * Opens documents and answers small questions about a database's tables and the clock. open goes
 * through the write path and may make a new file, while open_existing turns away what is not a
 * readable regular file before SQLite sees it, then checks the content. Both give back a
 * Connection.
 */
#include <vorlan_store/document.hpp>

#include "open_write.hpp"
#include "read_detail.hpp"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vorlan_store {

Result<Connection> open(const std::filesystem::path& path) {
  detail::Budget unlimited(std::nullopt);
  auto write = detail::begin_write(path, unlimited);
  if (!write) return std::unexpected(write.error());
  // Nothing is written between the begin and this commit, so only what begin_write itself did is
  // kept.
  if (auto ok = write->commit(unlimited); !ok) return std::unexpected(ok.error());
  if (write->db.handle() != nullptr) return std::move(write->db);
  // A new file was closed to take its name: opened again there.
  auto name = detail::file_name(path);
  if (!name) return std::unexpected(name.error());
  return detail::connect(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
}

Result<Connection> open_existing(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A path that is empty, missing or cannot be examined is reported alike as not a script.
  if (path.empty() || !std::filesystem::exists(status) || ec) {
    return std::unexpected(StoreError::NotAScript{});
  }
  if (std::filesystem::is_directory(status)) return std::unexpected(detail::folder_error());
  // A pipe or a device is never a document, and reading one would wait or never end.
  if (!std::filesystem::is_regular_file(status)) {
    const bool device =
        std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status);
    return std::unexpected(StoreError::Sqlite{
        SQLITE_CANTOPEN, std::filesystem::is_fifo(status) ? "this is a pipe, not a file"
                         : device                         ? "this is a device, not a file"
                                                          : "this is not a regular file"});
  }
  // SQLite says only that it could not open the file; the system says why.
  if (::access(path.c_str(), R_OK) != 0) {
    // errno still holds the reason from access just above; another call in between could overwrite
    // it.
    return std::unexpected(
        StoreError::Sqlite{SQLITE_CANTOPEN, std::system_category().message(errno)});
  }
  auto name = detail::file_name(path);
  if (!name) return std::unexpected(name.error());
  auto db = detail::connect(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  // A file that cannot be opened for writing may still be readable; if this fails too, its error
  // is the one reported.
  if (!db) db = detail::connect(*name, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!db) return db;
  {
    // Under a read lock, so that no writer changes the file between the
    // checks of its tables and of its length.
    auto reading = Transaction::begin(*db);
    // The transaction is not committed: leaving the block rolls it back, which ends the read
    // before db is returned.
    if (!reading) return std::unexpected(reading.error());
    if (auto ok = detail::check_document(*db, path, false); !ok) {
      return std::unexpected(ok.error());
    }
  }
  return db;
}

Result<bool> has_column(const Connection& db, std::string_view table, std::string_view column) {
  // A table that does not exist has no columns listed, so the answer is false, not an error.
  auto statement = db.prepare("SELECT EXISTS(SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)");
  if (!statement) return std::unexpected(statement.error());
  statement->bind(1, table).bind(2, column);
  if (auto row = statement->step_to_row(); !row) return std::unexpected(row.error());
  return statement->flag(0);
}

namespace detail {

// The query must take one text as ?1 and give an integer in its first column; only its first row
// is read.
Result<bool> query_flag(const Connection& db, std::string_view sql, std::string_view text) {
  auto statement = db.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  statement->bind(1, text);
  if (auto row = statement->step_to_row(); !row) return std::unexpected(row.error());
  return statement->flag(0);
}

}  // namespace detail

Result<bool> table_exists(const Connection& db, std::string_view table) {
  return detail::query_flag(
      db, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)", table);
}

std::int64_t unix_seconds(std::chrono::system_clock::time_point at) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  // Times before 1970 become 0, and fractions are cut: 1999 ms gives 1.
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

std::int64_t now() {
  return unix_seconds(std::chrono::system_clock::now());
}

}  // namespace vorlan_store
