#pragma once
// Advisory locks a running instance holds: on its recovery file's lock file, so that another
// instance started meanwhile never offers or deletes the live file, and on the open document, so
// that a second instance never writes over it.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace vorlan::files {

class FileLock {
 public:
  FileLock() = default;
  // Creates the lock file and takes an exclusive lock on it; an empty lock when either fails.
  static FileLock take(const std::filesystem::path& file);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool held() const { return fd_ >= 0; }
  const std::filesystem::path& file() const { return file_; }
  int fd() const { return fd_; }
  // Takes the lock again when its file was removed from under it.
  void renew();
  // Releases the lock and removes its file.
  void release();

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

// An advisory lock on a document's file itself, held by an open file description on one byte far
// beyond any content (where the store's own locks never reach): every name of the file, every
// data folder and every account on this machine meets it, and it goes with the process that
// held it, however that ended. Nothing is ever written to the file through it.
class FileHold {
 public:
  FileHold() = default;
  // Opens the file (links followed) and locks it: for writing where this account may write it,
  // else for reading. Empty when it cannot be opened, is no plain file, or another window holds
  // it.
  static FileHold take(const std::filesystem::path& document);
  FileHold(FileHold&& other) noexcept;
  FileHold& operator=(FileHold&& other) noexcept;
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  ~FileHold();

  bool held() const { return fd_ >= 0; }
  // Whether the file at that name is the one held (its device and inode).
  bool holds(const std::filesystem::path& document) const;
  void release();

 private:
  int fd_ = -1;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};
// Whether a window (of this process or another) holds that file's lock.
bool file_held(const std::filesystem::path& document);

// The lock file of a recovery file: the same path with the extension "lock".
std::filesystem::path lock_file(const std::filesystem::path& recovery);
// Whether another process (or another lock of this one) holds that lock file.
bool held_elsewhere(const std::filesystem::path& file);
// Whether another process holds the lock of that recovery file.
bool locked_elsewhere(const std::filesystem::path& recovery);
// The "locks" folder beside a run's recovery folder (in the per-user data folder), where earlier
// versions kept their documents' locks; only swept now.
std::filesystem::path locks_dir(const std::filesystem::path& recovery);

}  // namespace vorlan::files
