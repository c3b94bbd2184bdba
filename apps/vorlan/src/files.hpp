#pragma once
// Documents on disk as the application sees them: formats by extension, the fonts folder, this
// run's recovery file, and opening and writing the open document.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app.hpp"

namespace vorlan {

// The fonts folder: "fonts" beside the executable, else the system-wide one; none when neither
// exists.
std::optional<std::filesystem::path> fonts_dir();

}  // namespace vorlan

namespace vorlan::files {

enum class Format : std::uint8_t { Vorlan, Fountain, FinalDraft, Word, PlainText, InPage };

// By the lower-cased extension; none for any other.
std::optional<Format> format_of(const std::filesystem::path& path);

// This run's recovery file in the per-user data folder, named after the process; none without a
// data folder.
std::optional<std::filesystem::path> session_recovery_path();
// The newest recovery document an earlier run left beside this run's own file, which is never
// offered.
std::optional<std::filesystem::path> leftover_recovery(
    const std::optional<std::filesystem::path>& own);
// Deletes a recovery file and its ".origin" side file; errors are ignored.
void remove_recovery(const std::filesystem::path& path);

// Reads the file by its format and installs it; on failure the open document stays, the path
// leaves the recent list and an error notice shows.
Task open_path(App& app, const std::filesystem::path& path);
// Writes the open document there in the path's format; true on success.
// `chosen_in_dialog`: the writer picked the path in a save dialog.
bool write_to(App& app, const std::filesystem::path& path, bool chosen_in_dialog = false);
// Restarts the place-note clock, keeps the reported window size for the preferences and
// remembers the caret place of a document that has a file.
void note_place(App& app);

}  // namespace vorlan::files
