#pragma once
// The rows one script table is to hold, written by a save either whole (every row deleted and
// written again) or only where they differ from the rows the table holds.
#include "write_detail.hpp"

#include <vorlan_store/database.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_store::detail {

// FNV-1a, 64 bits, fed a value at a time: the digest of the rows a save leaves (rows_digest).
struct Digest {
  std::uint64_t hash = 14695981039346656037ull;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  }
  void add_number(std::uint64_t n) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(n >> (8 * i));
    add(bytes, sizeof bytes);
  }
  // One value of a row, by SQLite's type of it: the type, then an integer's eight bytes, or the
  // length and bytes of anything else but a NULL. Rows written and rows read back are told by it
  // alike.
  void add_value(int type, std::int64_t integer, const void* bytes, std::size_t size);
};

// One value of a row, as it is bound; the text must last until the row is put.
struct Value {
  enum class Kind : std::uint8_t { Null, Integer, Text };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  std::string_view text;
};
inline Value null_value() {
  return {};
}
inline Value integer_value(std::int64_t n) {
  return {Value::Kind::Integer, n, {}};
}
inline Value text_value(std::string_view text) {
  return {Value::Kind::Text, 0, text};
}

// A script table: its columns in the order its rows are put, the leading `keys` of them its
// primary key. `replace`: a later row of the same key takes the place of an earlier one (the
// writer's INSERT OR REPLACE), where elsewhere a second row of a key is an error.
struct TableSpec {
  std::string_view name;
  std::string_view columns;  // literal SQL, comma-separated
  int width = 0;
  int keys = 1;
  bool replace = false;
};

// The rows put into one table during a write. `Whole` deletes every row up front and inserts
// each row as it is put. `Changes` keeps the rows until `finish`, which compares them with what
// the table holds: a stored row equal in every column to a wanted one stays as it is, every
// other stored row is deleted and every wanted row not kept is inserted. Either way the table
// ends holding exactly the rows put.
class TableRows {
 public:
  static Result<TableRows> prepare(const Connection& db, const TableSpec& spec, RowWrites how,
                                   Budget& budget);
  [[nodiscard]] Result<void> put(Budget& budget, std::span<const Value> row);
  [[nodiscard]] Result<void> put(Budget& budget, std::initializer_list<Value> row) {
    return put(budget, std::span<const Value>(row.begin(), row.size()));
  }
  [[nodiscard]] Result<void> finish(const Connection& db, Budget& budget);
  // Once finished, for rows kept until `finish` (`Changes`): adds the rows the table now holds to
  // `digest` in the order of its key, value for value as rows_digest reads them back from the
  // table, and says so. The rows put are those the table holds, of the storage classes they were
  // bound with, which every column's affinity keeps. False for `Whole`, which keeps no row and
  // leaves `digest` as it was.
  bool add_rows_to(Digest& digest) const;

 private:
  // A row kept for `finish`: its values encoded one after the other in `wanted_bytes_` from
  // `at`, the key's first.
  enum class State : std::uint8_t { New, Kept, Replaces, Dropped };
  struct Wanted {
    std::size_t at = 0;
    std::size_t size = 0;
    std::size_t key_size = 0;
    State state = State::New;
  };
  TableRows(const Connection& db, const TableSpec& spec, RowWrites how)
      : db_(&db), spec_(&spec), how_(how) {}
  // The table's insert, prepared when first needed: most tables of most scripts get no row, and
  // a save in place writes rows into few of them.
  [[nodiscard]] Result<Statement*> insert_statement();
  std::string_view encoded(const Wanted& w) const {
    return std::string_view(wanted_bytes_).substr(w.at, w.size);
  }
  std::string_view key(const Wanted& w) const {
    return std::string_view(wanted_bytes_).substr(w.at, w.key_size);
  }
  [[nodiscard]] Result<void> write_whole(const Connection& db, Budget& budget);

  const Connection* db_;
  const TableSpec* spec_;
  RowWrites how_;
  std::optional<Statement> insert_;
  std::string wanted_bytes_;
  std::vector<Wanted> wanted_;
};

}  // namespace vorlan_store::detail
