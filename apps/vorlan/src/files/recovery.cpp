#include "files/recovery.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorlan_core/script_copy.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>
#include <vorlan_store/error.hpp>
#include <vorlan_store/serial.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

#include "annotations/writing.hpp"
#include "files/files.hpp"
#include "files/recovery_lock.hpp"
#include "files/versions_panel.hpp"
#include "files/write_gate.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "platform/folders.hpp"

namespace vorlan::files {
namespace {

// SQLite's primary result codes for a file another connection holds.
constexpr int kBusy = 5;
constexpr int kLocked = 6;

// Copies of scripts, and the paths of documents in their side files, are no one else's to read.
constexpr unsigned kPrivateFile = 0600;

vorlan_store::WriteOptions private_copy() {
  vorlan_store::WriteOptions options;
  options.mode = kPrivateFile;
  return options;
}

std::int64_t start_seconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// The recovery folder and its parents, made when missing; whether it is there. The one place
// the folder is made, so that one made again later has the permissions the first one had: only
// its owner may enter it (one an earlier version made open is closed).
bool make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 0777) != 0700 && st.st_uid == ::geteuid()) (void)::chmod(folder.c_str(), 0700);
  return true;
}

// A side file's text: a path, so a regular file of a few kilobytes at most; anything else (a
// pipe put there would hold up the start) is no side file.
std::optional<std::string> read_text(const std::filesystem::path& file) {
  constexpr std::size_t kMaxBytes = 65536;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxBytes;
  if (whole) {
    text.resize(kMaxBytes + 1);
    std::size_t filled = 0;
    while (filled < text.size()) {
      const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        whole = got == 0;
        break;
      }
      filled += std::size_t(got);
    }
    text.resize(filled);
    whole = whole && filled <= kMaxBytes;
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return text;
}

// The side file's text: written whole, or not at all. One that already holds it is left as it
// is: every copy asks for it again, every two seconds while the writer types, and a write
// flushes the file and its folder to disk.
bool write_origin(const std::filesystem::path& file, const std::filesystem::path& origin) {
  const std::string text = origin.string();
  if (read_text(file) == text) return true;
  return write_bytes(file, FileBytes(text.begin(), text.end()), kPrivateFile).has_value();
}

// What the side files of a recovery file about to take a copy are to name: the copied
// document's own path, or none when it has none, so a restore never installs a document under
// another one's path; and the file the copied document was restored from (see rescues_file).
struct SideFiles {
  std::optional<std::filesystem::path> origin;
  std::optional<std::filesystem::path> rescued;
};

// A .vorlan document is copied into its own file, unless that file cannot be written here.
bool copied_in_place(const App& app) {
  return app.path && format_of(*app.path) == Format::Vorlan && !app.read_only &&
         !app.auto_copy.changed_on_disk;
}

// The side file of a copy of a restored document naming the file it was restored from. The copy
// holds all of that file's words, yet a crash after the copy lands and before that file goes
// leaves both; restoring the copy then lets the older file go, which would otherwise be offered
// again once the copy's work is saved.
std::filesystem::path rescues_file(const std::filesystem::path& recovery) {
  return std::filesystem::path(recovery).replace_extension("rescues");
}

// The side files of a recovery file as `sides` says, each written or removed before the copy
// lands in the file, on the thread that writes the copy. The rescues file is written before a
// copy of the restored document lands, and gone before a copy of anything else does, so that it
// never names a file whose words the copy lacks.
void name_sides(const std::filesystem::path& recovery, const SideFiles& sides) {
  std::error_code ignored;
  if (sides.origin) {
    (void)write_origin(origin_file(recovery), *sides.origin);
  } else {
    std::filesystem::remove(origin_file(recovery), ignored);
  }
  if (sides.rescued) {
    (void)write_origin(rescues_file(recovery), *sides.rescued);
  } else {
    std::filesystem::remove(rescues_file(recovery), ignored);
  }
}

// After a copy into a recovery file failed: a copy that made no file (a full disk) leaves no side
// files naming it. One that failed over an earlier copy leaves that copy and its side files be:
// they hold the words typed up to then.
void drop_sides_of_no_copy(const std::filesystem::path& recovery) {
  std::error_code missing;
  if (!std::filesystem::exists(recovery, missing) && !missing) remove_recovery(recovery);
}

}  // namespace

// ---- The locks ----

std::filesystem::path lock_file(const std::filesystem::path& recovery) {
  return std::filesystem::path(recovery).replace_extension("lock");
}

FileLock FileLock::take(const std::filesystem::path& file) {
  FileLock lock;
  lock.file_ = file;
  lock.renew();
  return lock;
}

void FileLock::renew() {
  if (file_.empty()) return;
  if (fd_ >= 0) {
    // Still the file at that name?
    struct stat held {
    }, named{};
    if (::fstat(fd_, &held) == 0 && ::stat(file_.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return;
    ::close(fd_);
    fd_ = -1;
  }
  // A holder that releases removes the file: a lock taken on the file it just removed would
  // guard nothing, so the name must still be the locked file afterwards.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Made new, or opened as it is: never through a link put at its name (which would lock, and
    // have written, another file), and only a plain file of this account's with no other name.
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
      fd = ::open(file_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat own {};
    if (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || own.st_nlink != 1 ||
        own.st_uid != ::geteuid()) {
      ::close(fd);
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(file_.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
}

void FileLock::release() {
  if (fd_ < 0) return;
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
  ::close(fd_);
  fd_ = -1;
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    file_ = std::move(other.file_);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool held_elsewhere(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool locked_elsewhere(const std::filesystem::path& recovery) {
  return held_elsewhere(lock_file(recovery));
}

std::filesystem::path locks_dir(const std::filesystem::path& recovery) {
  return recovery.parent_path().parent_path() / "locks";
}

// ---- Files ----

std::optional<std::filesystem::path> wanted_recovery_dir() {
  const auto data = platform::folders::data();
  if (!data) return std::nullopt;
  return *data / "recovery";
}

std::optional<std::filesystem::path> recovery_dir() {
  auto folder = wanted_recovery_dir();
  // A folder this run cannot write keeps no copies: better none, and said, than each one failing.
  if (!folder || !make_folder(*folder) || ::access(folder->c_str(), W_OK | X_OK) != 0)
    return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> session_recovery_path() {
  const auto folder = recovery_dir();
  if (!folder) return std::nullopt;
  return *folder / ("session-" + std::to_string(start_seconds()) + "-" +
                    std::to_string(::getpid()) + ".vorlan");
}

namespace {

// This run's recovery file about to take a copy of the open document: its folder made again
// if it was removed while this run went on, and this run's lock on it. What its side files are
// to name comes back; they are written by whoever writes the copy.
SideFiles ready_own_file(App& app) {
  const auto& own = *app.recovery_path;
  (void)make_folder(own.parent_path());
  app.recovery_lock.renew();
  const auto& copy = app.auto_copy;
  SideFiles sides{app.path, std::nullopt};
  if (copy.rescued && copy.rescued_document == app.document_count &&
      !prefs::same_path(*copy.rescued, own))
    sides.rescued = copy.rescued;
  return sides;
}

}  // namespace

std::filesystem::path origin_file(const std::filesystem::path& recovery) {
  return std::filesystem::path(recovery).replace_extension("origin");
}

namespace {

// What an offer says of a leftover: its document's name (the title, else the file name of the
// path its side file names), its words and when it was last copied.
Leftover described(const std::filesystem::path& path, const vorlan_core::script::Script& script) {
  Leftover out{path, {}, script.word_count(), std::nullopt};
  if (const auto title = script.title(); title && !title->empty()) {
    out.name = std::string(*title);
  } else if (const auto origin = read_text(origin_file(path))) {
    out.name = vorlan_core::utf8::lossy(std::filesystem::path(*origin).stem().string());
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) out.made = std::int64_t(st.st_mtim.tv_sec);
  return out;
}

}  // namespace

std::filesystem::path unreadable_file(const std::filesystem::path& recovery) {
  auto aside = recovery;
  aside += ".unreadable";
  return aside;
}

namespace {

// Whether the file changed after `listed` (its time when the folder was listed) or within the
// last minute.
bool changed_lately(const std::filesystem::path& file,
                    const std::optional<std::filesystem::file_time_type>& listed) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(file, error);
  if (error) return false;
  return (listed && time != *listed) ||
         time > std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
}

}  // namespace

std::optional<Leftover> next_leftover(const std::optional<std::filesystem::path>& own,
                                      const std::vector<std::filesystem::path>& passed) {
  if (!own) return std::nullopt;
  struct Candidate {
    std::filesystem::path path;
    std::optional<std::filesystem::file_time_type> time;
    std::size_t listed = 0;
  };
  std::vector<Candidate> found;
  std::error_code error;
  std::filesystem::directory_iterator it(own->parent_path(), error);
  if (error) return std::nullopt;
  for (const auto& entry : it) {
    const auto& p = entry.path();
    if (p.extension() != ".vorlan" || prefs::same_path(p, *own)) continue;
    if (std::ranges::any_of(passed, [&](const auto& q) { return prefs::same_path(p, q); }))
      continue;                         // offered in this run already, and let go
    if (locked_elsewhere(p)) continue;  // another running instance's live file
    std::error_code time_error;
    const auto time = entry.last_write_time(time_error);
    found.push_back({p, time_error ? std::nullopt : std::optional(time), found.size()});
  }
  // Newest first; an entry without a time ranks below every timed one, and among equal times
  // the entry listed later wins.
  std::ranges::sort(found, [](const Candidate& a, const Candidate& b) {
    if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
    if (a.time && *a.time != *b.time) return *a.time > *b.time;
    return a.listed > b.listed;
  });
  for (const auto& c : found) {
    const auto loaded = vorlan_store::load_serial(c.path);
    if (loaded) return described(c.path, loaded->script);
    // A file of a newer version is whole, only not for this one to read; anything else that
    // cannot be read is kept aside, where it is never offered again nor hides an older copy.
    if (loaded.error().is<vorlan_store::StoreError::NewerFormat>()) continue;
    if (const auto* sqlite = std::get_if<vorlan_store::StoreError::Sqlite>(&loaded.error().value);
        sqlite && ((sqlite->code & 0xff) == kBusy || (sqlite->code & 0xff) == kLocked))
      continue;  // in use for a moment, not damaged
    // Written since it was listed, or within the last minute: another program may be writing
    // it still, and it may be whole once that one stops. A later start looks again.
    if (changed_lately(c.path, c.time)) continue;
    std::error_code ignored;
    std::filesystem::rename(c.path, unreadable_file(c.path), ignored);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> leftover_recovery(
    const std::optional<std::filesystem::path>& own) {
  auto found = next_leftover(own, {});
  if (!found) return std::nullopt;
  return std::move(found->path);
}

std::string offer_text(const App& app, const Leftover& leftover) {
  const auto lang = app.ui_language;
  const auto& s = i18n::strings_for(lang);
  const std::string name = leftover.name.empty() ? std::string(s.untitled) : leftover.name;
  const std::string words = s.words_count(lang, leftover.words);
  const auto& t = i18n::view_strings_for(app.is_urdu()).files;
  std::string text = std::string(s.found_unsaved) + " ";
  const bool urdu = app.is_urdu();
  text += "“" + name + "”" + (urdu ? "، " : ", ") + words;
  if (leftover.made)
    text += i18n::fill(t.leftover_copied, "{ago}",
                       versions::ago(lang, *leftover.made, app.clock.unix_seconds()));
  return text + (urdu ? "۔" : ".");
}

bool offer_leftover(App& app) {
  const auto found = next_leftover(app.recovery_path, app.auto_copy.passed_over);
  if (!found) return false;
  app.toast_shown =
      Toast{offer_text(app, *found), ToastAction{ToastAction::RestoreRecovery{found->path}},
            std::nullopt, true, false};
  return true;
}

void offer_dismissed(App& app, const std::optional<Toast>& dismissed) {
  if (!dismissed || !dismissed->action) return;
  const auto* offer = std::get_if<ToastAction::RestoreRecovery>(&dismissed->action->value);
  if (!offer) return;
  app.auto_copy.passed_over.push_back(offer->path);
  (void)offer_leftover(app);
}

void remove_recovery(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  std::filesystem::remove(origin_file(path), error);
  std::filesystem::remove(rescues_file(path), error);
}

// ---- Copies ----

namespace {

// Once a run: copies of this document cannot be kept, because the recovery folder cannot be.
void tell_no_copies(App& app) {
  auto& copy = app.auto_copy;
  if (!copy.unwritable || copy.unwritable_told) return;
  copy.unwritable_told = true;
  const std::string folder = vorlan_core::utf8::lossy(copy.unwritable->string());
  app.toast(
      i18n::fill(i18n::view_strings_for(app.is_urdu()).files.copies_unwritable, "{folder}", folder),
      std::nullopt, false);
  app.toast_shown->expires.reset();  // stays until read
}

}  // namespace

std::shared_ptr<SaveGate> save_gate(App& app) {
  auto& gate = app.auto_copy.gate;
  if (!gate) gate = std::make_shared<SaveGate>();
  return gate;
}

std::unique_lock<std::mutex> hold_for_save(App& app) {
  const auto gate = save_gate(app);
  std::unique_lock lock(gate->mutex);
  ++gate->saves;
  return lock;
}

namespace {

// Readies the kept script for a copy of the editor's: what it lacks, to be applied on the
// copy's worker, when it was brought up to date with this editor before and no worker holds it
// now; otherwise it is made equal here.
std::optional<vorlan_core::script::ScriptPatch> take_changes(App& app) {
  auto& copy = app.auto_copy;
  auto& kept = copy.script;
  const auto& script = app.editor.script;
  const auto touched = app.editor.take_copied();
  const bool own = kept && kept.use_count() == 1;
  const bool followed = own && copy.script_document == app.document_count;
  copy.script_document.reset();  // until the worker has applied what changed
  const bool promised = touched != vorlan_layout::typeset::Touched{};
  if (followed && promised) {
    auto patch = vorlan_core::script::patch_for(*kept, script, touched.before, touched.after);
    copy.copied_blocks = patch.blocks.size();
    return patch;
  }
  copy.copied_blocks = script.blocks.size();
  if (own)
    vorlan_core::script::copy_into(*kept, script);
  else
    kept = std::make_shared<vorlan_core::script::Script>(script);
  return std::nullopt;
}

}  // namespace

Task autosave(App& app) {
  // While the unsaved-changes question is open, nothing is copied: a .vorlan document is copied
  // into its own file, which "Don't Save" must leave as it was.
  if (app.asking_unsaved == app.document_count) return Task::none();
  auto& copy = app.auto_copy;
  const auto revision = app.editor.revision;
  if (copy.running || revision == app.editor.saved_revision || copy.revision == revision)
    return Task::none();

  const bool in_place = copied_in_place(app);
  std::filesystem::path target;
  // The side files of this run's file, written with the copy on the worker: a write is flushed
  // to disk, which the interface thread must not wait for while the writer types.
  SideFiles sides;
  if (in_place) {
    target = *app.path;
  } else {
    if (!app.recovery_path) {
      tell_no_copies(app);
      return Task::none();
    }
    target = *app.recovery_path;
    // A folder that cannot be made again fails the copy, which says so.
    sides = ready_own_file(app);
  }

  // A target the gate refuses is not written; a copy ahead of it still keeps the words.
  std::optional<std::string> refused;
  if (auto allowed = may_write(app, target, in_place ? Writer::Save : Writer::Other); !allowed)
    refused = std::move(allowed.error());
  copy.running = true;
  writing::log_writing(app);
  std::optional<versions::DailyVersion> daily;
  if (in_place && !refused) daily = versions::daily_version_due(app, target);

  auto patch = take_changes(app);
  std::shared_ptr<vorlan_core::script::Script> script = copy.script;
  auto serial = store_serial(app);
  const std::uint64_t generation = app.document_count;
  // A copy of the restored document holds all the rescued work: its file goes the moment the
  // copy is on disk, so that no crash can leave both to be offered.
  std::optional<std::filesystem::path> rescued;
  if (copy.rescued && copy.rescued_document == generation &&
      !prefs::same_path(*copy.rescued, target))
    rescued = copy.rescued;
  // Copied in place, the document would take words the rescued file lacks while that file is
  // still there to be offered: the copy goes to this run's recovery file first, the rescued file
  // goes, the document is written, and then that first copy goes too.
  std::optional<std::filesystem::path> ahead;
  if (in_place && rescued && app.recovery_path) {
    ahead = *app.recovery_path;
    sides = ready_own_file(app);
  }
  // Should the document's own file take no copy, this run's file takes it instead.
  std::optional<std::filesystem::path> fallback;
  if (in_place && app.recovery_path) {
    fallback = *app.recovery_path;
    if (!ahead) sides = ready_own_file(app);
  }
  // Only the main thread counts saves, so the count is read here without the lock.
  std::shared_ptr<SaveGate> gate = in_place ? save_gate(app) : nullptr;
  const std::uint64_t saves = gate ? gate->saves : 0;
  // The file as this window saw it when the copy began, should another document be open by the
  // time the copy writes.
  SeenFile seen_then;
  if (gate) {
    std::lock_guard held(gate->mutex);
    seen_then = gate->seen;
  }
  const bool urdu = app.is_urdu();
  return Task::perform([target = std::move(target), script = std::move(script),
                        patch = std::move(patch), serial = std::move(serial),
                        daily = std::move(daily), generation, revision, recovery = !in_place, urdu,
                        rescued = std::move(rescued), ahead = std::move(ahead),
                        gate = std::move(gate), saves, refused = std::move(refused),
                        sides = std::move(sides), fallback = std::move(fallback),
                        seen_then = std::move(seen_then)]() mutable -> std::optional<Message> {
    // Let go before the answer, so that the next copy finds the script its own to bring up
    // to date.
    struct LetGo {
      std::shared_ptr<vorlan_core::script::Script>& script;
      ~LetGo() { script.reset(); }
    } let_go{script};
    if (patch) vorlan_core::script::apply(*script, std::move(*patch));
    AutosaveResult result{generation, revision, std::nullopt, recovery, true};
    std::unique_lock<std::mutex> lock;
    if (gate) lock = std::unique_lock(gate->mutex);
    // A save came after these words were taken: the file holds them all, and more.
    if (gate && gate->saves != saves) return Message::autosaved(std::move(result));
    // Another program put another file there, or wrote over it, since this window last
    // saw it: nothing is written over it, and the words go to this run's file instead.
    SeenFile* seen = nullptr;
    if (gate) seen = prefs::same_path(gate->seen.file, target) ? &gate->seen : &seen_then;
    if (seen && !as_seen(*seen, target)) {
      result.changed_on_disk = true;
      daily.reset();
      refused = std::string();
    }
    const vorlan_store::Serial* episodes = serial ? &*serial : nullptr;
    if (ahead && rescued) name_sides(*ahead, sides);
    const bool rescued_gone =
        ahead && rescued && vorlan_store::save_serial(*ahead, *script, episodes, private_copy());
    if (rescued_gone) remove_recovery(*rescued);
    if (daily)
      (void)vorlan_store::keep_saved_as_daily(daily->path, daily->episode, daily->label,
                                              daily->since);
    if (recovery && !refused) name_sides(target, sides);
    const auto to_fallback = [&] {
      if (!fallback) return;
      name_sides(*fallback, sides);
      if (!vorlan_store::save_serial(*fallback, *script, episodes, private_copy()))
        drop_sides_of_no_copy(*fallback);
    };
    if (refused) {
      if (!result.changed_on_disk) result.error = refused;
      to_fallback();
    } else if (auto saved = vorlan_store::save_serial(
                   target, *script, episodes,
                   recovery ? private_copy() : vorlan_store::WriteOptions{});
               !saved) {
      result.error = failure_text(from_store(saved.error(), true, target), urdu);
      if (recovery) drop_sides_of_no_copy(target);
      to_fallback();
    } else {
      if (seen) see_written(*seen, target);
      if (rescued && !rescued_gone) remove_recovery(*rescued);
      if (ahead) remove_recovery(*ahead);  // the document holds it all
    }
    return Message::autosaved(std::move(result));
  });
}

AheadOfSave copy_ahead_of_save(App& app) {
  if (!app.recovery_path) return {};
  auto& copy = app.auto_copy;
  const auto& own = *app.recovery_path;
  const bool rescued = copy.rescued && copy.rescued_document == app.document_count;
  std::error_code error;
  // This run's file holds a copy of this document only when the document is not copied in
  // place; one that already holds what is about to be saved needs nothing. A copy into it
  // under way may be about to make the file anew: made here first, that copy cannot.
  const bool behind =
      !copied_in_place(app) && (copy.running || (std::filesystem::exists(own, error) &&
                                                 copy.revision != app.editor.revision));
  if (!rescued && !behind) return {};
  if (!keep_in_recovery(app)) return {};
  drop_rescued(app);
  return {.written = true, .keep_file = copy.running && !copied_in_place(app)};
}

bool keep_in_recovery(App& app) {
  if (!app.recovery_path) return false;
  const auto& own = *app.recovery_path;
  name_sides(own, ready_own_file(app));
  const auto serial = store_serial(app);
  if (!vorlan_store::save_serial(own, app.editor.script, serial ? &*serial : nullptr,
                                 private_copy())) {
    drop_sides_of_no_copy(own);
    return false;
  }
  app.auto_copy.revision = app.editor.revision;
  return true;
}

void autosaved(App& app, const AutosaveResult& result) {
  auto& copy = app.auto_copy;
  copy.running = false;
  const bool current = result.document == app.document_count;
  if (current && result.followed) copy.script_document = result.document;
  // The document was saved while this copy was being made, with at least the words the copy
  // holds: the copy (which may have landed after the save removed this run's file) must never
  // be offered in place of the document, and its failure loses nothing.
  if (current && result.recovery &&
      app.editor.saved_revision != std::numeric_limits<std::uint64_t>::max() &&
      app.editor.saved_revision >= result.revision) {
    if (app.recovery_path) remove_recovery(*app.recovery_path);
    copy.revision = result.revision;
    return;
  }
  if (result.changed_on_disk) {
    if (current && !copy.changed_on_disk) tell_changed_on_disk(app);
    return;
  }
  if (result.error) {
    // The document's own file took no copy; this run's file took it instead, and goes once the
    // document's own file takes one again.
    if (current && !result.recovery) copy.in_place_failed = true;
    if (copy.error_shown) return;
    copy.error_shown = true;
    const auto& s = i18n::strings_for(app.ui_language);
    app.toast(
        std::string(s.couldnt_save_prefix) + *result.error + std::string(s.check_folder_suffix),
        std::nullopt, false);
    return;
  }
  if (!current) return;
  copy.revision = result.revision;
  if (!result.recovery && copy.in_place_failed) {
    copy.in_place_failed = false;
    if (app.recovery_path) remove_recovery(*app.recovery_path);
  }
  // Copied in place, the file holds these words, unless a save since holds newer ones.
  const auto saved = app.editor.saved_revision;
  const bool saved_since =
      saved != std::numeric_limits<std::uint64_t>::max() && saved >= result.revision;
  if (!result.recovery && app.editor.revision >= result.revision && !saved_since)
    app.editor.saved_revision = result.revision;
  drop_rescued(app);  // the restored work is written and synced again
}

void drop_rescued(App& app, bool any) {
  auto& copy = app.auto_copy;
  if (!copy.rescued || (!any && copy.rescued_document != app.document_count)) return;
  // Never this run's own file, which the copies go to.
  if (!app.recovery_path || !prefs::same_path(*app.recovery_path, *copy.rescued))
    remove_recovery(*copy.rescued);
  copy.rescued_lock.release();
  copy.rescued.reset();
}

Task restore(App& app, const std::filesystem::path& recovery) {
  std::optional<std::filesystem::path> origin;
  if (auto text = read_text(origin_file(recovery))) origin = std::filesystem::path(*text);
  auto loaded = vorlan_store::load_serial(recovery);
  if (!loaded) {
    app.toast(couldnt_open(app, recovery, from_store(loaded.error(), false)), std::nullopt, false);
    return Task::none();
  }
  // The file this one was copied from, when a crash left both: this one holds all its words.
  if (const auto named = read_text(rescues_file(recovery))) {
    const std::filesystem::path older(*named);
    if (older.extension() == ".vorlan" &&
        prefs::same_path(older.parent_path(), recovery.parent_path()) &&
        !prefs::same_path(older, recovery) &&
        !(app.recovery_path && prefs::same_path(older, *app.recovery_path)) &&
        !locked_elsewhere(older))
      remove_recovery(older);
  }
  // What this run copied before is what the writer just chose to drop (or is saved already): it
  // must never be offered in place of the restored work.
  if (app.recovery_path && !prefs::same_path(*app.recovery_path, recovery))
    remove_recovery(*app.recovery_path);
  // An earlier restore's file whose document was replaced since: the writer let it go.
  if (!(app.auto_copy.rescued && prefs::same_path(*app.auto_copy.rescued, recovery)))
    drop_rescued(app, true);
  // The notice offering the restore goes; one the install raises (the document is open in
  // another window, so this is a copy) stays.
  app.toast_shown.reset();
  app.set_document(std::move(loaded->script), std::move(loaded->serial), std::move(origin));
  app.editor.saved_revision = std::numeric_limits<std::uint64_t>::max();
  // The rescued file stays, held by this run, until the restored document is copied again: a
  // crash before then finds it still there.
  auto& copy = app.auto_copy;
  copy.rescued = recovery;
  copy.rescued_document = app.document_count;
  copy.rescued_lock = FileLock::take(lock_file(recovery));
  // Another leftover waiting (an earlier crash's) is offered next, in the same run, unless the
  // install raised a notice of its own (it is offered again at the next start).
  if (!app.toast_shown) (void)offer_leftover(app);
  // Back where the writer was in it, as far as the run that was cut short noted.
  if (app.path) return show_opened(app, *app.path);
  app.scroll_y = 0;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, 0.0f);
}

}  // namespace vorlan::files
