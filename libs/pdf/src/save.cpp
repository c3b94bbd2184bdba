#include <vorlan_pdf/save.hpp>

#include <vorlan_core/beside_name.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan_pdf {

namespace {

PdfError write_error(const std::filesystem::path& target, std::string detail) {
  return PdfError::Write{target.string(), std::move(detail)};
}

PdfError system_error(const std::filesystem::path& target, int error) {
  return PdfError::Write{target.string(), std::strerror(error), error};
}

bool is_private(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// A new file of its own beside the target, under the one hidden name every writer beside a
// target gives (the form the start-up sweep knows), made exclusively so that nothing already
// there is written through.
int make_beside(int folder, const std::string& name, mode_t mode, std::string& made) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = vorlan_core::beside::name_for(name, vorlan_core::beside::random_number());
    const int fd =
        ::openat(folder, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

Result<void> write_in(int folder, const std::filesystem::path& target,
                      std::span<const std::uint8_t> bytes, const WriteOptions& options) {
  const std::string name = target.filename().string();
  // The new file takes the old file's mode, or the usual mode of a new
  // document, unless it is told otherwise.
  struct stat old {};
  const mode_t mode = options.mode ? mode_t(*options.mode & 07777)
                      : ::fstatat(folder, name.c_str(), &old, 0) == 0 ? (old.st_mode & 07777)
                                                                      : 0644;
  std::string temporary;
  const int fd = make_beside(folder, name, mode, temporary);
  if (fd < 0) return std::unexpected(system_error(target, errno));

  auto abandon = [&](int error) -> Result<void> {
    ::close(fd);
    ::unlinkat(folder, temporary.c_str(), 0);
    return std::unexpected(system_error(target, error));
  };
  // The process's umask must not narrow the mode asked for.
  if (::fchmod(fd, mode) != 0) return abandon(errno);

  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    return std::unexpected(system_error(target, error));
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    return std::unexpected(system_error(target, error));
  }
  // The new name is on disk only once its folder is.
  (void)::fsync(folder);
  return {};
}

}  // namespace

Result<void> write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                        const WriteOptions& options) {
  // Beside the target, so that the rename stays on one file system.
  const std::filesystem::path folder_path =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (options.private_folder ? O_NOFOLLOW : 0);
  const int folder = ::open(folder_path.c_str(), flags);
  if (folder < 0) return std::unexpected(system_error(target, errno));
  struct stat st {};
  Result<void> written;
  if (options.private_folder && (::fstat(folder, &st) != 0 || !is_private(st)))
    written =
        std::unexpected(write_error(target, folder_path.string() + " is not a private folder"));
  else
    written = write_in(folder, target, bytes, options);
  ::close(folder);
  return written;
}

}  // namespace vorlan_pdf
