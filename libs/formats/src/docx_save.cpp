#include <vorlan_formats/docx.hpp>

#include <vorlan_core/beside_name.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorlan_formats::docx {
namespace {

FileError os_error(int code) {
  return FileError{std::strerror(code), code};
}

// Closes the descriptor and removes the unfinished file unless released.
struct Partial {
  int fd = -1;
  std::filesystem::path path;
  ~Partial() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// Writes the whole of `bytes` over the file's start and cuts it there, then syncs it: the file
// keeps its inode, so every hard link of it reads the new text.
bool write_over(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

}  // namespace

std::filesystem::path named_file(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::error_code error;
    const std::filesystem::path to = std::filesystem::read_symlink(at, error);
    if (error) return path;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return path;
}

std::string message(const FileError& error) {
  return error.detail;
}

std::expected<void, FileError> save(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes,
                                    std::optional<unsigned> wanted) {
  if (!path.has_filename()) return std::unexpected(os_error(EISDIR));
  // Through a link: its file is the one written.
  if (const auto named = named_file(path); named != path) return save(named, bytes, wanted);
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();

  // Keep the permissions of a file being replaced; a new file gets 0666
  // less the umask, as any file the user saves.
  mode_t mode = 0666;
  struct stat existing {};
  const bool replacing = ::stat(path.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) return std::unexpected(os_error(EISDIR));
  if (replacing) mode = existing.st_mode & 07777;
  if (wanted) mode = mode_t(*wanted & 07777);
  const bool exact = replacing || wanted;

  // The new file lives beside the target (one file system, so the rename is
  // atomic), hidden, under a name no other writer picks.
  Partial partial;
  for (int attempt = 0; attempt < 8 && partial.fd < 0; ++attempt) {
    const auto candidate =
        folder / vorlan_core::beside::name_for(path.filename().string(),
                                               vorlan_core::beside::random_number());
    // Never more open than it ends, not even while it is written.
    partial.fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (partial.fd >= 0) {
      partial.path = candidate;
    } else if (errno != EEXIST) {
      return std::unexpected(os_error(errno));
    }
  }
  if (partial.fd < 0) return std::unexpected(os_error(EEXIST));
  if (exact) ::fchmod(partial.fd, mode);  // the umask must not narrow it

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(partial.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(partial.fd) != 0) return std::unexpected(os_error(errno));
  const int fd = partial.fd;
  partial.fd = -1;
  if (::close(fd) != 0) return std::unexpected(os_error(errno));
  // A file with other names (hard links) is written over in place once the new text is safe
  // on disk beside it, so that every name keeps reading it; should that fail part-way, the new
  // file takes its place as for any other file.
  if (replacing && existing.st_nlink > 1 && S_ISREG(existing.st_mode)) {
    const int target = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool over = target >= 0 && write_over(target, bytes);
    if (target >= 0 && ::close(target) != 0 && over) return std::unexpected(os_error(errno));
    if (over) return {};  // the file beside it goes with `partial`
  }
  if (::rename(partial.path.c_str(), path.c_str()) != 0) return std::unexpected(os_error(errno));
  partial.path.clear();
  // The new name is on disk only once its folder is.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace vorlan_formats::docx
