#pragma once
// The updater's arms: the daily check and its outcome, the offer toast, the download with its
// outcome, installing through the unsaved-changes guard, and opening web addresses.
#include <string>

#include "app/app.hpp"

namespace vorlan::updater {

// Checking is on, preferences are in use, no check runs, and the last verdict is a day old (or
// the clock went back before it).
bool update_due(const App& app);
// Starts a check on a thread of its own unless one runs; its outcome comes back as
// Message::UpdateChecked with `announce`.
Task check_for_updates(App& app, bool announce);
void update_checked(App& app, UpdateCheck check);
// The hourly tick, and the first frame's after a start with a check due: checks when one is due.
Task update_tick(App& app);
Task set_check_updates(App& app, bool on);
// Opens the address in the browser and takes the offer toast away.
void open_download(App& app, const std::string& url);

// The offer's Update button: installs a staged update, else downloads the release, else (no
// checksum, or this copy cannot replace itself) opens its download address.
Task install_update(App& app, updates::Release release);
Task update_downloaded(App& app, UpdateDownload outcome);
// Run by the unsaved-changes guard: installs the staged update and exits for the relaunch.
Task restart_to_update(App& app);
// Removes a staged update that will not be installed (the window is closing).
void drop_staged(App& app);

// The About popover's button: opening it starts a check when none has reached a verdict.
Task toggle_about(App& app);
// Dismissing the offer remembers its version, so automatic checks stay quiet about it.
void dismiss_toast(App& app);

}  // namespace vorlan::updater
