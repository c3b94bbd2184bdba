/*
 * Runs the saved versions of the open document: it lists, saves, renames, deletes, restores and
 * compares them, and supplies the daily and export versions. An action first asks versions_file
 * for a file that can hold versions. Saving, renaming, deleting and undoing then write between
 * before_own_write and after_own_write, and refresh_versions re-reads the list. The state sits in
 * App: the panel in versions, the one undoable deletion in deleted_version, the last daily check
 * in last_daily. Store errors in the user's actions become notices.
 */
#include "files/versions_panel.hpp"

#include "compare/compare_screen.hpp"

#include <sys/stat.h>
#include <vorlan_core/text.hpp>
#include <vorlan_store/error.hpp>

#include <algorithm>
#include <limits>

#include "files/files.hpp"
#include "files/on_disk.hpp"
#include "files/recovery.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "platform/local_time.hpp"

namespace vorlan::versions {
namespace {

const i18n::Strings& texts(const App& app) {
  return i18n::strings_for(app.ui_language);
}

std::string today_text(const App& app) {
  // A clock set before 1970 is read as second 0.
  return vorlan_core::script::day_string(
      platform::local_day(std::max<std::int64_t>(0, app.clock.unix_seconds())));
}

std::string today_date(const App& app) {
  return kit::date(app.is_urdu(), today_text(app));
}

void write_failed(App& app, const vorlan_store::StoreError& error) {
  const auto& s = texts(app);
  app.toast(std::string(s.couldnt_save_prefix) +
                files::failure_text(app.path ? files::from_store(error, true, *app.path)
                                             : files::from_store(error, true),
                                    app.is_urdu()) +
                std::string(s.check_folder_suffix),
            std::nullopt, false);
}

void read_failed(App& app, const vorlan_store::StoreError& error) {
  app.toast(std::string(texts(app).couldnt_open_prefix) +
                files::failure_text(files::from_store(error, false), app.is_urdu()),
            std::nullopt, false);
}

// A notice that stays until it is dismissed or replaced.
void lasting_toast(App& app, std::string text, ToastAction action) {
  app.toast_shown = Toast{std::move(text), std::move(action), std::nullopt, true, false};
}

void dismiss_toast(App& app) {
  app.toast_shown.reset();
}

// The label of a version: as the panel lists it, else as the comparison screen shows it.

bool nobody_writes(const std::filesystem::path& path) {
  // Looks at the permission bits alone, not at this account's rights: mode 0444 gives true, while
  // 0644 gives false even when the file belongs to somebody else. A file that cannot be examined
  // also gives false.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

// A version that could not be read for a restore or a comparison.
void version_read_failed(App& app, const std::filesystem::path& file,
                         const vorlan_store::StoreError& error) {
  app.toast(std::string(texts(app).couldnt_open_prefix) +
                files::version_failure_text(file, error, app.is_urdu()),
            std::nullopt, false);
}

// None for a document without a path, in another format, or whose file is not there as a regular
// file. Callers take none as "no versions possible" and must not touch the store then.
std::optional<std::filesystem::path> versions_file(const App& app) {
  if (!app.path || files::format_of(*app.path) != files::Format::Vorlan) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_regular_file(*app.path, error)) return std::nullopt;
  return app.path;
}

std::int64_t episode_id(const App& app) {
  // 0 stands for a document that is no serial; the store calls here take it in place of an
  // episode's id.
  return app.serial ? app.serial->open_id : 0;
}

// The version's label from the open panel, the open comparison or else the file's list.
std::string label_of(const App& app, std::int64_t id, const std::filesystem::path& file) {
  // The lists in memory are tried first because the last resort reads the file. An id found
  // nowhere, or a file that cannot be read, gives an empty label.
  if (app.versions) {
    const auto row = std::ranges::find(app.versions->rows, id, &vorlan_store::SnapshotInfo::id);
    if (row != app.versions->rows.end()) return row->label;
  }
  if (app.compare && app.compare->id == id) return app.compare->label;
  if (auto rows = vorlan_store::snapshots_of(file, episode_id(app))) {
    const auto row = std::ranges::find(*rows, id, &vorlan_store::SnapshotInfo::id);
    if (row != rows->end()) return row->label;
  }
  return {};
}

Task toggle_versions(App& app) {
  if (app.versions) {
    app.versions.reset();
    return Task::none();
  }
  return open_versions(app);
}

Task open_versions(App& app) {
  app.close_overlays();
  const auto file = versions_file(app);
  if (!file) {
    // A document that cannot hold versions still gets a panel, with no rows. A failed read below
    // is different: it raises a notice and sets no panel.
    app.versions = VersionsPanel{};
    return Task::none();
  }
  auto rows = vorlan_store::snapshots_of(*file, episode_id(app));
  if (!rows) {
    read_failed(app, rows.error());
    return Task::none();
  }
  app.versions = VersionsPanel{std::move(*rows), std::nullopt, nobody_writes(*file)};
  return Task::none();
}

void refresh_versions(App& app, const std::filesystem::path& path) {
  auto rows = vorlan_store::snapshots_of(path, episode_id(app));
  // A failed read keeps the rows already shown, and a closed panel stays closed. Only the rows are
  // replaced, so a rename in progress and the read_only flag survive.
  if (app.versions && rows) app.versions->rows = std::move(*rows);
}

Task save_version(App& app) {
  const auto& s = texts(app);
  const auto file = versions_file(app);
  if (!file) {
    lasting_toast(app, std::string(s.versions_need_vorlan),
                  ToastAction{ToastAction::SaveAsVorlan{}});
    return Task::none();
  }
  // The number is one more than the named versions now in the list: with two of them the label
  // gets 3. Daily, export and restore versions do not count. After a deletion a number can come up
  // again, which does no harm since versions are told apart by id. An unreadable list gives 1.
  std::uint64_t n = 1;
  if (auto rows = vorlan_store::snapshots_of(*file, episode_id(app)))
    n += std::ranges::count(*rows, vorlan_store::SnapshotKind::Named,
                            &vorlan_store::SnapshotInfo::kind);
  const std::string label = s.draft_n(app.ui_language, n, today_date(app));
  // A refusal here ends the action before anything is written. after_own_write runs before the
  // result is looked at, so it follows a failed write as well as a good one.
  if (!files::before_own_write(app, *file)) return Task::none();
  auto id = vorlan_store::snapshot_episode(*file, app.editor.script, label, episode_id(app),
                                           {.at = app.clock.unix_seconds()});
  files::after_own_write(app, *file);
  if (!id) {
    write_failed(app, id.error());
    return Task::none();
  }
  refresh_versions(app, *file);
  // The notice carries the new id, so its rename action finds this version even when the panel is
  // closed.
  app.toast(std::string(s.saved_version_prefix) + label + std::string(s.saved_version_suffix),
            ToastAction{ToastAction::RenameVersion{*id}}, true);
  return Task::none();
}

Task save_as_vorlan(App& app) {
  dismiss_toast(app);
  // The pending action goes along with the dialog, so that the version asked for is not forgotten
  // while the document gets a file that can hold it.
  return files::save_dialog(app, editing::Pending{editing::Pending::SaveVersion{}});
}

Task delete_version(App& app, std::int64_t id) {
  const auto file = versions_file(app);
  if (!file) return Task::none();
  Task closed = Task::none();
  // A comparison with this version is closed before its row goes. Its task is returned on each
  // later path, since the comparison is closed even when the deletion then fails.
  if (app.compare && app.compare->id == id) closed = compare::close_compare(app);
  if (!files::before_own_write(app, *file)) return closed;
  auto row = vorlan_store::take_snapshot(*file, id);
  files::after_own_write(app, *file);
  if (!row) {
    write_failed(app, row.error());
    return closed;
  }
  const auto& s = texts(app);
  // Copied before the row is moved into deleted_version, because the notice still needs it.
  const std::string label = row->label;
  // There is room for one deletion: the next one replaces it, and the earlier version can no
  // longer be undone.
  app.deleted_version = Deleted{*file, std::move(*row)};
  refresh_versions(app, *file);
  lasting_toast(
      app, std::string(s.deleted_version_prefix) + label + std::string(s.deleted_version_suffix),
      ToastAction{ToastAction::UndoDeleteVersion{}});
  return closed;
}

Task undo_delete_version(App& app) {
  dismiss_toast(app);
  // Taking the kept version out makes the undo work once; a second call finds nothing. The row
  // goes back to the file it came from, which need not be the document open now.
  auto deleted = std::exchange(app.deleted_version, std::nullopt);
  if (!deleted) return Task::none();
  if (!files::before_own_write(app, deleted->path)) return Task::none();
  if (auto put = vorlan_store::put_back_snapshot(deleted->path, deleted->row); !put)
    write_failed(app, put.error());
  files::after_own_write(app, deleted->path);
  refresh_versions(app, deleted->path);
  return Task::none();
}

Task start_rename_version(App& app, std::int64_t id) {
  // The request can come from a notice while the panel is closed. Opening it may fail on a read
  // error, hence the second check below.
  if (!app.versions) (void)open_versions(app);
  dismiss_toast(app);
  if (!app.versions) return Task::none();
  const auto row = std::ranges::find(app.versions->rows, id, &vorlan_store::SnapshotInfo::id);
  if (row == app.versions->rows.end()) return Task::none();
  app.versions->rename = VersionsPanel::Rename{id, row->label};
  return Task::batch({Task::focus("version-name"), Task::select_all("version-name")});
}

Task commit_version_rename(App& app) {
  if (!app.versions) return Task::none();
  // The rename is taken out before any test, so the field closes on every path; a blank name or a
  // refused write leaves the old label in place.
  auto rename = std::exchange(app.versions->rename, std::nullopt);
  if (!rename) return Task::none();
  const std::string name(vorlan_core::text::trim(rename->name));
  const auto file = versions_file(app);
  if (!file || name.empty()) return Task::none();
  if (!files::before_own_write(app, *file)) return Task::none();
  if (auto renamed = vorlan_store::rename_snapshot(*file, rename->id, name); !renamed)
    write_failed(app, renamed.error());
  files::after_own_write(app, *file);
  refresh_versions(app, *file);
  return Task::none();
}

// The order protects the open script: the old version is loaded first, then the current words are
// kept as a Restore version, and only then is the document replaced. A failure in either step
// returns with the open document as it was.
Task restore_version(App& app, std::int64_t id) {
  const auto file = versions_file(app);
  if (!file) return Task::none();
  const std::string label = label_of(app, id, *file);
  auto restored = vorlan_store::load_snapshot(*file, id);
  if (!restored) {
    version_read_failed(app, *file, restored.error());
    return Task::none();
  }
  const std::string kept_label = std::string(texts(app).before_restoring_prefix) + label +
                                 std::string(texts(app).before_restoring_suffix);
  if (!files::before_own_write(app, *file)) return Task::none();
  if (auto kept = vorlan_store::snapshot_as(*file, app.editor.script, kept_label, episode_id(app),
                                            vorlan_store::SnapshotKind::Restore,
                                            {.at = app.clock.unix_seconds()});
      !kept) {
    write_failed(app, kept.error());
    return Task::none();
  }
  (void)compare::close_compare(app);

  // Today's start and finish move by the words the restore brings or takes, so the words written
  // today stay as they were; installing the script then logs its total as the day's finish.
  const auto delta = std::int64_t(restored->word_count()) - std::int64_t(app.editor.word_count());
  app.editor.rebase_writing(today_text(app), delta);
  const auto& open = app.editor.script;
  // The writing log comes from the open script, after the rebase above; the version's own log
  // would lose the days written since it was saved.
  restored->writing = open.writing;
  std::optional<vorlan_store::Serial> serial;
  // A serial's profiles stay as they are now and do not go back with the episode. Its data is
  // gathered here, before set_document replaces the open document.
  if (app.serial) {
    restored->profiles = open.profiles;
    serial = files::store_serial(app);
  }
  app.set_document(std::move(*restored), std::move(serial), *file);
  // No real revision reaches this value, so the restored script counts as unsaved: so far it has
  // only been installed in memory.
  app.editor.saved_revision = std::numeric_limits<std::uint64_t>::max();

  refresh_versions(app, *file);
  const auto& s = texts(app);
  app.toast(std::string(s.restored_version_prefix) + label + std::string(s.restored_version_suffix),
            std::nullopt, true);
  app.scroll_y = 0;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, 0.0f);
}

// Compares the open script with the version and marks the differences in the open script; the
// version is only read, and nothing is written to the file here.
Task mark_since_version(App& app, std::int64_t id) {
  const auto file = versions_file(app);
  if (!file) return Task::none();
  const std::string label = label_of(app, id, *file);
  auto version = vorlan_store::load_snapshot(*file, id);
  if (!version) {
    version_read_failed(app, *file, version.error());
    return Task::none();
  }
  Task closed = compare::close_compare(app);
  const auto changes = app.editor.mark_changes_since(version->blocks);
  // Switched on before the relayout, so that the new layout is made with the marks showing.
  app.editor.script.settings.mark_revisions = true;
  const auto n = std::uint64_t(std::ranges::count(changes.changed, true));
  editing::relayout(app);
  app.close_overlays();
  app.toast(texts(app).changes_since(app.ui_language, n, label), std::nullopt, true);
  return closed;
}

std::optional<DailyVersion> daily_version_due(App& app, const std::filesystem::path& path) {
  std::error_code error;
  // Only a save over the open document's own existing file qualifies; a copy saved elsewhere or a
  // first save has no earlier content to keep.
  if (!app.path || !prefs::same_path(*app.path, path) ||
      !std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  DailyKey key{path, episode_id(app), today_text(app)};
  if (app.last_daily && prefs::same_path(app.last_daily->path, key.path) &&
      app.last_daily->episode == key.episode && app.last_daily->day == key.day)
    return std::nullopt;
  // Recorded as soon as a version is found due, so later saves of the same file and episode on the
  // same day stop at the test above. A new day, another episode or another path makes it due
  // again.
  app.last_daily = key;
  const std::int64_t now = std::max<std::int64_t>(0, app.clock.unix_seconds());
  const std::int64_t offset = platform::local_time(now).utc_offset;
  // Seconds since local midnight are taken off now. For now = 1700000000 and an offset of 18000,
  // the sum leaves 11600 after whole days, so since is 1699988400. Adding 86400 and taking the
  // remainder again keeps the result in 0 to 86399 when a negative offset makes the sum negative.
  const std::int64_t since = now - (((now + offset) % 86400) + 86400) % 86400;
  const std::string date = today_date(app);
  const auto& s = texts(app);
  return DailyVersion{path, std::string(s.start_of_prefix) + date + std::string(s.start_of_suffix),
                      key.episode, since};
}

// False only when another program changed the file. A document that cannot hold versions gives
// true, and so does a snapshot that fails, as its result is dropped.
bool keep_exported_version(App& app, std::string_view format) {
  const auto file = versions_file(app);
  if (!file) return true;
  const std::string date = today_date(app);
  const auto& s = texts(app);
  const std::string label = std::string(s.exported_version_prefix) + std::string(format) +
                            std::string(s.exported_version_middle) + date;
  // An export is never held up by a file another program changed: its version is left out of
  // that file, and the words it would have kept go to this run's recovery file.
  if (!files::own_file_as_seen(app, *file)) {
    (void)files::keep_in_recovery(app);
    return false;
  }
  (void)vorlan_store::snapshot_as(*file, app.editor.script, label, episode_id(app),
                                  vorlan_store::SnapshotKind::Export,
                                  {.at = app.clock.unix_seconds()});
  files::after_own_write(app, *file);
  refresh_versions(app, *file);
  return true;
}

std::string ago(i18n::UiLang lang, std::int64_t then, std::int64_t now) {
  const auto& s = i18n::strings_for(lang);
  // A time in the future, as after the clock was set back, counts as age 0 and reads as just now.
  const std::int64_t age = std::max<std::int64_t>(0, now - then);
  if (age < 60) return std::string(s.just_now);
  // Division rounds down: 7,199 seconds is still 1 hour. Months are 30 days and years 365, so 364
  // days reads as 12 months.
  if (age < 3600) return s.ago(lang, std::uint64_t(age / 60), s.unit_min, s.unit_min);
  if (age < 86400) return s.ago(lang, std::uint64_t(age / 3600), s.unit_hour, s.unit_hours);
  if (age < 2592000) return s.ago(lang, std::uint64_t(age / 86400), s.unit_day, s.unit_days);
  if (age < 31536000) return s.ago(lang, std::uint64_t(age / 2592000), s.unit_month, s.unit_months);
  return s.ago(lang, std::uint64_t(age / 31536000), s.unit_year, s.unit_years);
}

}  // namespace vorlan::versions
