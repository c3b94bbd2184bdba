#include "files/on_disk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorlan_core/utf8.hpp>
#include <vorlan_store/serial.hpp>

#include <chrono>
#include <string>

#include "files/files.hpp"
#include "files/recovery.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::files {
namespace {

namespace fs = std::filesystem;

// The change counter in a database file's header (bytes 24 to 27, big-endian), which the store
// raises with every transaction it commits; none for a file that is no database.
std::optional<std::uint32_t> change_counter(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  unsigned char head[28] = {};
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  if (got != ssize_t(sizeof head) || std::string_view(reinterpret_cast<const char*>(head), 16) !=
                                         std::string_view("SQLite format 3\0", 16))
    return std::nullopt;
  return std::uint32_t(head[24]) << 24 | std::uint32_t(head[25]) << 16 |
         std::uint32_t(head[26]) << 8 | std::uint32_t(head[27]);
}

}  // namespace

std::optional<DiskMark> mark_of(const fs::path& file) {
  struct stat st {};
  // Anything but a plain file there (a folder made at its path) is no version of the document:
  // the gate refuses to write over it on its own.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  DiskMark mark{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, std::nullopt};
  if (format_of(file) == Format::Vorlan) mark.changes = change_counter(file);
  return mark;
}

bool still_as_seen(const std::optional<DiskMark>& seen, const fs::path& file) {
  if (!seen) return true;
  const auto now = mark_of(file);
  return !now || *now == *seen;
}

void see_written(SeenFile& seen, const fs::path& file) {
  seen.file = file;
  seen.mark = mark_of(file);
}

void see_own_file(App& app) {
  const auto gate = save_gate(app);
  std::lock_guard lock(gate->mutex);
  app.auto_copy.changed_on_disk = false;
  if (app.path) {
    see_written(gate->seen, *app.path);
  } else {
    gate->seen = SeenFile{};
  }
}

bool as_seen(const SeenFile& seen, const fs::path& target) {
  if (seen.file.empty() || !prefs::same_path(seen.file, target)) return true;
  return still_as_seen(seen.mark, target);
}

bool own_file_as_seen(App& app, const fs::path& target) {
  const auto gate = save_gate(app);
  std::lock_guard lock(gate->mutex);
  return !app.auto_copy.changed_on_disk && as_seen(gate->seen, target);
}

bool before_own_write(App& app, const fs::path& target) {
  const bool ours = own_file_as_seen(app, target);
  if (!ours) tell_changed_on_disk(app);
  return ours;
}

void after_own_write(App& app, const fs::path& target) {
  const auto gate = save_gate(app);
  std::lock_guard lock(gate->mutex);
  if (prefs::same_path(gate->seen.file, target)) see_written(gate->seen, target);
}

void tell_changed_on_disk(App& app, std::string_view said_first) {
  app.auto_copy.changed_on_disk = true;
  const auto& t = i18n::view_strings_for(app.is_urdu()).files;
  const std::string name = app.path ? display_name(*app.path) : std::string();
  std::string message = i18n::fill(t.changed_on_disk, "{name}", name);
  if (!said_first.empty())
    message = std::string(said_first) + (app.is_urdu() ? "۔ " : ". ") + message;
  app.toast_shown =
      Toast{std::move(message),
            ToastAction{ToastAction::OpenTheirs{}},
            std::nullopt,
            false,
            false,
            {ToastAction{ToastAction::KeepMine{}}, ToastAction{ToastAction::ReplaceTheirs{}}}};
}

bool replace_on_disk(App& app) {
  if (!app.path) return false;
  app.toast_shown.reset();
  see_own_file(app);  // the writer chose to write over what is there now
  return write_to(app, *app.path);
}

Task open_on_disk(App& app) {
  if (!app.path) return Task::none();
  const fs::path path = *app.path;
  // This window's words first, under a name of their own among the recovery copies, with no
  // side file naming the document: restored, they come back as an untitled copy, never over the
  // file just opened.
  std::optional<fs::path> kept;
  if (app.recovery_path) {
    const fs::path folder = app.recovery_path->parent_path();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const fs::path file =
        folder / ("kept-" + std::to_string(now) + "-" + std::to_string(::getpid()) + "-" +
                  std::to_string(app.document_count) + ".vorlan");
    const auto serial = store_serial(app);
    vorlan_store::WriteOptions options;
    options.mode = 0600;
    if (vorlan_store::save_serial(file, app.editor.script, serial ? &*serial : nullptr, options))
      kept = file;
  }
  if (!kept) {
    // Nowhere to keep them: the writer keeps them with Save As instead.
    tell_changed_on_disk(app);
    return Task::none();
  }
  // The words are safe in the kept file: nothing of this document is left unsaved.
  app.editor.saved_revision = app.editor.revision;
  if (app.recovery_path) remove_recovery(*app.recovery_path);
  Task opened = open_path(app, path);
  const auto& t = i18n::view_strings_for(app.is_urdu()).files;
  app.toast_shown =
      Toast{i18n::fill(t.mine_kept, "{name}", display_name(path)),
            ToastAction{ToastAction::RestoreRecovery{*kept}}, std::nullopt, true, false};
  return opened;
}

}  // namespace vorlan::files
