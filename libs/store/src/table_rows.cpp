#include "table_rows.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vorlan_store::detail {

namespace {

// Values one after the other, each a tag and its bytes, so that two rows encode alike exactly
// when every column holds the same value of the same storage class.
void append_integer(std::string& out, std::int64_t n) {
  char bytes[8];
  std::memcpy(bytes, &n, sizeof bytes);
  out.push_back('i');
  out.append(bytes, sizeof bytes);
}

void append_text(std::string& out, char tag, std::string_view text) {
  const std::uint64_t size = text.size();
  char bytes[8];
  std::memcpy(bytes, &size, sizeof bytes);
  out.push_back(tag);
  out.append(bytes, sizeof bytes);
  out.append(text);
}

void append_value(std::string& out, const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null:
      out.push_back('n');
      return;
    case Value::Kind::Integer:
      append_integer(out, value.integer);
      return;
    case Value::Kind::Text:
      append_text(out, 't', value.text);
      return;
  }
}

// A stored column the same way; a real number or a blob, which no row is written with, encodes
// as nothing a wanted row does, so its row is written again.
void append_column(std::string& out, sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      out.push_back('n');
      return;
    case SQLITE_INTEGER:
      append_integer(out, sqlite3_column_int64(statement, column));
      return;
    case SQLITE_TEXT: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      append_text(out, 't', std::string_view(data != nullptr ? data : "", size));
      return;
    }
    default: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      append_text(out, 'x', std::string_view(data != nullptr ? data : "", size));
      return;
    }
  }
}

Statement& bind_value(Statement& statement, int at, const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null:
      return statement.bind_null(at);
    case Value::Kind::Integer:
      return statement.bind(at, value.integer);
    case Value::Kind::Text:
      return statement.bind(at, value.text);
  }
  return statement;
}

Result<void> bind_and_run(Statement& statement, Budget& budget, std::span<const Value> row) {
  for (std::size_t i = 0; i < row.size(); ++i)
    bind_value(statement, static_cast<int>(i) + 1, row[i]);
  return budget.run(statement);
}

// One encoded value (append_value): its tag, its number or its text, and what follows it.
struct Encoded {
  char tag = 'n';
  std::int64_t integer = 0;
  std::string_view text;
};
Encoded take_value(std::string_view& encoded) {
  Encoded value;
  value.tag = encoded.front();
  encoded.remove_prefix(1);
  if (value.tag == 'n') return value;
  std::uint64_t n = 0;
  std::memcpy(&n, encoded.data(), sizeof n);
  encoded.remove_prefix(sizeof n);
  if (value.tag == 'i') {
    value.integer = static_cast<std::int64_t>(n);
    return value;
  }
  value.text = encoded.substr(0, n);
  encoded.remove_prefix(n);
  return value;
}

// As bind_and_run, with the values of an encoded row.
Result<void> bind_encoded_and_run(Statement& statement, Budget& budget, std::string_view encoded) {
  for (int at = 1; !encoded.empty(); ++at) {
    const Encoded value = take_value(encoded);
    bind_value(statement, at,
               value.tag == 'n'   ? null_value()
               : value.tag == 'i' ? integer_value(value.integer)
                                  : text_value(value.text));
  }
  return budget.run(statement);
}

std::string insert_sql(const TableSpec& spec, bool replace) {
  std::string sql = replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
  sql.append(spec.name).append(" (").append(spec.columns).append(") VALUES (");
  for (int i = 1; i <= spec.width; ++i) {
    if (i > 1) sql.append(", ");
    sql.append("?").append(std::to_string(i));
  }
  return sql.append(")");
}

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace

Result<TableRows> TableRows::prepare(const Connection& db, const TableSpec& spec, RowWrites how,
                                     Budget& budget) {
  if (how == RowWrites::Whole) {
    const std::string clear = "DELETE FROM " + std::string(spec.name);
    if (auto ok = budget.exec(db, clear); !ok) return std::unexpected(ok.error());
  }
  return TableRows(db, spec, how);
}

Result<Statement*> TableRows::insert_statement() {
  if (!insert_) {
    auto prepared = db_->prepare(insert_sql(*spec_, spec_->replace));
    if (!prepared) return std::unexpected(prepared.error());
    insert_.emplace(std::move(*prepared));
  }
  return &*insert_;
}

Result<void> TableRows::put(Budget& budget, std::span<const Value> row) {
  if (how_ == RowWrites::Whole) {
    auto insert = insert_statement();
    if (!insert) return std::unexpected(insert.error());
    return bind_and_run(**insert, budget, row);
  }
  Wanted wanted;
  wanted.at = wanted_bytes_.size();
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (static_cast<int>(i) == spec_->keys) wanted.key_size = wanted_bytes_.size() - wanted.at;
    append_value(wanted_bytes_, row[i]);
  }
  wanted.size = wanted_bytes_.size() - wanted.at;
  if (spec_->keys >= static_cast<int>(row.size())) wanted.key_size = wanted.size;
  wanted_.push_back(wanted);
  return {};
}

Result<void> TableRows::write_whole(const Connection& db, Budget& budget) {
  const std::string clear = "DELETE FROM " + std::string(spec_->name);
  if (auto ok = budget.exec(db, clear); !ok) return ok;
  for (const auto& w : wanted_) {
    if (w.state == State::Dropped) continue;
    auto insert = insert_statement();
    if (!insert) return std::unexpected(insert.error());
    if (auto ok = bind_encoded_and_run(**insert, budget, encoded(w)); !ok) return ok;
  }
  return {};
}

Result<void> TableRows::finish(const Connection& db, Budget& budget) {
  if (how_ == RowWrites::Whole) return {};

  // A later row of a key takes the place of an earlier one where the table's writer replaces.
  std::size_t live = wanted_.size();
  if (spec_->replace) {
    std::unordered_map<std::string_view, std::size_t> last;
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
      auto [at, added] = last.try_emplace(key(wanted_[i]), i);
      if (added) continue;
      wanted_[at->second].state = State::Dropped;
      at->second = i;
      --live;
    }
  }

  // The stored rows, in the table's order, each matched with the wanted row of its key: most
  // often the one after the last matched, so the others are looked up by key only when needed.
  std::vector<std::int64_t> unmatched;
  std::size_t stored = 0;
  std::size_t kept = 0;
  bool whole = false;
  {
    std::string sql = "SELECT rowid, ";
    sql.append(spec_->columns).append(" FROM ").append(spec_->name);
    if (auto ok = budget.spend(); !ok) return ok;
    // Read through the handle: the columns are compared as they are stored, never converted.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return std::unexpected(db.error());
    }
    const std::unique_ptr<sqlite3_stmt, Finalize> rows(raw);
    std::optional<std::unordered_map<std::string_view, std::size_t>> by_key;
    std::string row;
    std::size_t next = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      // Rows moved by a block added or cut near the start differ from there on: once more than
      // half the wanted rows are known to be written anyway, the rest is not compared.
      if ((stored - kept) * 2 > live + 1) break;
      ++stored;
      row.clear();
      std::size_t key_size = 0;
      for (int column = 1; column <= spec_->width; ++column) {
        if (column == spec_->keys + 1) key_size = row.size();
        append_column(row, raw, column);
      }
      if (spec_->keys >= spec_->width) key_size = row.size();
      const std::string_view row_key = std::string_view(row).substr(0, key_size);

      std::optional<std::size_t> match;
      if (next < wanted_.size() && key(wanted_[next]) == row_key) {
        match = next;
      } else {
        if (!by_key) {
          by_key.emplace();
          by_key->reserve(wanted_.size());
          for (std::size_t i = 0; i < wanted_.size(); ++i)
            if (wanted_[i].state != State::Dropped) by_key->try_emplace(key(wanted_[i]), i);
        }
        if (const auto found = by_key->find(row_key); found != by_key->end()) match = found->second;
      }
      if (!match || wanted_[*match].state != State::New) {
        unmatched.push_back(sqlite3_column_int64(raw, 0));
        continue;
      }
      Wanted& w = wanted_[*match];
      if (encoded(w) == row) {
        w.state = State::Kept;
        ++kept;
      } else {
        w.state = State::Replaces;
      }
      next = *match + 1;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return std::unexpected(db.error());
    if (rc == SQLITE_ROW) whole = true;
  }

  // Little of the table stays as it is: it is written whole, one statement a row.
  if (whole || kept * 2 < std::max(live, stored)) return write_whole(db, budget);

  {
    auto remove = db.prepare("DELETE FROM " + std::string(spec_->name) + " WHERE rowid = ?1");
    if (!remove) return std::unexpected(remove.error());
    for (const std::int64_t rowid : unmatched) {
      remove->bind(1, rowid);
      if (auto ok = budget.run(*remove); !ok) return ok;
    }
  }
  std::optional<Statement> replace;
  for (const auto& w : wanted_) {
    if (w.state == State::Kept || w.state == State::Dropped) continue;
    if (w.state == State::Replaces && !replace) {
      auto prepared = db.prepare(insert_sql(*spec_, true));
      if (!prepared) return std::unexpected(prepared.error());
      replace.emplace(std::move(*prepared));
    }
    Statement* statement = replace ? &*replace : nullptr;
    if (w.state != State::Replaces) {
      auto insert = insert_statement();
      if (!insert) return std::unexpected(insert.error());
      statement = *insert;
    }
    if (auto ok = bind_encoded_and_run(*statement, budget, encoded(w)); !ok) return ok;
  }
  return {};
}

namespace {

// SQLite's order of keys: NULL first, then integers by value, then texts byte by byte (the
// BINARY collation every key column has).
int compare_keys(std::string_view a, std::string_view b) {
  const auto rank = [](char tag) { return tag == 'n' ? 0 : tag == 'i' ? 1 : 2; };
  while (!a.empty() && !b.empty()) {
    const Encoded x = take_value(a), y = take_value(b);
    if (rank(x.tag) != rank(y.tag)) return rank(x.tag) < rank(y.tag) ? -1 : 1;
    if (x.tag == 'i' && x.integer != y.integer) return x.integer < y.integer ? -1 : 1;
    if (x.tag == 't') {
      if (const int c = x.text.compare(y.text); c != 0) return c;
    }
  }
  return a.empty() == b.empty() ? 0 : a.empty() ? -1 : 1;
}

}  // namespace

void Digest::add_value(int type, std::int64_t integer, const void* bytes, std::size_t size) {
  const auto kind = static_cast<unsigned char>(type);
  add(&kind, 1);
  if (type == SQLITE_INTEGER) {
    add_number(static_cast<std::uint64_t>(integer));
  } else if (type != SQLITE_NULL) {
    add_number(size);
    if (size > 0) add(bytes, size);
  }
}

bool TableRows::add_rows_to(Digest& digest) const {
  if (how_ == RowWrites::Whole) return false;
  std::vector<const Wanted*> rows;
  rows.reserve(wanted_.size());
  for (const auto& w : wanted_)
    if (w.state != State::Dropped) rows.push_back(&w);
  const auto before = [&](const Wanted* a, const Wanted* b) {
    return compare_keys(key(*a), key(*b)) < 0;
  };
  // Put in the order of the key, most tables always are.
  if (!std::is_sorted(rows.begin(), rows.end(), before))
    std::sort(rows.begin(), rows.end(), before);
  for (const Wanted* w : rows) {
    digest.add("r", 1);
    std::string_view encoded = this->encoded(*w);
    while (!encoded.empty()) {
      const Encoded value = take_value(encoded);
      const int type = value.tag == 'n'   ? SQLITE_NULL
                       : value.tag == 'i' ? SQLITE_INTEGER
                                          : SQLITE_TEXT;
      digest.add_value(type, value.integer, value.text.data(), value.text.size());
    }
  }
  return true;
}

}  // namespace vorlan_store::detail
