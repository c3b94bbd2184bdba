// Where the preferences file lives, and reading and writing it. Writing goes to a new file beside
// it under a name of its own, flushed to disk before it is renamed over the file: a crash or a
// full disk leaves either the old file or the new one, and two instances saving at once each
// rename a whole file in, so a reader never sees half of one or a mix of both.
#include "settings/prefs.hpp"

#include <pwd.h>
#include <unistd.h>
#include <vorlan_formats/docx.hpp>

#include <cstdlib>
#include <fstream>
#include <span>
#include <system_error>

namespace vorlan::prefs {
namespace {

namespace fs = std::filesystem;

// A real file is a few kilobytes (36 paths and a few lesson names). A larger one is damaged or
// hostile; only its first part is read, up to its last whole line.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::optional<fs::path> absolute_dir(const char* value) {
  if (!value || !*value) return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The account's home folder from the password database.
std::optional<fs::path> account_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  return absolute_dir(found->pw_dir);
}

// The file lists the paths of recent documents: it is no one else's to read.
constexpr unsigned kPrivateFile = 0600;

}  // namespace

std::optional<fs::path> config_folder(const char* xdg_config_home, const char* home) {
  const auto home_dir = absolute_dir(home);
  if (!home_dir) return std::nullopt;
  if (auto xdg = absolute_dir(xdg_config_home)) return xdg;
  return *home_dir / ".config";
}

std::optional<fs::path> config_folder() {
  const char* home = std::getenv("HOME");
  if (absolute_dir(home)) return config_folder(std::getenv("XDG_CONFIG_HOME"), home);
  const auto account = account_home();
  if (!account) return std::nullopt;
  return config_folder(std::getenv("XDG_CONFIG_HOME"), account->c_str());
}

fs::path path_in(const fs::path& config) {
  return config / "vorlan" / "prefs.txt";
}

std::optional<fs::path> path() {
  const auto config = config_folder();
  if (!config) return std::nullopt;
  return path_in(*config);
}

Prefs load(const fs::path& file, i18n::UiLang system) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return parse_text({}, system);
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return parse_text({}, system);
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) {
    const std::size_t last = text.rfind('\n', kMaxFileBytes - 1);
    text.resize(last == std::string::npos ? 0 : last + 1);
  }
  return parse_text(text, system);
}

void save(const fs::path& file, const Prefs& prefs) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  const std::string text = write_text(prefs);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // A failure leaves the old file as it was; the next change tries again.
  (void)vorlan_formats::docx::save(file, std::span(bytes, text.size()), kPrivateFile);
}

std::uint64_t next_ticket(WriteOrder& order) {
  return ++order.asked;
}

void save_in_order(WriteOrder& order, std::uint64_t ticket, const fs::path& file,
                   const Prefs& prefs) {
  const std::lock_guard lock(order.mutex);
  if (ticket <= order.written) return;
  order.written = ticket;
  save(file, prefs);
}

}  // namespace vorlan::prefs
