// Where the page and interface fonts are read from.
#include <spdlog/spdlog.h>

#include <string>
#include <system_error>
#include <vector>

#include "files/files.hpp"

#ifndef VORLAN_BUILT_FONTS_DIR
// Empty means the build recorded no folder; fonts_dir_in then skips that step and can return none.
#define VORLAN_BUILT_FONTS_DIR ""
#endif

namespace vorlan {

std::optional<std::filesystem::path> fonts_dir_in(
    const std::optional<std::filesystem::path>& executable_folder,
    const std::filesystem::path& installed, const std::filesystem::path& built) {
  std::vector<std::filesystem::path> candidates;
  if (executable_folder) {
    candidates.push_back(*executable_folder / "../Resources/fonts");
    candidates.push_back(*executable_folder / "fonts");
  }
  if (!installed.empty()) candidates.push_back(installed);
  // With an error code passed in, a folder that can't be examined counts as absent instead of
  // throwing, and the search goes on.
  std::error_code error;
  for (const auto& folder : candidates)
    if (std::filesystem::is_directory(folder, error)) return folder;
  if (!built.empty() && std::filesystem::is_directory(built, error)) return built;

  // Each candidate brings its own trailing comma, so the build's folder or the phrase standing in
  // for it closes the list.
  std::string looked;
  for (const auto& folder : candidates) looked += folder.string() + ", ";
  looked += built.empty() ? std::string("no folder recorded by the build") : built.string();
  spdlog::warn("no fonts folder found (looked in {}): the pages use the system's fonts", looked);
  if (built.empty()) return std::nullopt;
  return built;
}

std::optional<std::filesystem::path> fonts_dir() {
  std::error_code error;
  // Linux's link to the running program: /opt/v/bin/app gives /opt/v/bin, so
  // /opt/v/bin/../Resources/fonts is tried first. If it can't be read, only the installed and
  // built folders remain.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return fonts_dir_in(error ? std::nullopt : std::optional(exe.parent_path()),
                      "/usr/share/vorlan/fonts", VORLAN_BUILT_FONTS_DIR);
}

}  // namespace vorlan
