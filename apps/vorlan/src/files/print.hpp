#pragma once
// PDF export and printing of the open script, and showing a file in the desktop's file manager.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <vorlan_pdf/export.hpp>

#include "app/app.hpp"
#include "files/write_gate.hpp"

namespace vorlan {

// A name safe for file systems: control and bidirectional marks dropped, the characters no file
// system takes replaced by hyphens, white space and hyphens trimmed, cut on a whole character to
// at most `limit` bytes; "script" when nothing is left.
std::string sanitize_file_name(std::string_view name, std::size_t limit = files::kWritableName);
// The name of a file the program suggests: the name made safe and cut so that it still fits with
// `tail` (".pdf", " - Episode 03.fdx") after it.
std::string suggested_file_name(std::string_view name, std::string_view tail);
// The title, the author and the highlight character's speeches as PDF rectangles.
vorlan_pdf::ExportOptions pdf_options(const vorlan_core::script::Script& script,
                                      const vorlan_layout::typeset::Document& document,
                                      const std::optional<std::string>& highlight);
// Starts the desktop's opener on the file's folder; a failure is only logged.
void reveal(const std::filesystem::path& path);

}  // namespace vorlan

namespace vorlan::print {

// The folder printed copies go to, made if missing and never shared with another user: "vorlan"
// under XDG_RUNTIME_DIR when that is set, else a fresh folder from mkdtemp in the temporary
// folder. `made` is the folder an earlier call of this process returned, reused while it is
// still private to this user.
std::optional<std::filesystem::path> private_folder(
    const std::optional<std::filesystem::path>& made, std::string& error);
// Writes the bytes as `name` inside the folder: a new file opened without following links, then
// renamed over the name. The error text on failure, with any old file left whole.
std::optional<std::string> write_private(const std::filesystem::path& folder,
                                         const std::string& name,
                                         std::span<const std::uint8_t> bytes);

// ---- Arms ----
Task toggle_export(App& app);
Task set_export_format(App& app, std::uint8_t format);
Task set_highlight(App& app, std::optional<std::string> name);
Task export_now(App& app);
Task export_to(App& app, std::optional<std::filesystem::path> path);
Task print(App& app);
Task reveal_file(App& app, const std::filesystem::path& path);

}  // namespace vorlan::print
