/*
 * Wraps SQLite's connections, statements, blobs and transactions so that handles are released by
 * their owners and failures come back as values. A Connection is opened and hardened, then
 * prepares a Statement, which is bound, stepped and read column by column. Binding errors are held
 * back until the next step, so binds can be chained without checks. The column readers look at the
 * storage class first instead of letting SQLite convert. A Transaction rolls back when destroyed
 * unless its commit succeeded or it was moved from.
 */
#include <vorlan_store/database.hpp>

#include <vorlan_core/utf8.hpp>

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace vorlan_store {

namespace {

// The code and message are those of the connection's latest call, so this must run before another
// call on it; rc counts only when there is no connection, as when opening could not allocate one.
StoreError::Sqlite error_of(sqlite3* db, int rc) {
  if (db == nullptr) return {rc, sqlite3_errstr(rc)};
  return {sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

std::string_view class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a real number";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "a blob";
    default:
      return "NULL";
  }
}

// Documents come from other people: nothing in a file's schema may run code
// or change how our statements behave.
Result<void> harden(sqlite3* db) {
  const std::pair<int, int> settings[] = {
      {SQLITE_DBCONFIG_DEFENSIVE, 1},
      {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
      {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
  };
  for (const auto& [op, on] : settings) {
    const int rc = sqlite3_db_config(db, op, on, static_cast<int*>(nullptr));
    if (rc != SQLITE_OK) return std::unexpected(error_of(db, rc));
  }
  return {};
}

}  // namespace

StoreError::Sqlite no_row_error() {
  return {SQLITE_DONE, "the query returned no row"};
}

// The v2 close waits for statements and blob handles still open, so they may outlive the
// Connection object.
void Connection::Close::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

namespace {

// SQLite counts every allocation under one lock for the whole process unless told not to, and
// documents are read on several threads at once. The setting only takes before SQLite starts, so
// it is made once, ahead of the first connection; if SQLite has started already it is left as is.
void configure_once() {
  static std::once_flag once;
  std::call_once(once, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

Result<Connection> Connection::open(const std::string& name, int flags) {
  configure_once();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  Connection connection;
  // SQLite usually hands back a handle even when opening fails, and it must be closed: owning it
  // before the check does that, and keeps it alive while its message is read.
  connection.db_.reset(raw);
  if (rc != SQLITE_OK) return std::unexpected(error_of(raw, rc));
  if (auto hardened = harden(raw); !hardened) return std::unexpected(hardened.error());
  return connection;
}

// Runs the statements of sql one after another and stops at the first that fails; those before it
// keep their effect unless the caller has a transaction open to roll back.
Result<void> Connection::exec(std::string_view sql) const {
  while (!sql.empty()) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    if (rc != SQLITE_OK) return std::unexpected(error());
    // The tail points just past the statement compiled, so "BEGIN; COMMIT" leaves " COMMIT" for
    // the next round.
    sql.remove_prefix(static_cast<std::size_t>(tail - sql.data()));
    if (raw == nullptr) continue;  // white space or a comment
    Statement statement(raw);
    if (auto done = statement.run(); !done) return done;
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) const {
  sqlite3_stmt* raw = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::unexpected(error());
  }
  if (raw == nullptr)
    return std::unexpected(StoreError::Sqlite{SQLITE_MISUSE, "an empty statement"});
  return Statement(raw);
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(db_.get());
}

namespace {

// Below this a buffer comes from memory the heap has touched before.
constexpr std::size_t kFreshBuffer = std::size_t(64) << 10;

// Makes the pages of a large fresh buffer present in one call: written page by page, each page
// would cost a fault of its own, and an episode's image spans a hundred pages or more. Only a
// hint; a kernel without it leaves the faults to the writes.
void make_present(std::uint8_t* data, std::size_t size) {
  if (size < kFreshBuffer) return;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto mask = ~(static_cast<std::uintptr_t>(page) - 1);
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  // Rounded inwards to whole pages, so memory next to the buffer is left alone: with 4096-byte
  // pages, 100000 bytes at address 10000 give the range 12288 to 106496.
  const auto from = (at + static_cast<std::uintptr_t>(page) - 1) & mask;
  const auto to = (at + size) & mask;
#ifdef MADV_POPULATE_WRITE
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)to;
#endif
}

}  // namespace

// The bytes are left unset, so the caller must fill them before they are read.
Blob Blob::of_size(std::size_t size) {
  Blob blob;
  if (size == 0) return blob;
  blob.raw_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  blob.raw_size_ = size;
  make_present(blob.raw_.get(), size);
  return blob;
}

bool operator==(const Blob& a, const Blob& b) {
  return std::ranges::equal(std::span<const std::uint8_t>(a), std::span<const std::uint8_t>(b));
}

Result<Blob> Connection::read_blob(const std::string& table, const std::string& column,
                                   std::int64_t rowid) const {
  sqlite3_blob* raw = nullptr;
  // Opened for reading only (the 0). A missing row, or a value that is NULL or a number, fails
  // here.
  int rc = sqlite3_blob_open(db_.get(), "main", table.c_str(), column.c_str(), rowid, 0, &raw);
  const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> handle(raw, sqlite3_blob_close);
  if (rc != SQLITE_OK) return std::unexpected(error());
  Blob blob = Blob::of_size(static_cast<std::size_t>(sqlite3_blob_bytes(raw)));
  if (blob.empty()) return blob;
  rc = sqlite3_blob_read(raw, blob.filled(), static_cast<int>(blob.size()), 0);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_.get(), rc));
  return blob;
}

StoreError::Sqlite Connection::error() const {
  return error_of(db_.get(), SQLITE_ERROR);
}

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

Statement& Statement::note(int rc) {
  // Only the first failure in a chain of binds is kept; step reports it before running anything.
  if (rc != SQLITE_OK && !bind_error_) bind_error_ = error_of(sqlite3_db_handle(stmt_.get()), rc);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  return note(sqlite3_bind_int64(stmt_.get(), index, value));
}

Statement& Statement::bind(int index, std::string_view text) {
  // A null pointer would bind NULL, not the empty text.
  const char* data = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before the step.
  return note(
      sqlite3_bind_text64(stmt_.get(), index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::bind(int index, std::span<const std::uint8_t> blob) {
  // An empty span may have a null pointer, which would bind NULL; a zeroblob of length 0 keeps the
  // value a blob.
  if (blob.empty()) return note(sqlite3_bind_zeroblob(stmt_.get(), index, 0));
  return note(sqlite3_bind_blob64(stmt_.get(), index, blob.data(), blob.size(), SQLITE_TRANSIENT));
}

Statement& Statement::bind_null(int index) {
  return note(sqlite3_bind_null(stmt_.get(), index));
}

Result<bool> Statement::step() {
  // Taking the error also clears it, and the statement is not run with a parameter missing.
  if (bind_error_) return std::unexpected(*std::exchange(bind_error_, std::nullopt));
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(error_of(sqlite3_db_handle(stmt_.get()), rc));
}

// Steps to the end, dropping any rows, and resets on both paths so that the statement can be bound
// and run again.
Result<void> Statement::run() {
  while (true) {
    auto row = step();
    if (!row) {
      reset();
      return std::unexpected(row.error());
    }
    if (!*row) break;
  }
  reset();
  return {};
}

// Leaves the statement on its first row for the column readers; a reset would end that row.
Result<void> Statement::step_to_row() {
  auto row = step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(no_row_error());
  return {};
}

void Statement::reset() {
  sqlite3_reset(stmt_.get());
  // A reset alone keeps the old bindings; clearing them makes a parameter that is not bound again
  // NULL, not last time's value.
  sqlite3_clear_bindings(stmt_.get());
  bind_error_.reset();
}

StoreError Statement::mismatch(int column, std::string_view wanted) const {
  const char* name = sqlite3_column_name(stmt_.get(), column);
  return StoreError::Sqlite{
      SQLITE_MISMATCH,
      fmt::format("column \"{}\" holds {} where {} was expected", name ? name : "?",
                  class_name(sqlite3_column_type(stmt_.get(), column)), wanted)};
}

Result<std::int64_t> Statement::integer(int column) const {
  // Checked first because SQLite would convert: the text "12" would otherwise read as 12.
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) {
    return std::unexpected(mismatch(column, "an integer"));
  }
  return sqlite3_column_int64(stmt_.get(), column);
}

Result<std::string> Statement::text(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) {
    return std::unexpected(mismatch(column, "text"));
  }
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // Asked after the text, so it is the length in UTF-8 bytes; using it keeps what follows an
  // embedded NUL.
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column));
  std::string value = data != nullptr ? std::string(data, size) : std::string();
  if (!vorlan_core::utf8::is_valid(value)) {
    const char* name = sqlite3_column_name(stmt_.get(), column);
    return std::unexpected(StoreError::Sqlite{
        SQLITE_MISMATCH,
        fmt::format("column \"{}\" holds text that is not valid UTF-8", name ? name : "?")});
  }
  return value;
}

Result<Bytes> Statement::blob(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_BLOB) {
    return std::unexpected(mismatch(column, "a blob"));
  }
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_.get(), column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column));
  // SQLite gives a null pointer for a zero-length blob, which is a valid empty value here.
  if (data == nullptr) return Bytes{};
  return Bytes(data, data + size);
}

Result<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
  return integer(column);
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
  return text(column);
}

Result<bool> Statement::flag(int column) const {
  auto value = integer(column);
  if (!value) return std::unexpected(value.error());
  return *value != 0;
}

std::optional<std::int64_t> Statement::integer_if_any(int column) const {
  // Unlike optional_integer, a value of another class gives nothing here, not an error.
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(stmt_.get(), column);
}

Result<Transaction> Transaction::begin(const Connection& db) {
  // Deferred: no lock is taken until the first statement that reads or writes.
  if (auto begun = db.exec("BEGIN DEFERRED"); !begun) return std::unexpected(begun.error());
  // Only the raw handle is kept, so the connection must outlive the transaction.
  return Transaction(db.handle());
}

Result<void> Transaction::commit() {
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  // Cleared only after success: when COMMIT fails, as on a busy file, the destructor still rolls
  // back.
  db_ = nullptr;
  return {};
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() {
  // After some failures (a full disk, an I/O error) SQLite has already
  // rolled back; a second ROLLBACK would only report an error.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace vorlan_store
