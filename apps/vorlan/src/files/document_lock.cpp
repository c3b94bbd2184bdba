#include "files/document_lock.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorlan_core/utf8.hpp>

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "files/files.hpp"
#include "files/recovery.hpp"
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
// document; written whole after the lock is taken, through the lock's own descriptor (never by
// its name, which another account may have made a link meanwhile). The text is written over the
// file's start and the file then cut to it, never emptied first: a file cut to nothing is flushed
// to disk as it is closed (the file system's guard for a file replaced by truncating it), and on
// a busy disk that close holds up the frame that opens the document for a tenth of a second or
// more.
void note_holder(const FileLock& lock, const fs::path& document) {
  const int fd = lock.fd();
  if (fd < 0) return;
  (void)::fchmod(fd, 0644);
  const std::string text = holder_text(document);
  if (::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()))
    (void)::ftruncate(fd, off_t(text.size()));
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
  // Only beside a document of this program's own: a script of another format, or a link to a
  // file of any other kind, gets no file of ours put beside it.
  if (!full.has_filename() || format_of(full) != Format::Vorlan) return std::nullopt;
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

// Whether this application holds the document already: the file is its own document, under
// this name or another.
bool held_here(const App& app, const fs::path& file, const std::optional<fs::path>& beside) {
  return app.document_hold.holds(file) ||
         (beside && app.document_lock.held() && app.document_lock.file() == *beside);
}

}  // namespace

Claim claim(const App& app, const fs::path& document) {
  Claim out;
  const fs::path file = resolved_document(document);
  const auto beside = beside_lock_file(document);
  if (held_here(app, file, beside)) {
    out.ours = true;
    return out;
  }
  // Another machine's window may not share this machine's locks on the file: its note beside
  // the document is respected.
  if (beside && held_on_another_host(*beside)) {
    out.elsewhere = true;
    return out;
  }
  // On this machine the lock on the file itself decides, whatever the name, the data folder or
  // the account; it goes with its process, so a window that is gone holds nothing.
  std::error_code error;
  if (fs::exists(file, error)) {
    out.inode = FileHold::take(file);
    if (!out.inode.held() && file_held(file)) {
      out.elsewhere = true;
      return out;
    }
  }
  if (!beside) return out;
  // The note of who holds it. One left by a window gone is taken over; one that can be neither
  // taken nor removed (another account's, in a folder where only a file's owner may remove it)
  // is left as it is, and the document is this window's all the same.
  out.lock = FileLock::take(*beside);
  if (!out.lock.held() && !held_elsewhere(*beside)) {
    fs::remove(*beside, error);
    out.lock = FileLock::take(*beside);
  }
  if (!out.lock.held() && held_elsewhere(*beside) && !out.inode.held()) {
    // A window writing a file not made yet, under this name.
    out.elsewhere = true;
    return out;
  }
  if (out.lock.held()) note_holder(out.lock, document);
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
  const fs::path file = resolved_document(path);
  const auto beside = beside_lock_file(path);
  if (held_here(app, file, beside)) return false;
  return file_held(file) || (beside && (held_elsewhere(*beside) || held_on_another_host(*beside)));
}

void release_document(App& app) {
  app.document_lock.release();
  // Closing a descriptor of the file drops every lock this process holds on it, the store's
  // among them: an automatic copy writing it now finishes first.
  const auto gate = save_gate(app);
  const std::lock_guard held(gate->mutex);
  app.document_hold.release();
}

void keep_claim(App& app, Claim claim) {
  if (claim.ours) return;
  release_document(app);
  app.document_lock = std::move(claim.lock);
  app.document_hold = std::move(claim.inode);
}

void hold_file_again(App& app) {
  if (!app.path) return;
  const fs::path file = resolved_document(*app.path);
  if (app.document_hold.holds(file)) return;
  FileHold fresh = FileHold::take(file);
  if (!fresh.held()) return;
  app.document_hold = std::move(fresh);
}

bool hold_document(App& app, const std::optional<fs::path>& path) {
  if (!path) {
    release_document(app);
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
