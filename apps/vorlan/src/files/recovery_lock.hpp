#pragma once
// Advisory locks a running instance holds: on its recovery file's lock file, so that another
// instance started meanwhile never offers or deletes the live file, and on the open document, so
// that a second instance never writes over it.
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
  // Takes the lock again when its file was removed from under it.
  void renew();
  // Releases the lock and removes its file.
  void release();

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

// The lock file of a recovery file: the same path with the extension "lock".
std::filesystem::path lock_file(const std::filesystem::path& recovery);
// Whether another process (or another lock of this one) holds that lock file.
bool held_elsewhere(const std::filesystem::path& file);
// Whether another process holds the lock of that recovery file.
bool locked_elsewhere(const std::filesystem::path& recovery);
// The "locks" folder beside a run's recovery folder (in the per-user data folder).
std::filesystem::path locks_dir(const std::filesystem::path& recovery);
// The lock file of a document in the locks folder beside this run's recovery folder (made when
// missing), named for the document's device and inode (a file not made yet: its full path);
// none without that folder. Documents in folders this account cannot write are locked here.
std::optional<std::filesystem::path> document_lock_file(
    const std::optional<std::filesystem::path>& recovery, const std::filesystem::path& document);

}  // namespace vorlan::files
