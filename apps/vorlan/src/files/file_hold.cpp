// The lock on a document's file itself (files/recovery_lock.hpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/recovery_lock.hpp"

namespace vorlan::files {
namespace {

// The byte locked: far past the end of any script, and far from the bytes the store locks
// (from 1 GiB on), so that the store's own locks and this one never meet.
constexpr off_t kHeldByte = off_t(1) << 62;

struct flock held_byte(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kHeldByte;
  range.l_len = 1;
  range.l_pid = 0;  // an open file description's lock says no process
  return range;
}

// The file opened without waiting on a pipe, and only when it is a plain file.
int open_plain(const std::filesystem::path& document, int flags, struct stat& st) {
  const int fd = ::open(document.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FileHold FileHold::take(const std::filesystem::path& document) {
  FileHold hold;
  struct stat st {};
  short type = F_WRLCK;
  int fd = open_plain(document, O_RDWR, st);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A file this account may only read is held for reading: no window writes it from here, and
    // a window that would write it meets this one.
    type = F_RDLCK;
    fd = open_plain(document, O_RDONLY, st);
  }
  if (fd < 0) return hold;
  struct flock range = held_byte(type);
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    ::close(fd);
    return hold;
  }
  hold.fd_ = fd;
  hold.device_ = std::uint64_t(st.st_dev);
  hold.inode_ = std::uint64_t(st.st_ino);
  return hold;
}

bool FileHold::holds(const std::filesystem::path& document) const {
  if (fd_ < 0) return false;
  struct stat st {};
  return ::stat(document.c_str(), &st) == 0 && std::uint64_t(st.st_dev) == device_ &&
         std::uint64_t(st.st_ino) == inode_;
}

void FileHold::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  device_ = inode_ = 0;
}

FileHold::FileHold(FileHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      device_(std::exchange(other.device_, 0)),
      inode_(std::exchange(other.inode_, 0)) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    device_ = std::exchange(other.device_, 0);
    inode_ = std::exchange(other.inode_, 0);
  }
  return *this;
}

FileHold::~FileHold() {
  release();
}

bool file_held(const std::filesystem::path& document) {
  struct stat st {};
  const int fd = open_plain(document, O_RDONLY, st);
  if (fd < 0) return false;
  struct flock range = held_byte(F_WRLCK);
  const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace vorlan::files
