#include "replace.hpp"

#include "open_write.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace vorlan_store::detail {

namespace {

StoreError::Sqlite system_error(int code, int error) {
  return {code, std::system_category().message(error)};
}

// An empty file of its own beside `target`, hidden from file dialogs. Made
// with the permissions of the file it replaces, else the usual ones.
Result<std::filesystem::path> make_beside(const std::filesystem::path& target) {
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string suffix = std::to_string(random()) + std::to_string(random());
    std::filesystem::path beside =
        target.parent_path() / ("." + target.filename().string() + ".saving-" + suffix);
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(system_error(SQLITE_CANTOPEN, errno));
    }
    if (replacing) (void)::fchmod(fd, old.st_mode & 07777);
    ::close(fd);
    return beside;
  }
  return std::unexpected(system_error(SQLITE_CANTOPEN, EEXIST));
}

// The rename is on disk only once the folder is; a failure here changes
// nothing the caller could act on, since the new file is already in place.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void> replace_whole(const std::filesystem::path& path, Budget& budget,
                           const std::function<Result<void>(const Connection&)>& write) {
  auto present = is_present(path);
  if (!present) return std::unexpected(present.error());
  auto name = file_name(path);
  if (!name) return std::unexpected(name.error());
  std::filesystem::path target(*name);
  std::error_code ec;
  if (*present && std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    target = std::filesystem::canonical(target, ec);
    if (ec) return std::unexpected(StoreError::Sqlite{SQLITE_CANTOPEN, ec.message()});
  }

  auto beside = make_beside(target);
  if (!beside) return std::unexpected(beside.error());
  MadeFile made(*beside);
  {
    auto writing = begin_write_fresh(*beside, budget);
    if (!writing) return std::unexpected(writing.error());
    if (auto ok = write(writing->db); !ok) return ok;
    if (auto ok = writing->commit(budget); !ok) return ok;
  }  // closed before the rename
  if (auto ok = budget.spend(); !ok) return ok;
  if (::rename(beside->c_str(), target.c_str()) != 0) {
    return std::unexpected(system_error(SQLITE_IOERR, errno));
  }
  made.keep();
  sync_folder(target.parent_path());
  return {};
}

}  // namespace vorlan_store::detail
