#pragma once
// The advisory lock a running instance holds on its recovery file's lock file, so that another
// instance started meanwhile never offers or deletes the live file.
#include <filesystem>
#include <optional>

namespace vorlan::files {

class RecoveryLock {
 public:
  RecoveryLock() = default;
  // Creates the lock file beside the recovery file and takes an exclusive lock on it; an empty
  // lock when either fails.
  static RecoveryLock take(const std::filesystem::path& recovery);
  RecoveryLock(RecoveryLock&& other) noexcept;
  RecoveryLock& operator=(RecoveryLock&& other) noexcept;
  RecoveryLock(const RecoveryLock&) = delete;
  RecoveryLock& operator=(const RecoveryLock&) = delete;
  ~RecoveryLock();

  bool held() const { return fd_ >= 0; }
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
// Whether another process holds the lock of that recovery file.
bool locked_elsewhere(const std::filesystem::path& recovery);

}  // namespace vorlan::files
