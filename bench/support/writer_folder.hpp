#pragma once
// A folder of its own for a benchmark that drives the window as a writer meets it: the document,
// the preferences file and the recovery folder live there, so that copies and the remembered
// place are written as for a writer. Header-only, since only the programs that link the
// application use it.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.hpp"
#include "files/recovery_lock.hpp"

namespace vorlan_bench {

// A folder of its own under the temporary folder, named from `prefix`, removed at exit.
inline std::filesystem::path scratch_folder(const std::string& prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(name.data())) return std::filesystem::temp_directory_path();
  static std::vector<std::filesystem::path> made;
  if (made.empty())
    std::atexit([] {
      std::error_code ignored;
      for (const auto& folder : made) std::filesystem::remove_all(folder, ignored);
    });
  made.emplace_back(name);
  return name;
}

// The application's preferences and this run's recovery file in `folder`, the recovery file held
// as the window holds it.
inline void write_in(vorlan::App& app, const std::filesystem::path& folder) {
  app.prefs_path = folder / "prefs.txt";
  app.recovery_path = folder / "recovery" / "session-1-1.vorlan";
  app.recovery_lock = vorlan::files::FileLock::take(vorlan::files::lock_file(*app.recovery_path));
}

}  // namespace vorlan_bench
