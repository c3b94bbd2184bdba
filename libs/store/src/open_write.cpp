#include "open_write.hpp"

#include "complete.hpp"
#include "read_detail.hpp"
#include "schema.hpp"

#include <vorlan_store/document.hpp>

#include <vorlan_core/beside_name.hpp>

#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace vorlan_store::detail {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// A file in WAL mode may keep pages in its log, so its length says nothing.
Result<void> check_file_length(const Connection& db, const std::filesystem::path& path) {
  auto mode = db.prepare("PRAGMA journal_mode");
  if (!mode) return std::unexpected(mode.error());
  if (auto row = mode->step_to_row(); !row) return row;
  auto name = mode->text(0);
  if (!name) return std::unexpected(name.error());
  if (*name == "wal") return {};
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(StoreError::Sqlite{SQLITE_IOERR, ec.message()});
  return check_length(db, length);
}

StoreError::Sqlite system_error(int code, int error) {
  return {code, std::system_category().message(error)};
}

// Gives `from` the name `to` unless something took that name meanwhile.
int rename_new(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;  // no such rename on this system
}

// The texts of the first column of every row the statement gives.
Result<std::vector<std::string>> first_column(Statement& statement) {
  std::vector<std::string> texts;
  while (true) {
    auto row = statement.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return texts;
    auto text = statement.text(0);
    if (!text) return std::unexpected(text.error());
    texts.push_back(std::move(*text));
  }
}

// The names of the table's columns, in one query; none for a table that is not there.
Result<std::vector<std::string>> columns_of(const Connection& db, std::string_view table) {
  auto statement = db.prepare("SELECT name FROM pragma_table_info(?1)");
  if (!statement) return std::unexpected(statement.error());
  statement->bind(1, table);
  return first_column(*statement);
}

// The names of the database's tables and indexes, in one query.
Result<std::vector<std::string>> schema_names(const Connection& db) {
  auto statement = db.prepare("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
  if (!statement) return std::unexpected(statement.error());
  return first_column(*statement);
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// Whether the table has every one of the columns.
Result<bool> has_columns(const Connection& db, std::string_view table,
                         std::initializer_list<std::string_view> columns) {
  auto names = columns_of(db, table);
  if (!names) return std::unexpected(names.error());
  return std::ranges::all_of(columns, [&](std::string_view c) { return holds(*names, c); });
}

// Each table's columns are read once, however many migrations it has.
Result<void> migrate(const Connection& db, Budget& budget) {
  std::string_view table;
  std::vector<std::string> names;
  for (const Migration& m : kMigrations) {
    if (m.table != table) {
      auto read = columns_of(db, m.table);
      if (!read) return std::unexpected(read.error());
      names = std::move(*read);
      table = m.table;
    }
    if (holds(names, m.column)) continue;
    if (auto done = budget.exec(db, m.statement); !done) return done;
    names.emplace_back(m.column);
  }
  return {};
}

// The write's transaction, with the schema brought up to date inside it.
// `bytes`: about what a write to a new file puts in it, which sets its page size.
Result<Transaction> begin(const Connection& db, const std::filesystem::path& path, bool existing,
                          Budget& budget, std::uint64_t bytes) {
  if (existing) {
    // Checked before the pragmas, which rewrite the header of a file in WAL
    // mode: only a document may be changed at all.
    auto reading = Transaction::begin(db);
    if (!reading) return std::unexpected(reading.error());
    if (auto ok = check_document(db, path, true); !ok) return std::unexpected(ok.error());
  }
  if (auto ok = db.exec(existing ? std::string(kFilePragmas) : fresh_file_pragmas(bytes)); !ok)
    return std::unexpected(ok.error());
  auto transaction = Transaction::begin(db);
  if (!transaction) return std::unexpected(transaction.error());
  // Again under this transaction's lock: the file may have been replaced
  // in between.
  if (existing) {
    if (auto ok = check_document(db, path, true); !ok) return std::unexpected(ok.error());
  }
  auto present = schema_names(db);
  if (!present) return std::unexpected(present.error());
  // A step of the write even when every table is there.
  if (auto ok = budget.spend(); !ok) return std::unexpected(ok.error());
  if (const std::string missing = file_tables_missing(*present); !missing.empty()) {
    if (auto ok = db.exec(missing); !ok) return std::unexpected(ok.error());
  }
  if (auto ok = migrate(db, budget); !ok) return std::unexpected(ok.error());
  if (!holds(*present, kEpisodeRowsIndex)) {
    if (auto ok = budget.exec(db, kEpisodeRowsIndexSql); !ok) return std::unexpected(ok.error());
  }
  return std::move(*transaction);
}

}  // namespace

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

StoreError::Sqlite folder_error() {
  return {SQLITE_CANTOPEN_ISDIR, "this is a folder, not a file"};
}

Result<bool> is_present(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (ec) return std::unexpected(StoreError::Sqlite{SQLITE_CANTOPEN, ec.message()});
  if (std::filesystem::is_directory(status)) return std::unexpected(folder_error());
  return true;
}

Result<void> check_document(const Connection& db, const std::filesystem::path& path, bool format) {
  for (std::string_view table : {"meta", "blocks"}) {
    auto exists = table_exists(db, table);
    if (!exists) return std::unexpected(exists.error());
    if (!*exists) return std::unexpected(StoreError::NotAScript{});
  }
  // Another program's tables of the same names are not a script either.
  auto ours = has_columns(db, "meta", {"key", "value"});
  if (ours && *ours)
    ours = has_columns(db, "blocks", {"pos", "kind", "text", "marks", "dual", "page_break"});
  if (!ours) return std::unexpected(ours.error());
  if (!*ours) return std::unexpected(StoreError::NotAScript{});
  if (auto whole = check_file_length(db, path); !whole) return whole;
  if (!format) return {};
  auto known = check_format(db);
  if (known || !known.error().is<StoreError::NotAScript>()) return known;
  // A file that has only ever held versions, or only the schema, has an
  // empty `meta`: this store made it and has written no script there yet.
  auto statement = db.prepare("SELECT EXISTS(SELECT 1 FROM meta)");
  if (!statement) return std::unexpected(statement.error());
  if (auto row = statement->step_to_row(); !row) return row;
  auto written = statement->flag(0);
  if (!written) return std::unexpected(written.error());
  if (*written) return known;
  return {};
}

MadeFile::~MadeFile() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  std::filesystem::path journal = path_;
  journal += "-journal";
  std::filesystem::remove(journal, ec);
}

InPlace::~InPlace() {
  if (path_.empty()) return;
  std::filesystem::path journal = path_;
  journal += "-journal";
  std::error_code ec;
  if (!std::filesystem::exists(journal, ec)) return;
  // SQLite plays back only a journal that no other connection's write still holds.
  auto db = connect(path_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (db) (void)db->exec("SELECT count(*) FROM sqlite_schema");
}

Result<std::filesystem::path> make_beside(const std::filesystem::path& target,
                                          std::optional<unsigned> mode) {
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // Made with no more permissions than it ends with, so that a private file is never readable
  // by others, not even for a moment.
  const mode_t made = mode ? mode_t(*mode & 07777) : replacing ? (old.st_mode & 07777) : 0666;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path beside =
        target.parent_path() / vorlan_core::beside::name_for(target.filename().string(),
                                                             vorlan_core::beside::random_number());
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, made);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(system_error(SQLITE_CANTOPEN, errno));
    }
    // The umask must not narrow a mode asked for or kept.
    if (mode || replacing) (void)::fchmod(fd, made);
    ::close(fd);
    return beside;
  }
  return std::unexpected(system_error(SQLITE_CANTOPEN, EEXIST));
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

Result<void> sync_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_error(SQLITE_IOERR_FSYNC, errno));
  const int synced = ::fdatasync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) return std::unexpected(system_error(SQLITE_IOERR_FSYNC, error));
  return {};
}

namespace {

Result<std::int64_t> pragma_value(const Connection& db, std::string_view pragma) {
  auto statement = db.prepare(pragma);
  if (!statement) return std::unexpected(statement.error());
  if (auto row = statement->step_to_row(); !row) return std::unexpected(row.error());
  return statement->integer(0);
}

// A document that has outgrown its small pages is rebuilt with large ones, in place (the same
// file, so its links and locks stay), under the rollback journal like any write. The save has
// already succeeded: a rebuild that fails leaves the file as it was saved, with its pages.
void fit_pages(const Connection& db) {
  auto page = pragma_value(db, "PRAGMA page_size");
  // Files of 4 KiB pages and more were made so by earlier versions, and stay as they are.
  if (!page || *page >= 4096) return;
  auto pages = pragma_value(db, "PRAGMA page_count");
  if (!pages || std::uint64_t(*pages) * std::uint64_t(*page) < kSmallFileBytes) return;
  const std::string rebuild = "PRAGMA page_size = " + std::to_string(kLargePage) + ";\nVACUUM;\n";
  if (db.exec(rebuild)) return;
  // A write that failed halfway leaves the journal: the next read plays it back.
  (void)db.exec("SELECT count(*) FROM sqlite_schema");
}

}  // namespace

Result<void> Write::commit(Budget& budget) {
  // The change counter this commit leaves in the header, beside a save's record of its rows.
  {
    auto recorded = db.prepare("SELECT EXISTS(SELECT 1 FROM meta WHERE key = ?1)");
    if (!recorded) return std::unexpected(recorded.error());
    recorded->bind(1, kRowsDigestKey);
    if (auto row = recorded->step(); !row) return std::unexpected(row.error());
    const auto counter = change_counter(db);
    if (recorded->integer_if_any(0).value_or(0) != 0 && counter) {
      auto set = db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)");
      if (!set) return std::unexpected(set.error());
      set->bind(1, kRowsCommitKey).bind(2, std::to_string(std::uint64_t(*counter) + 1));
      if (auto ok = budget.run(*set); !ok) return ok;
    }
  }
  if (auto ok = budget.commit(transaction); !ok) return ok;
  if (!in_place.path().empty()) {
    in_place.keep();
    fit_pages(db);
    return {};
  }
  if (!fresh.empty()) {
    db = Connection{};  // closed before it is synced: SQLite synced none of it
    if (auto ok = sync_file(fresh); !ok) return ok;
  }
  if (!place.empty()) {
    if (const int error = rename_new(made.path(), place); error != 0)
      return std::unexpected(system_error(SQLITE_IOERR, error));
    made.keep();
    sync_folder(place.parent_path());
    return {};
  }
  made.keep();
  return {};
}

Result<Write> begin_write(const std::filesystem::path& path, Budget& budget,
                          std::optional<unsigned> mode, std::uint64_t bytes) {
  auto present = is_present(path);
  if (!present) return std::unexpected(present.error());
  auto name = file_name(path);
  if (!name) return std::unexpected(name.error());
  if (!*present) {
    const std::filesystem::path place(*name);
    auto beside = make_beside(place, mode);
    if (!beside) return std::unexpected(beside.error());
    // Declared before the connection, so that a failure closes the
    // connection before the file it made is removed.
    MadeFile made(*beside);
    auto db = connect(beside->string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!db) return std::unexpected(db.error());
    auto transaction = begin(*db, *beside, false, budget, bytes);
    if (!transaction) return std::unexpected(transaction.error());
    return Write{std::move(made),         InPlace(), std::move(*db),
                 std::move(*transaction), place,     *beside};
  }
  // Declared before the connection, as `made` above: a failed write's journal is played back
  // once the connection is closed.
  InPlace in_place(*name);
  auto db = connect(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!db) return std::unexpected(db.error());
  auto transaction = begin(*db, path, true, budget, bytes);
  if (!transaction) return std::unexpected(transaction.error());
  return Write{MadeFile(), std::move(in_place), std::move(*db), std::move(*transaction), {}, {}};
}

Result<Write> begin_write_fresh(const std::filesystem::path& path, Budget& budget,
                                std::uint64_t bytes) {
  auto name = file_name(path);
  if (!name) return std::unexpected(name.error());
  auto db = connect(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!db) return std::unexpected(db.error());
  auto transaction = begin(*db, path, false, budget, bytes);
  if (!transaction) return std::unexpected(transaction.error());
  return Write{MadeFile(), InPlace(), std::move(*db), std::move(*transaction), {}, path};
}

}  // namespace vorlan_store::detail
