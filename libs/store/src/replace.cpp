/*
 * Replaces a document by writing and committing a new file beside it, then renaming that over the
 * target. Until the rename succeeds, each failure returns early and `made` removes the file
 * beside.
 */
#include "replace.hpp"

#include "open_write.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vorlan_store::detail {

namespace {

StoreError::Sqlite system_error(int code, int error) {
  return {code, std::system_category().message(error)};
}

}  // namespace

Result<void> replace_whole(const std::filesystem::path& path, Budget& budget,
                           const std::function<Result<void>(const Connection&)>& write,
                           std::optional<unsigned> mode, std::uint64_t bytes) {
  auto present = is_present(path);
  if (!present) return std::unexpected(present.error());
  auto name = file_name(path);
  if (!name) return std::unexpected(name.error());
  std::filesystem::path target(*name);
  std::error_code ec;
  // The link is followed to its file, since rename would otherwise replace the link itself.
  if (*present && std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    target = std::filesystem::canonical(target, ec);
    if (ec) return std::unexpected(StoreError::Sqlite{SQLITE_CANTOPEN, ec.message()});
  }

  auto beside = make_beside(target, mode);
  if (!beside) return std::unexpected(beside.error());
  MadeFile made(*beside);
  {
    // The scope closes the database before its file changes name.
    auto writing = begin_write_fresh(*beside, budget, bytes);
    if (!writing) return std::unexpected(writing.error());
    if (auto ok = write(writing->db); !ok) return ok;
    if (auto ok = writing->commit(budget); !ok) return ok;
  }  // closed before the rename
  if (auto ok = budget.spend(); !ok) return ok;
  if (::rename(beside->c_str(), target.c_str()) != 0) {
    return std::unexpected(system_error(SQLITE_IOERR, errno));
  }
  // Only now does the file stay: its hidden name has become the target's.
  made.keep();
  // The rename is an entry in the folder, so the folder is synced for it to last.
  sync_folder(target.parent_path());
  return {};
}

}  // namespace vorlan_store::detail
