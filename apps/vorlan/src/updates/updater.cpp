/*
 * Carries an update from check to restart by changing App and handing slow work back as a Task
 * whose result arrives later as a message. A check sets update_status to Checking, and its outcome
 * turns that into Failed, UpToDate or Offered. Installing sets Downloading, then Offered again
 * once the download ends, with a finished file held in app.staged. The unsaved-changes guard then
 * leads to restart_to_update, which takes that file, has it renamed onto the image and exits. The
 * offer toast carries the release itself, so its button needs no lookup.
 */
#include "updates/updater.hpp"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include "app/window/shell.hpp"
#include "editing/guard.hpp"
#include "files/files.hpp"
#include "files/recovery.hpp"
#include "interface/strings/strings.hpp"
#include "updates/version.hpp"

namespace vorlan::updater {
namespace {

constexpr std::int64_t kDay = 86'400;

// A clock set before 1970 gives 0, because casting -1 would wrap to the largest 64-bit number and
// make any stored check look long past.
std::uint64_t now_seconds(const App& app) {
  const std::int64_t now = app.clock.unix_seconds();
  return now < 0 ? 0 : static_cast<std::uint64_t>(now);
}

const i18n::Strings& strings(const App& app) {
  return i18n::strings_for(app.ui_language);
}

// A notice that stays until it is dismissed or replaced.
void keep_toast(App& app, std::string text, std::optional<ToastAction> action, bool ok) {
  app.toast_shown = Toast{std::move(text), std::move(action), std::nullopt, ok, false};
}

// The notice shown during a download carries the same Update action and counts too, which is why
// dismiss_toast also looks at the status.
bool offers_update(const std::optional<Toast>& toast) {
  return toast && toast->action &&
         std::holds_alternative<ToastAction::Update>(toast->action->value);
}

// The failure notice of a download or install; a checksum that did not match says so.
std::string install_failed_text(const App& app, const std::string& error) {
  const auto& s = strings(app);
  std::string text(s.couldnt_install);
  // Relies on the exact ending of the error that updates::stage builds after the file name;
  // rewording it there would silently lose this note.
  if (error.ends_with(" does not match its checksum")) {
    text += app.is_urdu() ? "۔ " : ". ";
    text += s.update_failed_note;
  }
  return text;
}

}  // namespace

bool update_due(const App& app) {
  if (!app.check_updates || !app.prefs_path) return false;
  if (app.update_status.kind == UpdateStatus::Kind::Checking) return false;
  const std::uint64_t now = now_seconds(app);
  // The first test also keeps the unsigned subtraction from wrapping. After a check at 1,000,000
  // the next is due at 1,086,400, not at 1,086,399, and at once if the clock reads 999,999.
  return now < app.last_update_check || now - app.last_update_check >= kDay;
}

Task check_for_updates(App& app, bool announce) {
  if (app.update_status.kind == UpdateStatus::Kind::Checking) return Task::none();
  // The automation tour asks nothing of the network: its check fails at once, as offline.
  if (app.qa) {
    update_checked(app, {announce, std::unexpected(std::string("not checked in automation mode"))});
    return Task::none();
  }
  // Set before the thread starts, so that a second call returns early; the release and target of
  // an earlier offer go with it.
  app.update_status = UpdateStatus{UpdateStatus::Kind::Checking, std::nullopt, std::nullopt};
  return Task::thread(
      [endpoint = app.update_endpoint, announce] {
        return Message::update_checked({announce, updates::check(endpoint)});
      },
      Message::update_checked({announce, std::unexpected(std::string("stopped"))}));
}

void update_checked(App& app, UpdateCheck check) {
  const auto& s = strings(app);
  if (!check.outcome) {
    spdlog::warn("update check failed: {}", check.outcome.error());
    app.update_status = UpdateStatus{UpdateStatus::Kind::Failed, std::nullopt, std::nullopt};
    if (check.announce) app.toast(std::string(s.couldnt_check), std::nullopt, false);
    return;
  }
  // Only a check that got an answer moves this time, even when there is nothing to offer. A
  // failure leaves it alone, so a due check is still due at the next tick.
  app.last_update_check = now_seconds(app);
  if (!*check.outcome) {
    app.update_status = UpdateStatus{UpdateStatus::Kind::UpToDate, std::nullopt, std::nullopt};
    if (check.announce) app.toast(s.up_to_date(version()), std::nullopt, true);
    return;
  }
  updates::Release release = std::move(**check.outcome);
  // Without a checksum the offer can only open the download, so the folder is not probed.
  auto target = release.sha256 ? updates::Target::here() : std::nullopt;
  app.update_status = UpdateStatus{UpdateStatus::Kind::Offered, release, std::move(target)};
  // The status is Offered by now either way. Only the toast is held back, so that an automatic
  // check neither replaces a notice on screen nor repeats a skipped version.
  if (!check.announce && (app.toast_shown || release.version == app.skipped_update)) return;
  std::string text = s.update_available(release.version);
  keep_toast(app, std::move(text), ToastAction{ToastAction::Update{std::move(release)}}, true);
}

Task update_tick(App& app) {
  app.check_after_first_frame = false;
  return update_due(app) ? check_for_updates(app, false) : Task::none();
}

Task set_check_updates(App& app, bool on) {
  app.check_updates = on;
  // Switching on checks at once if a day has passed; switching off makes update_due false but does
  // not stop a check already running.
  return update_tick(app);
}

void open_download(App& app, const std::string& url) {
  updates::open(url);
  if (offers_update(app.toast_shown)) app.toast_shown.reset();
}

Task install_update(App& app, updates::Release release) {
  // Comes first so that a file already downloaded is installed, not fetched again.
  if (app.staged) return editing::guard_unsaved(app, {editing::Pending::ApplyUpdate{}});
  if (app.update_status.kind == UpdateStatus::Kind::Downloading) return Task::none();
  if (!release.sha256 || !updates::Target::here())
    return app.update(Message::open_download(release.url));
  // The toast and the status take copies, since the thread's capture below moves the release away.
  keep_toast(app, strings(app).downloading_update(release.version),
             ToastAction{ToastAction::Update{release}}, true);
  app.update_status.kind = UpdateStatus::Kind::Downloading;
  app.update_status.release = release;
  return Task::thread(
      [endpoint = app.update_endpoint, release = std::move(release)] {
        return Message::update_downloaded(updates::stage(endpoint, release));
      },
      Message::update_downloaded(std::unexpected(std::string("stopped"))));
}

Task update_downloaded(App& app, UpdateDownload outcome) {
  // A check started during the download has overwritten the status, so the result is no longer
  // expected and its file is removed.
  if (app.update_status.kind != UpdateStatus::Kind::Downloading) {
    if (outcome) updates::discard(*outcome);
    return Task::none();
  }
  app.update_status.kind = UpdateStatus::Kind::Offered;
  if (!outcome) {
    spdlog::warn("update failed: {}", outcome.error());
    const std::string url = app.update_status.release ? app.update_status.release->url : "";
    keep_toast(app, install_failed_text(app, outcome.error()),
               ToastAction{ToastAction::Download{url}}, false);
    return Task::none();
  }
  keep_toast(app, strings(app).update_ready(outcome->version), ToastAction{ToastAction::Restart{}},
             true);
  // An equal record names the very file just staged, so only a different, earlier one may be
  // deleted.
  if (app.staged && *app.staged != *outcome) updates::discard(*app.staged);
  app.staged = std::move(*outcome);
  return editing::guard_unsaved(app, {editing::Pending::ApplyUpdate{}});
}

Task restart_to_update(App& app) {
  if (!app.staged) return Task::none();
  // Taken out of App before the attempt, so that a failure cannot leave a record of a discarded
  // file behind.
  const updates::Staged staged = std::move(*app.staged);
  app.staged.reset();
  // The new image waits for this process to end, so success has to be followed by the exit below.
  const auto applied = updates::apply(staged, ::getpid());
  if (applied) {
    if (app.recovery_path) files::remove_recovery(*app.recovery_path);
    return Task::exit();
  }
  spdlog::warn("could not install the update: {}", applied.error());
  // A file that never reached the program's place is of no further use.
  updates::discard(staged);
  std::optional<ToastAction> action;
  const auto& status = app.update_status;
  if (status.kind == UpdateStatus::Kind::Offered && status.release && !status.release->url.empty())
    action = ToastAction{ToastAction::Download{status.release->url}};
  keep_toast(app, install_failed_text(app, applied.error()), std::move(action), false);
  return Task::none();
}

void drop_staged(App& app) {
  if (app.staged) updates::discard(*app.staged);
  app.staged.reset();
}

Task toggle_about(App& app) {
  Task toggled = shell::close_then_toggle(app, &App::about_open);
  const auto kind = app.update_status.kind;
  // Tested after the toggle, so closing starts nothing. update_due is not asked: opening checks
  // even when automatic checks are off.
  if (app.about_open && (kind == UpdateStatus::Kind::Idle || kind == UpdateStatus::Kind::Failed))
    return Task::batch({std::move(toggled), check_for_updates(app, false)});
  return toggled;
}

void dismiss_toast(App& app) {
  // Dismissing the notice during a download only hides it; the version being installed is not
  // marked as skipped.
  if (offers_update(app.toast_shown) && app.update_status.kind != UpdateStatus::Kind::Downloading)
    app.skipped_update =
        std::get<ToastAction::Update>(app.toast_shown->action->value).release.version;
  app.toast_shown.reset();
}

}  // namespace vorlan::updater
