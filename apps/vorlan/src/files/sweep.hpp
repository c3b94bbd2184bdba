#pragma once
// Clearing away what this program's own writers leave behind when a run ends without finishing:
// the files written beside a target before their rename, and the lock files of runs that ended.
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace vorlan::files {

// Whether `name` is one this program gives a file written beside its target: ".NAME.saving-N"
// with its journal (the store), ".NAME.XXXXXX" for a PDF or CSV, ".NAME.HEX16.part" (byte
// writers) and "prefs.tmp".
bool is_leftover_name(std::string_view name);

// Removes from each folder the files with a leftover name, and in `lock_folders` the lock files,
// that no live process has open (for the lock files: holds locked) and that were last changed
// before `before`; the number removed.
std::size_t sweep_folders(const std::vector<std::filesystem::path>& folders,
                          const std::vector<std::filesystem::path>& lock_folders,
                          std::filesystem::file_time_type before);

// At start: the recovery and lock folders, the preferences folder and the folders of the recent
// documents, for files left more than a minute ago.
void sweep_at_start(const App& app);

}  // namespace vorlan::files
