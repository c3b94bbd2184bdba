/*
 * Deletes what ended runs left on disk, in two passes with different proofs that a file is
 * abandoned. Half-written files are picked by name, type and age, then dropped from the list if
 * their device and inode are open in some process. Lock files are picked by extension and age,
 * then kept if somebody holds the lock. sweep_at_start gathers the folders from the application's
 * paths and sets the age limit. A file or folder that cannot be examined is passed over.
 */
#include "files/sweep.hpp"

#include <sys/stat.h>
#include <vorlan_core/beside_name.hpp>

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>
#include <utility>

#include "files/recovery.hpp"
#include "files/recovery_lock.hpp"
#include "settings/prefs.hpp"

namespace vorlan::files {
namespace {

namespace fs = std::filesystem;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Every (device, inode) that a process of this machine has open, as far as /proc shows.
std::set<std::pair<dev_t, ino_t>> open_files() {
  // A process whose fd folder may not be listed, such as another account's, adds nothing here.
  std::set<std::pair<dev_t, ino_t>> out;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.empty() || !std::ranges::all_of(pid, is_digit)) continue;
    std::error_code listing;
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", listing)) {
      struct stat st {};
      // stat follows the fd link to the open file itself, so the match does not depend on the name
      // it was opened under.
      if (::stat(fd.path().c_str(), &st) == 0) out.emplace(st.st_dev, st.st_ino);
    }
  }
  return out;
}

bool changed_before(const fs::path& file, fs::file_time_type before) {
  std::error_code error;
  const auto time = fs::last_write_time(file, error);
  // A time that cannot be read counts as too recent, so the file stays.
  return !error && time < before;
}

}  // namespace

bool is_leftover_name(std::string_view name, bool config_folder) {
  // The preferences' own file, written beside them.
  if (name == "prefs.tmp") return config_folder;
  return vorlan_core::beside::is_beside_name(name);
}

std::size_t sweep_folders(const std::vector<fs::path>& folders,
                          const std::vector<fs::path>& lock_folders, fs::file_time_type before,
                          const std::optional<fs::path>& config_folder) {
  // Candidates are gathered first so that /proc is walked once, and not at all when nothing was
  // found.
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& folder : folders) {
    const bool config = config_folder && prefs::same_path(folder, *config_folder);
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (is_leftover_name(entry.path().filename().string(), config) &&
          entry.is_regular_file(error) && changed_before(entry.path(), before))
        found.push_back(entry.path());
  }
  std::size_t removed = 0;
  if (!found.empty()) {
    const auto in_use = open_files();
    for (const auto& file : found) {
      struct stat st {};
      if (::stat(file.c_str(), &st) != 0 || in_use.contains({st.st_dev, st.st_ino})) continue;
      // remove gives false for a file that is already gone, so only real deletions are counted.
      if (fs::remove(file, error)) ++removed;
    }
  }
  // A lock file nobody holds belongs to a run that ended without closing its window.
  for (const auto& folder : lock_folders)
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const auto& file = entry.path();
      // The age test also spares a lock file just created whose owner has not locked it yet.
      if (file.extension() != ".lock" || !changed_before(file, before) || held_elsewhere(file))
        continue;
      if (fs::remove(file, error)) ++removed;
    }
  return removed;
}

void sweep_at_start(const App& app) {
  std::vector<fs::path> folders, locks;
  if (app.recovery_path) {
    folders.push_back(app.recovery_path->parent_path());
    locks.push_back(app.recovery_path->parent_path());
    locks.push_back(locks_dir(*app.recovery_path));
  }
  if (app.prefs_path) folders.push_back(app.prefs_path->parent_path());
  for (const auto& recent : app.recents)
    if (recent.has_parent_path()) folders.push_back(recent.parent_path());
  // unique drops only neighbouring duplicates, hence the sort; recent documents often share a
  // folder.
  std::ranges::sort(folders);
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::optional<fs::path> config;
  if (app.prefs_path) config = app.prefs_path->parent_path();
  (void)sweep_folders(folders, locks, fs::file_time_type::clock::now() - std::chrono::minutes(1),
                      config);
}

}  // namespace vorlan::files
