/*
 * Works out the per-user folders from a snapshot of the environment. Env::current() gathers the
 * values, base() chooses between an XDG value and the home folder, and app_folder() adds the
 * application's name for config(), cache() and data(), which only compute paths. runtime() goes
 * its own way: it checks and creates a folder on disk, and falls back to a fresh temporary one.
 */
#include "platform/folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace vorlan::platform::folders {
namespace {

namespace fs = std::filesystem;

// False for an empty string too, so unset, empty and relative values are all passed over alike.
bool is_absolute(const std::string& value) {
  return value.starts_with('/');
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from a null pointer, which getenv returns for an unset
  // variable.
  return value ? value : "";
}

std::optional<fs::path> app_folder(const std::string& xdg_value, const std::string& home,
                                   const char* fallback) {
  auto folder = base(xdg_value, home, fallback);
  if (!folder) return std::nullopt;
  return *folder / kApp;
}

}  // namespace

Env Env::current() {
  Env env{variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_CACHE_HOME"),
          variable("XDG_DATA_HOME"), variable("XDG_RUNTIME_DIR")};
  if (is_absolute(env.home)) return env;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry yields 0 with `found` still null, so both are tested. The entry's
  // strings lie in `buffer`, so the home is copied before that goes away.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    env.home = found->pw_dir;
  }
  return env;
}

std::optional<fs::path> base(const std::string& xdg_value, const std::string& home,
                             const char* fallback) {
  if (is_absolute(xdg_value)) return fs::path(xdg_value);
  if (!is_absolute(home)) return std::nullopt;
  return fs::path(home) / fallback;
}

std::optional<fs::path> config(const Env& env) {
  return app_folder(env.config_home, env.home, ".config");
}

std::optional<fs::path> cache(const Env& env) {
  return app_folder(env.cache_home, env.home, ".cache");
}

std::optional<fs::path> data(const Env& env) {
  return app_folder(env.data_home, env.home, ".local/share");
}

std::expected<fs::path, std::string> runtime(const Env& env) {
  if (is_absolute(env.runtime_dir)) {
    struct stat info {};
    if (::stat(env.runtime_dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid()) {
      const fs::path folder = fs::path(env.runtime_dir) / kApp;
      // A folder left by an earlier run is welcome; the checks below apply to it and to a new one
      // alike.
      if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat made {};
        // lstat does not follow links, so a symbolic link under this name is refused even when it
        // leads to a folder of the user's.
        if (::lstat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) &&
            made.st_uid == ::getuid()) {
          return folder;
        }
      }
    }
  }
  // Reached whenever a step above fails, not only when the variable is unset. Each call that gets
  // here makes another folder.
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  std::string pattern = ((error ? fs::path("/tmp") : temp) / "vorlan-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return std::unexpected(std::string(std::strerror(errno)));
  return fs::path(buffer.data());
}

}  // namespace vorlan::platform::folders
