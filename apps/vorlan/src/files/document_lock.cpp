#include "files/document_lock.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorlan_core/utf8.hpp>

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "files/recovery_lock.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::files {
namespace {

namespace fs = std::filesystem;

std::string this_host() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string this_user() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
  if (const char* user = std::getenv("USER")) return user;
  return std::to_string(::geteuid());
}

// The lock's text: who holds the document, and which file it was when taken.
std::string holder_text(const fs::path& document) {
  std::string text = "pid=" + std::to_string(::getpid()) + "\nhost=" + this_host() +
                     "\nuser=" + this_user() + "\n";
  struct stat st {};
  if (::stat(document.c_str(), &st) == 0)
    text += "device=" + std::to_string(st.st_dev) + "\ninode=" + std::to_string(st.st_ino) + "\n";
  return text;
}

// Readable by every account that can see the folder, so that each of them sees who holds the
// document; written whole after the lock is taken.
void note_holder(const fs::path& lock, const fs::path& document) {
  std::error_code ignored;
  fs::permissions(lock,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ignored);
  const int fd = ::open(lock.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  const std::string text = holder_text(document);
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

// Whether the lock beside a document names a holder on another machine: such a lock is
// respected whatever its advisory lock says, which another machine's holder may not share.
bool held_on_another_host(const fs::path& lock) {
  const auto holder = lock_holder(lock);
  return holder && !holder->host.empty() && holder->host != this_host();
}

}  // namespace

std::optional<fs::path> beside_lock_file(const fs::path& document) {
  std::error_code error;
  fs::path full = fs::absolute(document, error);
  if (error || !full.has_filename()) return std::nullopt;
  const fs::path folder = full.parent_path();
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::nullopt;
  return folder / ("." + full.filename().string() + ".lock");
}

std::optional<Holder> lock_holder(const fs::path& lock) {
  const int fd = ::open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < 4096) {
    text.resize(std::size_t(st.st_size));
    const ssize_t got = ::read(fd, text.data(), text.size());
    text.resize(got > 0 ? std::size_t(got) : 0);
  }
  ::close(fd);
  if (text.empty()) return std::nullopt;
  Holder holder;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "pid") holder.pid = std::strtoll(value.c_str(), nullptr, 10);
    if (key == "host") holder.host = value;
    if (key == "user") holder.user = value;
  }
  return holder;
}

Claim claim(const App& app, const fs::path& document) {
  Claim out;
  // Beside the document, where every account and every home folder sees it; in this account's
  // own locks folder where the document's folder cannot be written.
  const auto beside = beside_lock_file(document);
  const auto file = beside ? beside : document_lock_file(app.recovery_path, document);
  if (!file) return out;  // no folder for locks: nothing to hold
  if (app.document_lock.held() && app.document_lock.file() == *file) {
    out.ours = true;
    return out;
  }
  if (beside && held_on_another_host(*file)) {
    out.elsewhere = true;
    return out;
  }
  out.lock = FileLock::take(*file);
  // Another account's lock that nobody holds any more: its process is gone, so it is taken over.
  if (!out.lock.held() && beside && !held_elsewhere(*file)) {
    std::error_code ignored;
    fs::remove(*file, ignored);
    out.lock = FileLock::take(*file);
  }
  if (!out.lock.held()) {
    out.elsewhere = held_elsewhere(*file);
    return out;
  }
  if (beside) note_holder(*file, document);
  return out;
}

bool open_in_another_window(const App& app, const fs::path& path) {
  const auto beside = beside_lock_file(path);
  const auto file = beside ? beside : document_lock_file(app.recovery_path, path);
  if (!file) return false;
  if (app.document_lock.held() && app.document_lock.file() == *file) return false;
  return held_elsewhere(*file) || (beside && held_on_another_host(*file));
}

void keep_claim(App& app, Claim claim) {
  if (claim.ours) return;
  app.document_lock.release();
  app.document_lock = std::move(claim.lock);
}

bool hold_document(App& app, const std::optional<fs::path>& path) {
  if (!path) {
    app.document_lock.release();
    return true;
  }
  Claim c = claim(app, *path);
  if (c.elsewhere) return false;
  keep_claim(app, std::move(c));
  return true;
}

std::string opened_as_copy(const App& app, const fs::path& path) {
  const std::string name = vorlan_core::utf8::lossy(path.filename().string());
  std::optional<Holder> holder;
  if (const auto beside = beside_lock_file(path)) holder = lock_holder(*beside);
  const bool urdu = app.is_urdu();
  std::string who;
  if (holder && !holder->user.empty() && !holder->host.empty()) {
    const std::string user = vorlan_core::utf8::lossy(holder->user);
    const std::string host = vorlan_core::utf8::lossy(holder->host);
    who = i18n::fill(i18n::view_strings_for(urdu).files.held_by, "{user}", user);
    who = i18n::fill(i18n::fill(who, "{host}", host), "{pid}", std::to_string(holder->pid));
  }
  return i18n::fill(i18n::fill(i18n::view_strings_for(urdu).files.open_as_copy, "{name}", name),
                    "{who}", who);
}

std::string open_elsewhere(const App& app) {
  return std::string(i18n::view_strings_for(app.is_urdu()).files.open_elsewhere);
}

}  // namespace vorlan::files
