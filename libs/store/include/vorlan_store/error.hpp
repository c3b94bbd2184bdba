#pragma once
// The one error of every store operation, and the text shown to the writer.
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace vorlan_store {

struct StoreError {
  // A failure reported by SQLite, or found by the store's database layer
  // before SQLite would have (a column of the wrong type, no row).
  struct Sqlite {
    int code = 0;  // SQLite's extended result code
    std::string detail;
    friend bool operator==(const Sqlite&, const Sqlite&) = default;
  };
  // The file was written by a later version of the program.
  struct NewerFormat {
    std::int64_t format = 0;
    friend bool operator==(const NewerFormat&, const NewerFormat&) = default;
  };
  // A missing file, a database without the document tables, or no format.
  struct NotAScript {
    friend bool operator==(const NotAScript&, const NotAScript&) = default;
  };

  std::variant<Sqlite, NewerFormat, NotAScript> value;

  StoreError(Sqlite e) : value(std::move(e)) {}
  StoreError(NewerFormat e) : value(e) {}
  StoreError(NotAScript e) : value(e) {}

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  friend bool operator==(const StoreError&, const StoreError&) = default;
};

// The user-facing text; callers put it inside their own message.
std::string message(const StoreError& error);

// What kind of failure a database error is, for a caller that says it in its own words.
enum class Cause : std::uint8_t {
  Damaged,      // the file's pages are corrupt
  NotDatabase,  // the file is not a database at all
  Query,        // a statement the file cannot answer: no such table, say
  Mismatch,     // a value of the wrong kind, or a row missing: a file cut short or rewritten
  Busy,         // another connection holds the file
  Full,         // the disk or the quota is full
  ReadOnly,     // the file or its disk is read-only
  Denied,       // permission denied
  TooBig,       // a value beyond SQLite's limits
  Io,           // the disk gave an error
  Other,
};
// The cause of a Sqlite error by its result code; Other for the store's own kinds.
Cause cause(const StoreError& error);

template <class T>
using Result = std::expected<T, StoreError>;

}  // namespace vorlan_store
