#pragma once
// Clearing away what this program's own writers leave behind when a run ends without finishing:
// the files written beside a target before their rename, and the lock files of runs that ended.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace vorlan::files {

// Whether `name` is one this program gives a file written beside its target, in the one exact
// form every writer gives it (".NAME.~vorlan-HEX16", vorlan_core/beside_name.hpp) with the
// store's journal of it, and "prefs.tmp" in the configuration folder only (`config_folder`).
bool is_leftover_name(std::string_view name, bool config_folder = false);

// Removes from each folder the files with a leftover name, and in `lock_folders` the lock files,
// that no live process has open (for the lock files: holds locked) and that were last changed
// before `before`; the number removed. "prefs.tmp" counts only in `config_folder`.
std::size_t sweep_folders(const std::vector<std::filesystem::path>& folders,
                          const std::vector<std::filesystem::path>& lock_folders,
                          std::filesystem::file_time_type before,
                          const std::optional<std::filesystem::path>& config_folder = std::nullopt);

// At start: the recovery and lock folders, the preferences folder and the folders of the recent
// documents, for files left more than a minute ago.
void sweep_at_start(const App& app);

}  // namespace vorlan::files
