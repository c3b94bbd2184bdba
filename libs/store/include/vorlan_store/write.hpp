#pragma once
// Writing one script into the script tables of an open database.
#include <vorlan_store/database.hpp>

#include <vorlan_core/script.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorlan_store {

struct WriteOptions {
  // Unix seconds recorded as the time of the write (`saved_at`, a version's
  // creation); the current time when absent.
  std::optional<std::int64_t> at = std::nullopt;
  // For tests of the failure paths: how many statements succeed before the
  // next one fails as a full disk would. The commit counts as a statement.
  std::optional<std::size_t> fail_after = std::nullopt;
  // For a save (`save_serial`): set when the writer chose the path in a save
  // dialog. The file there, whatever it holds, is then replaced whole by a
  // new document: written beside it, synced and renamed over it, so it keeps
  // none of its saved versions and stays intact until the rename. Without
  // it a save writes in place only over a document this version reads (or
  // makes a new file) and refuses anything else.
  bool save_as = false;
  // For a save: the permissions of a file the save makes (a new document, or the one that
  // replaces a file whole), whatever the process's umask. None: those of the file replaced, else
  // 0666 less the umask. A file written in place keeps its own.
  std::optional<unsigned> mode = std::nullopt;
};

// Replaces everything the script tables hold with `script`. The caller has
// begun a transaction and commits or rolls it back; `meta` ends with the 14
// keys of a single script and `format` "1".
[[nodiscard]] Result<void> write_script(const Connection& db,
                                        const vorlan_core::script::Script& script,
                                        const WriteOptions& options = {});

}  // namespace vorlan_store
