#pragma once
// Opening a document file: which files a write may change, the schema
// brought up to date inside the write's own transaction, and a file that a
// failed write made taken away again.
#include "write_detail.hpp"

#include <vorlan_store/database.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vorlan_store::detail {

// The name SQLite gets for `path`: absolute, so never read as a URI.
[[nodiscard]] Result<std::string> file_name(const std::filesystem::path& path);
// Opens with `flags` (SQLITE_OPEN_*) and sets the busy timeout.
[[nodiscard]] Result<Connection> connect(const std::string& name, int flags);

// Whether anything stands at `path` (symbolic links followed); a folder
// there fails with `folder_error`.
[[nodiscard]] Result<bool> is_present(const std::filesystem::path& path);
StoreError::Sqlite folder_error();

// Checks, inside a transaction of `db` (its first query takes the read
// lock), that the document tables are there and the file is not cut short;
// with `format`, also that this version may write over the file: its
// format is one it reads, or its `meta` is still empty.
[[nodiscard]] Result<void> check_document(const Connection& db, const std::filesystem::path& path,
                                          bool format);

// Removes the file at `path` and its journal when dropped, unless kept.
class MadeFile {
 public:
  MadeFile() = default;
  explicit MadeFile(std::filesystem::path path) : path_(std::move(path)) {}
  MadeFile(MadeFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  MadeFile& operator=(MadeFile&&) = delete;
  ~MadeFile();
  void keep() { path_.clear(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A document written in place, from the start of the write until its commit. Dropped before
// then, once the write's connection is closed: a write to the file that failed while SQLite
// moved pages into it (a full disk, a file-size limit) leaves the file part written and its
// rollback journal beside it, for the next reader to play back; that read is made here, so the
// file is as it was and no journal stays.
class InPlace {
 public:
  InPlace() = default;
  explicit InPlace(std::filesystem::path path) : path_(std::move(path)) {}
  InPlace(InPlace&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  InPlace& operator=(InPlace&&) = delete;
  ~InPlace();
  void keep() { path_.clear(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An empty file of its own beside `target` (".NAME.saving-N"), hidden from
// file dialogs, with the permissions `mode`, else those of the file it
// replaces, else the usual ones.
[[nodiscard]] Result<std::filesystem::path> make_beside(const std::filesystem::path& target,
                                                        std::optional<unsigned> mode);
// Syncs a folder, so that a rename or unlink in it is on disk; failures are
// ignored, since nothing is left to undo by then.
void sync_folder(const std::filesystem::path& folder);
// Syncs a closed file's data (its length included); a failure is the
// system's error.
[[nodiscard]] Result<void> sync_file(const std::filesystem::path& path);

// A write in progress: its transaction is open and the file's tables and
// columns are up to date inside it. Dropped before its commit, it rolls
// back, closes the connection and removes the file if it made it, so a
// failed write leaves the file as it was, or no file at all.
struct Write {
  MadeFile made;     // destroyed last, once the connection is closed
  InPlace in_place;  // likewise
  Connection db;
  Transaction transaction;
  // A new document is written beside its name and takes the name only once
  // committed: a crash before then leaves no file there, never a part of one.
  std::filesystem::path place;
  // A file made for this write alone: written without a journal on disk or
  // a sync, and synced whole once committed and closed.
  std::filesystem::path fresh;

  // Commits; a file the write made is kept from then on. A fresh file is
  // closed (the connection is empty afterwards) and synced; a new document
  // is then renamed into its place and its folder synced. A document written
  // in place that has outgrown its small pages is then rebuilt with large ones.
  [[nodiscard]] Result<void> commit(Budget& budget);
};

// Begins a write to `path`. A missing file is made beside it; an existing
// one must be a document in a format this version reads, and anything else
// (another program's database, a newer document, a folder) is refused
// untouched.
// `mode`: the permissions of a file the write makes (make_beside); `bytes`: about what the
// write puts in such a file, which sets its page size (page_size_for).
[[nodiscard]] Result<Write> begin_write(const std::filesystem::path& path, Budget& budget,
                                        std::optional<unsigned> mode = std::nullopt,
                                        std::uint64_t bytes = 0);
// The same on an empty file that the caller made for this write alone and
// removes itself when the write fails.
[[nodiscard]] Result<Write> begin_write_fresh(const std::filesystem::path& path, Budget& budget,
                                              std::uint64_t bytes = 0);

}  // namespace vorlan_store::detail
