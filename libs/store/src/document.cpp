#include <vorlan_store/document.hpp>

#include "complete.hpp"
#include "schema.hpp"

#include <sqlite3.h>

#include <system_error>

namespace vorlan_store {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// An absolute path never starts with "file:", so even a SQLite built to read
// URIs everywhere takes it as a plain file name: "file:x?mode=memory" must
// not turn a save into a write to nowhere.
Result<std::string> file_name(const std::filesystem::path& path) {
  if (path.empty()) return std::unexpected(StoreError::Sqlite{SQLITE_CANTOPEN, "no file name"});
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::unexpected(StoreError::Sqlite{SQLITE_CANTOPEN, ec.message()});
  return absolute.string();
}

Result<Connection> connect(const std::string& name, int flags) {
  auto db = Connection::open(name, flags);
  if (!db) return db;
  if (sqlite3_busy_timeout(db->handle(), kBusyTimeoutMs) != SQLITE_OK) {
    return std::unexpected(db->error());
  }
  return db;
}

Result<void> migrate(const Connection& db) {
  for (const detail::Migration& m : detail::kMigrations) {
    auto present = has_column(db, m.table, m.column);
    if (!present) return std::unexpected(present.error());
    if (*present) continue;
    if (auto done = db.exec(m.statement); !done) return done;
  }
  return {};
}

// Under a read lock, so that no writer can change the file between the
// page count and the file's size. A file in WAL mode may keep pages in its
// log, so its length says nothing.
Result<void> check_file_length(const Connection& db, const std::filesystem::path& path) {
  auto mode = db.prepare("PRAGMA journal_mode");
  if (!mode) return std::unexpected(mode.error());
  if (auto row = mode->step_to_row(); !row) return row;
  auto name = mode->text(0);
  if (!name) return std::unexpected(name.error());
  if (*name == "wal") return {};
  mode->reset();

  auto transaction = Transaction::begin(db);
  if (!transaction) return std::unexpected(transaction.error());
  auto pages = db.prepare("SELECT count(*) FROM sqlite_master");  // takes the read lock
  if (!pages) return std::unexpected(pages.error());
  if (auto row = pages->step_to_row(); !row) return row;
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(StoreError::Sqlite{SQLITE_IOERR, ec.message()});
  return detail::check_length(db, length);
}

}  // namespace

Result<Connection> open(const std::filesystem::path& path) {
  auto name = file_name(path);
  if (!name) return std::unexpected(name.error());
  auto db = connect(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!db) return db;
  if (auto created = db->exec(detail::file_schema()); !created) {
    return std::unexpected(created.error());
  }
  if (auto migrated = migrate(*db); !migrated) return std::unexpected(migrated.error());
  return db;
}

Result<Connection> open_existing(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(std::filesystem::status(path, ec)) || ec) {
    return std::unexpected(StoreError::NotAScript{});
  }
  auto name = file_name(path);
  if (!name) return std::unexpected(name.error());
  auto db = connect(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!db) db = connect(*name, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!db) return db;
  for (std::string_view table : {"meta", "blocks"}) {
    auto exists = table_exists(*db, table);
    if (!exists) return std::unexpected(exists.error());
    if (!*exists) return std::unexpected(StoreError::NotAScript{});
  }
  if (auto whole = check_file_length(*db, path); !whole) return std::unexpected(whole.error());
  return db;
}

Result<bool> has_column(const Connection& db, std::string_view table, std::string_view column) {
  auto statement = db.prepare("SELECT EXISTS(SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)");
  if (!statement) return std::unexpected(statement.error());
  statement->bind(1, table).bind(2, column);
  if (auto row = statement->step_to_row(); !row) return std::unexpected(row.error());
  return statement->flag(0);
}

Result<bool> table_exists(const Connection& db, std::string_view table) {
  auto statement =
      db.prepare("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)");
  if (!statement) return std::unexpected(statement.error());
  statement->bind(1, table);
  if (auto row = statement->step_to_row(); !row) return std::unexpected(row.error());
  return statement->flag(0);
}

std::int64_t unix_seconds(std::chrono::system_clock::time_point at) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

std::int64_t now() {
  return unix_seconds(std::chrono::system_clock::now());
}

}  // namespace vorlan_store
