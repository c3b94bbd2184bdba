#include <vorlan_pdf/save.hpp>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan_pdf {

namespace {

PdfError write_error(const std::filesystem::path& target, int error) {
  return PdfError::Write{target.string(), std::strerror(error)};
}

}  // namespace

Result<void> write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  // Beside the target, so that the rename stays on one file system.
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return std::unexpected(write_error(target, errno));

  auto abandon = [&](int error) -> Result<void> {
    ::close(fd);
    ::unlink(name.c_str());
    return std::unexpected(write_error(target, error));
  };

  // mkstemp makes the file private; give it the old file's mode, or the
  // usual mode of a new document.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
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
    ::unlink(name.c_str());
    return std::unexpected(write_error(target, error));
  }
  if (::rename(name.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(name.c_str());
    return std::unexpected(write_error(target, error));
  }
  // The new name is on disk only once its folder is.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace vorlan_pdf
