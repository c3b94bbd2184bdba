#pragma once
// A small owner of SQLite's C handles: a connection, a prepared statement and
// a transaction. Column readers check the storage class and the UTF-8 of what
// they read, because SQLite would otherwise convert values silently.
#include <vorlan_store/error.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vorlan_store {

using Bytes = std::vector<std::uint8_t>;

// Bytes kept whole and never changed: a Bytes taken over as it is, or the value of a blob read
// straight into memory that was never zeroed first (a serial's images come to megabytes). A blob
// may also be one still to be read (`arriving`): every look at its bytes (data, size, a
// comparison, `intact`) waits until its reader has put them in, and the reader fills it once.
class Blob {
 public:
  using value_type = std::uint8_t;
  using const_iterator = const std::uint8_t*;
  using iterator = const_iterator;

  Blob() = default;
  explicit Blob(Bytes bytes) : bytes_(std::move(bytes)) {}
  // `size` bytes, not yet written: the one who makes the blob fills them through `filled`.
  static Blob of_size(std::size_t size);
  std::uint8_t* filled() { return raw_ ? raw_.get() : bytes_.data(); }

  // What a blob still to be read waits on (serial.cpp): whoever looks first may be the one who
  // reads it.
  struct Arrival;
  static std::shared_ptr<Blob> arriving(std::shared_ptr<Arrival> arrival);
  // The reader's half: the bytes read, and whether they are those that were saved (their stored
  // hash agrees) or none could be read at all. Once only; then every look goes on.
  void arrive(Blob bytes, bool intact);
  // Whether the bytes are in, without waiting.
  bool arrived() const;
  // False when the bytes read are not those saved, or none could be read (then it is empty).
  bool intact() const {
    settle();
    return intact_;
  }

  const std::uint8_t* data() const {
    settle();
    return raw_ ? raw_.get() : bytes_.data();
  }
  std::size_t size() const {
    settle();
    return raw_ ? raw_size_ : bytes_.size();
  }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  friend bool operator==(const Blob& a, const Blob& b);

 private:
  void settle() const {
    if (arrival_) wait_for_arrival();
  }
  void wait_for_arrival() const;

  Bytes bytes_;
  std::unique_ptr<std::uint8_t[]> raw_;
  std::size_t raw_size_ = 0;
  bool intact_ = true;
  std::shared_ptr<Arrival> arrival_;
};

class Statement;

// One open database, used on one thread and closed when dropped.
class Connection {
 public:
  // `name` goes to SQLite as given (callers make file paths absolute);
  // `flags` are SQLITE_OPEN_* values. Every connection is defensive: no
  // triggers, no views, no untrusted schema functions, no schema writes.
  [[nodiscard]] static Result<Connection> open(const std::string& name, int flags);

  sqlite3* handle() const { return db_.get(); }

  // Runs a batch of literal statements that bind no values.
  [[nodiscard]] Result<void> exec(std::string_view sql) const;
  [[nodiscard]] Result<Statement> prepare(std::string_view sql) const;
  std::int64_t last_insert_rowid() const;
  // The blob of `column` in the row `rowid` of `table`, read straight from
  // the database's pages into the buffer returned, without a copy of
  // SQLite's own and without zeroing the buffer first. The caller has made
  // sure the value is a blob: a text would be read as its bytes.
  [[nodiscard]] Result<Blob> read_blob(const std::string& table, const std::string& column,
                                       std::int64_t rowid) const;

  // The error SQLite reports for the last failed call on this connection.
  StoreError::Sqlite error() const;

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, Close> db_;
};

// A prepared statement. Binding errors are sticky and reported by the next
// step, so a row's binds read as one chain.
class Statement {
 public:
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::span<const std::uint8_t> blob);
  Statement& bind_null(int index);
  Statement& bind(int index, bool) = delete;  // flags are bound as 0 or 1 explicitly

  // True when a row is ready, false when the statement is done.
  [[nodiscard]] Result<bool> step();
  // Steps to the end and makes the statement ready to be bound again.
  [[nodiscard]] Result<void> run();
  // Steps once and fails with "no row" when there is none.
  [[nodiscard]] Result<void> step_to_row();
  void reset();

  // Column readers; `column` counts from 0. A value of another storage class
  // fails, except that NULL is none in the optional readers.
  [[nodiscard]] Result<std::int64_t> integer(int column) const;
  [[nodiscard]] Result<std::string> text(int column) const;
  [[nodiscard]] Result<Bytes> blob(int column) const;
  [[nodiscard]] Result<std::optional<std::int64_t>> optional_integer(int column) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_text(int column) const;
  [[nodiscard]] Result<bool> flag(int column) const;  // any integer but 0 is true
  // The value when it is an integer; none for any other storage class.
  std::optional<std::int64_t> integer_if_any(int column) const;

 private:
  friend class Connection;
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement& note(int rc);
  StoreError mismatch(int column, std::string_view wanted) const;

  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
  std::optional<StoreError::Sqlite> bind_error_;
};

// A transaction begun with BEGIN DEFERRED; rolled back when dropped before
// its commit, unless SQLite has already rolled it back itself.
class Transaction {
 public:
  [[nodiscard]] static Result<Transaction> begin(const Connection& db);
  [[nodiscard]] Result<void> commit();
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

 private:
  explicit Transaction(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;  // not owned; null once committed or rolled back
};

// The error of the database layer for a query that returned no row.
StoreError::Sqlite no_row_error();

}  // namespace vorlan_store
