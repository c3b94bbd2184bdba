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
// document; written whole after the lock is taken. The text is written over the file's start and
// the file then cut to it, never emptied first: a file cut to nothing is flushed to disk as it is
// closed (the file system's guard for a file replaced by truncating it), and on a busy disk that
// close holds up the frame that opens the document for a tenth of a second or more.
void note_holder(const fs::path& lock, const fs::path& document) {
  std::error_code ignored;
  fs::permissions(lock,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ignored);
  const int fd = ::open(lock.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  const std::string text = holder_text(document);
  if (::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()))
    (void)::ftruncate(fd, off_t(text.size()));
  ::close(fd);
}

// Whether the lock beside a document names a holder on another machine: such a lock is
// respected whatever its advisory lock says, which another machine's holder may not share.
bool held_on_another_host(const fs::path& lock) {
  const auto holder = lock_holder(lock);
  return holder && !holder->host.empty() && holder->host != this_host();
}

}  // namespace

fs::path resolved_document(const fs::path& document) {
  std::error_code error;
  const fs::path full = fs::absolute(document, error);
  if (error) return document;
  fs::path real = fs::weakly_canonical(full, error);
  return error ? full.lexically_normal() : real;
}

std::optional<fs::path> beside_lock_file(const fs::path& document) {
  const fs::path full = resolved_document(document);
  if (!full.has_filename()) return std::nullopt;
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

namespace {

// The two lock files of a document: beside it (none where its folder cannot be written) and in
// this account's locks folder by its device and inode (none without that folder).
struct LockFiles {
  std::optional<fs::path> beside;
  std::optional<fs::path> by_file;
};

LockFiles lock_files(const App& app, const fs::path& document) {
  return {beside_lock_file(document),
          document_lock_file(app.recovery_path, resolved_document(document))};
}

// Whether this application holds either of the document's locks: the file is its own document,
// under this name or another.
bool held_here(const App& app, const LockFiles& files) {
  return (files.beside && app.document_lock.held() && app.document_lock.file() == *files.beside) ||
         (files.by_file && app.document_inode_lock.held() &&
          app.document_inode_lock.file() == *files.by_file);
}

}  // namespace

Claim claim(const App& app, const fs::path& document) {
  Claim out;
  // Beside the document's own file (a link followed), where every account and every home folder
  // sees it; and always by the file's device and inode too, which every name of the file shares.
  const LockFiles files = lock_files(app, document);
  if (!files.beside && !files.by_file) return out;  // no folder for locks: nothing to hold
  if (held_here(app, files)) {
    out.ours = true;
    return out;
  }
  if (files.beside && held_on_another_host(*files.beside)) {
    out.elsewhere = true;
    return out;
  }
  if (files.by_file) {
    out.inode = FileLock::take(*files.by_file);
    if (!out.inode.held() && held_elsewhere(*files.by_file)) {
      out.elsewhere = true;
      return out;
    }
  }
  if (!files.beside) return out;
  const fs::path& beside = *files.beside;
  out.lock = FileLock::take(beside);
  // A lock that nobody holds any more: its process is gone, so it is taken over.
  if (!out.lock.held() && !held_elsewhere(beside)) {
    std::error_code ignored;
    fs::remove(beside, ignored);
    out.lock = FileLock::take(beside);
  }
  if (!out.lock.held()) {
    // Held, or another account's lock that can be neither taken nor removed here (a shared
    // folder where only its owner may remove it): either way, not this window's to write.
    std::error_code ignored;
    out.elsewhere = held_elsewhere(beside) || fs::exists(beside, ignored);
    if (out.elsewhere) out.inode.release();
    return out;
  }
  note_holder(beside, document);
  return out;
}

bool held_on_another_machine(const fs::path& document) {
  const auto beside = beside_lock_file(document);
  return beside && held_on_another_host(*beside);
}

void let_go_of_other_machine(const fs::path& document) {
  const auto beside = beside_lock_file(document);
  if (!beside || !held_on_another_host(*beside) || held_elsewhere(*beside)) return;
  std::error_code ignored;
  fs::remove(*beside, ignored);
}

void let_go(Claim& claim) {
  if (claim.ours) return;
  claim.lock.release();
  claim.inode.release();
}

bool open_in_another_window(const App& app, const fs::path& path) {
  const LockFiles files = lock_files(app, path);
  if (held_here(app, files)) return false;
  return (files.beside && (held_elsewhere(*files.beside) || held_on_another_host(*files.beside))) ||
         (files.by_file && held_elsewhere(*files.by_file));
}

void keep_claim(App& app, Claim claim) {
  if (claim.ours) return;
  app.document_lock.release();
  app.document_inode_lock.release();
  app.document_lock = std::move(claim.lock);
  app.document_inode_lock = std::move(claim.inode);
}

void hold_file_again(App& app) {
  if (!app.path) return;
  const auto by_file = document_lock_file(app.recovery_path, resolved_document(*app.path));
  if (!by_file || (app.document_inode_lock.held() && app.document_inode_lock.file() == *by_file))
    return;
  FileLock fresh = FileLock::take(*by_file);
  if (!fresh.held()) return;
  app.document_inode_lock.release();
  app.document_inode_lock = std::move(fresh);
}

bool hold_document(App& app, const std::optional<fs::path>& path) {
  if (!path) {
    app.document_lock.release();
    app.document_inode_lock.release();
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
