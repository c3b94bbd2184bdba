#pragma once
// The application's per-user folders: configuration, cache and data under the XDG base
// folders (else the usual folders of the home), and a private runtime folder. Each lookup reads
// the environment when it is called; nothing is created except the runtime folder.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace vorlan::platform::folders {

// The folder name of the application inside each base folder.
inline constexpr const char* kApp = "vorlan";

// The environment values a lookup depends on; empty for an unset variable.
struct Env {
  std::string home;
  std::string config_home;  // XDG_CONFIG_HOME
  std::string cache_home;   // XDG_CACHE_HOME
  std::string data_home;    // XDG_DATA_HOME
  std::string runtime_dir;  // XDG_RUNTIME_DIR

  // The process's own environment; the home falls back to the password database.
  static Env current();
};

// The base folder from its XDG value when that is an absolute path, else `fallback` (such as
// ".cache") inside the home folder; none without an absolute home.
std::optional<std::filesystem::path> base(const std::string& xdg_value, const std::string& home,
                                          const char* fallback);

// The application's folders: base / "vorlan".
std::optional<std::filesystem::path> config(const Env& env = Env::current());
std::optional<std::filesystem::path> cache(const Env& env = Env::current());
std::optional<std::filesystem::path> data(const Env& env = Env::current());

// A folder only this user can enter, for files that must not outlive the session: "vorlan" in
// XDG_RUNTIME_DIR when that is an absolute folder, created with mode 0700; else a new folder
// made by mkdtemp in the system's temporary folder. The error is the system's text.
[[nodiscard]] std::expected<std::filesystem::path, std::string> runtime(
    const Env& env = Env::current());

}  // namespace vorlan::platform::folders
