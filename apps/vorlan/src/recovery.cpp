/*
 * Keeps unsaved work in background copies and brings it back after a session that ended without
 * cleaning up. A copy goes either to the document's own file or to a per-session recovery file,
 * which has a side file naming the original path and a lock file showing that its session is
 * alive. The autosave task works on captured state and reports back through a message, whose
 * handler updates the revision counters. At recovery time, a scan picks the newest copy that no
 * process has locked, and restoring loads it before deleting its files.
 */
#include "recovery.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorlan_store/error.hpp>

#include <cerrno>
#include <fstream>
#include <limits>
#include <sstream>

#include "files.hpp"
#include "platform/folders.hpp"
#include "recovery_lock.hpp"
#include "strings.hpp"
#include "versions_panel.hpp"
#include "writing.hpp"

namespace vorlan::files {
namespace {

std::int64_t start_seconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives a negative count, which is raised to 0 to keep a minus sign out
  // of the file name.
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// The side file's text: written whole, or not at all.
bool write_origin(const std::filesystem::path& file, const std::filesystem::path& origin) {
  const std::string text = origin.string();
  return write_bytes(file, FileBytes(text.begin(), text.end())).has_value();
}

// A missing or unreadable file gives nullopt, while an empty one gives an empty string.
std::optional<std::string> read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

}  // namespace

// ---- The lock ----

std::filesystem::path lock_file(const std::filesystem::path& recovery) {
  return std::filesystem::path(recovery).replace_extension("lock");
}

// Taking the lock can fail quietly: the result then holds the path but no descriptor, and a later
// renew() tries again.
RecoveryLock RecoveryLock::take(const std::filesystem::path& recovery) {
  RecoveryLock lock;
  lock.file_ = lock_file(recovery);
  lock.renew();
  return lock;
}

void RecoveryLock::renew() {
  if (file_.empty()) return;
  if (fd_ >= 0) {
    // Still the file at that name?
    struct stat held {
    }, named{};
    // A lock belongs to the opened file, not to its name. If the name was deleted or now leads to
    // another inode, other processes that open it would not see this lock, so the old descriptor
    // is dropped and the file made again.
    if (::fstat(fd_, &held) == 0 && ::stat(file_.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return;
    ::close(fd_);
    fd_ = -1;
  }
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // LOCK_NB makes this fail at once instead of waiting for another holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

void RecoveryLock::release() {
  if (fd_ < 0) return;
  std::error_code ignored;
  // The name goes while the lock is still held. Closing first would let another process lock the
  // file and then lose its name to this removal.
  std::filesystem::remove(file_, ignored);
  ::close(fd_);
  fd_ = -1;
}

// The source is left with -1, so just one object closes the descriptor.
RecoveryLock::RecoveryLock(RecoveryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)) {}

RecoveryLock& RecoveryLock::operator=(RecoveryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    file_ = std::move(other.file_);
  }
  return *this;
}

RecoveryLock::~RecoveryLock() {
  // Closing drops the lock but leaves the file on disk, unlike release().
  if (fd_ >= 0) ::close(fd_);
}

bool locked_elsewhere(const std::filesystem::path& recovery) {
  const auto file = lock_file(recovery);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared request is refused while an exclusive lock is held, yet two probes do not block each
  // other. The lock goes with the opened file, so one held by this same process also counts as
  // held. The result is stored before close() can change errno.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// ---- Files ----

std::optional<std::filesystem::path> recovery_dir() {
  const auto data = platform::folders::data();
  if (!data) return std::nullopt;
  const auto folder = *data / "recovery";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

// The name carries the time of the call, as in "session-1700000000-4242.vorlan", so a call in a
// later second gives another path. Keep the first result for the whole session.
std::optional<std::filesystem::path> session_recovery_path() {
  const auto folder = recovery_dir();
  if (!folder) return std::nullopt;
  return *folder / ("session-" + std::to_string(start_seconds()) + "-" +
                    std::to_string(::getpid()) + ".vorlan");
}

std::filesystem::path origin_file(const std::filesystem::path& recovery) {
  return std::filesystem::path(recovery).replace_extension("origin");
}

std::optional<std::filesystem::path> leftover_recovery(
    const std::optional<std::filesystem::path>& own) {
  if (!own) return std::nullopt;
  std::error_code error;
  std::optional<std::filesystem::path> best;
  std::optional<std::filesystem::file_time_type> best_time;
  std::filesystem::directory_iterator it(own->parent_path(), error);
  if (error) return std::nullopt;
  for (const auto& entry : it) {
    const auto& p = entry.path();
    if (p.extension() != ".vorlan" || prefs::same_path(p, *own)) continue;
    if (locked_elsewhere(p)) continue;  // another running instance's live file
    std::error_code time_error;
    const auto time = entry.last_write_time(time_error);
    // A file whose time can't be read remains a candidate, but gives way to a timed one: with
    // times none, 20 and 10 in that order, the second file wins.
    const std::optional<std::filesystem::file_time_type> t =
        time_error ? std::nullopt : std::optional(time);
    // A later listed entry wins a tie; an entry without a time ranks below every timed one.
    if (!best || (t && (!best_time || *t >= *best_time)) || (!t && !best_time)) {
      best = p;
      best_time = t;
    }
  }
  return best;
}

void remove_recovery(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  std::filesystem::remove(origin_file(path), error);
}

// ---- Copies ----

Task autosave(App& app) {
  auto& copy = app.auto_copy;
  const auto revision = app.editor.revision;
  // Nothing to do while a copy is under way, when the document matches its saved state, or when
  // this revision has already been copied.
  if (copy.running || revision == app.editor.saved_revision || copy.revision == revision)
    return Task::none();

  const bool in_place = app.path && format_of(*app.path) == Format::Vorlan;
  std::filesystem::path target;
  if (in_place) {
    target = *app.path;
  } else {
    if (!app.recovery_path) return Task::none();
    target = *app.recovery_path;
    app.recovery_lock.renew();
    // The side file names the copied document's own path, or is gone when it has none, so a
    // restore never installs a document under another one's path.
    const auto side = origin_file(target);
    if (app.path) {
      (void)write_origin(side, *app.path);
    } else {
      std::error_code ignored;
      std::filesystem::remove(side, ignored);
    }
  }

  // Blocks a second copy until autosaved() clears it.
  copy.running = true;
  writing::log_writing(app);
  std::optional<versions::DailyVersion> daily;
  if (in_place) daily = versions::daily_version_due(app, target);

  auto script = app.editor.script;
  auto serial = store_serial(app);
  // The task carries the document count and revision from its start, so autosaved() can tell what
  // the result belongs to.
  const std::uint64_t generation = app.document_count;
  return Task::perform([target = std::move(target), script = std::move(script),
                        serial = std::move(serial), daily = std::move(daily), generation, revision,
                        recovery = !in_place]() -> std::optional<Message> {
    // Must come before the save, while the target still has its earlier content.
    if (daily)
      (void)vorlan_store::keep_saved_as_daily(daily->path, daily->episode, daily->label,
                                              daily->since);
    AutosaveResult result{generation, revision, std::nullopt, recovery};
    if (auto saved = vorlan_store::save_serial(target, script, serial ? &*serial : nullptr); !saved)
      result.error = vorlan_store::message(saved.error());
    return Message::autosaved(std::move(result));
  });
}

void autosaved(App& app, const AutosaveResult& result) {
  auto& copy = app.auto_copy;
  // Cleared ahead of every return below, since a failed or outdated result would otherwise stop
  // all later copies.
  copy.running = false;
  if (result.error) {
    if (copy.error_shown) return;
    copy.error_shown = true;
    const auto& s = i18n::strings_for(app.ui_language);
    app.toast(
        std::string(s.couldnt_save_prefix) + *result.error + std::string(s.check_folder_suffix),
        std::nullopt, false);
    return;
  }
  // Another document was opened while the copy ran: a result started at count 3 says nothing about
  // document 4.
  if (result.document != app.document_count) return;
  copy.revision = result.revision;
  // Only a copy in the document's own file counts as a save. If the copy took revision 7 and
  // editing has reached 9, the saved revision becomes 7 and the document still shows as changed.
  if (!result.recovery && app.editor.revision >= result.revision)
    app.editor.saved_revision = result.revision;
}

Task restore(App& app, const std::filesystem::path& recovery) {
  std::optional<std::filesystem::path> origin;
  // Read now, because remove_recovery() below deletes the side file too.
  if (auto text = read_text(origin_file(recovery))) origin = std::filesystem::path(*text);
  auto loaded = vorlan_store::load_serial(recovery);
  // A failed load leaves the recovery files in place.
  if (!loaded) {
    const auto& s = i18n::strings_for(app.ui_language);
    app.toast(std::string(s.couldnt_open_prefix) + vorlan_store::message(loaded.error()),
              std::nullopt, false);
    return Task::none();
  }
  app.set_document(std::move(loaded->script), std::move(loaded->serial), std::move(origin));
  // A value that ordinary revisions do not reach, so the restored document counts as unsaved and
  // autosave will copy it.
  app.editor.saved_revision = std::numeric_limits<std::uint64_t>::max();
  remove_recovery(recovery);
  // The lock file stays if a process still holds it, for removing the name would hide that lock
  // from later probes.
  if (!locked_elsewhere(recovery)) {
    std::error_code ignored;
    std::filesystem::remove(lock_file(recovery), ignored);
  }
  app.toast_shown.reset();
  app.scroll_y = 0;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, 0.0f);
}

}  // namespace vorlan::files
