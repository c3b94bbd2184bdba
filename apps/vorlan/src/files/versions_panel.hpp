#pragma once
// The versions panel's handlers and the automatic versions the application keeps.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <vorlan_store/error.hpp>

#include "app/app.hpp"
#include "files/versions.hpp"
#include "interface/strings/i18n.hpp"

namespace vorlan::versions {

// The open document's path when it names an existing .vorlan file: the only kind with versions.
std::optional<std::filesystem::path> versions_file(const App& app);
// The serial's open episode id, 0 for a single script.
std::int64_t episode_id(const App& app);

// A version that could not be read for a restore or a comparison: a notice naming the file.
void version_read_failed(App& app, const std::filesystem::path& file,
                         const vorlan_store::StoreError& error);
Task toggle_versions(App& app);
Task open_versions(App& app);
void refresh_versions(App& app, const std::filesystem::path& path);
Task save_version(App& app);
Task save_as_vorlan(App& app);
Task delete_version(App& app, std::int64_t id);
Task undo_delete_version(App& app);
Task start_rename_version(App& app, std::int64_t id);
Task commit_version_rename(App& app);
Task restore_version(App& app, std::int64_t id);
Task mark_since_version(App& app, std::int64_t id);

// For a save over the document's own .vorlan file: the daily version when none was asked for
// this file, episode and local day yet (and notes it).
std::optional<DailyVersion> daily_version_due(App& app, const std::filesystem::path& path);
// Keeps the open script as an export version of the format; a failure to write it is silent.
// False when the document's file changed on disk since this window saw it: nothing is written
// over it, and the words go to this run's recovery file instead, for the caller to tell.
[[nodiscard]] bool keep_exported_version(App& app, std::string_view format);

// "just now", "5 min ago", "2 hours ago" … in the interface language.
std::string ago(i18n::UiLang lang, std::int64_t then, std::int64_t now);

}  // namespace vorlan::versions
