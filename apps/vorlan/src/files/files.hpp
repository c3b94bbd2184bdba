#pragma once
// Documents on disk as the application sees them: formats by extension with their readers and
// writers, the fonts folder, and opening, saving and exporting the open document.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vorlan_store/serial.hpp>

#include "app/app.hpp"
#include "editing/pending.hpp"
#include "files/file_failure.hpp"
#include "files/import_job.hpp"

namespace vorlan {

// The fonts folder: the first that exists of "../Resources/fonts" and "fonts" beside the
// executable's folder and the installed one, else the folder the build made, even when it is
// missing (a warning then names every place looked in). None only when none is known at all.
std::optional<std::filesystem::path> fonts_dir();
// The same over given places: the executable's folder (none when unknown), the installed folder
// and the build's own.
std::optional<std::filesystem::path> fonts_dir_in(
    const std::optional<std::filesystem::path>& executable_folder,
    const std::filesystem::path& installed, const std::filesystem::path& built);

}  // namespace vorlan

namespace vorlan::files {

enum class Format : std::uint8_t { Vorlan, Fountain, FinalDraft, Word, PlainText, InPage };

// By the lower-cased extension; none for any other. Plain text has no extension of its own
// (a .txt file opens as Fountain): it is reached only through export.
std::optional<Format> format_of(const std::filesystem::path& path);
// The format of a message's format byte (the order of Format); Fountain for an unknown byte.
Format format_code(std::uint8_t code);
// The export popover's tab (1 Word, 2 Final Draft, 3 Fountain, 4 plain text) as a format.
std::optional<Format> popover_format(std::uint8_t tab);
// The name of the format's filter in file dialogs ("Final Draft").
std::string_view filter_name(Format format);
// The extension written, without the dot ("fdx").
std::string_view extension(Format format);
// The format's name in the label of an export version ("Text" for plain text).
std::string_view export_label(Format format);

// An export's target as the writer typed it, made to agree with what is written there.
struct AgreedExport {
  std::optional<Format> format;  // none: PDF
  std::filesystem::path path;
};
// The typed extension decides when it names a format exports write (pdf, docx, fdx, fountain,
// spmd, txt); otherwise the chosen format's own extension is added ("Day.notes" as Final Draft
// becomes "Day.notes.fdx"). A .txt name chosen as Fountain stays Fountain; chosen as anything
// else it is plain text. `chosen` none is PDF.
AgreedExport agreed_export(std::optional<Format> chosen, std::filesystem::path path);
// The path with ".EXT" added unless its extension is already that one (ASCII case ignored).
std::filesystem::path with_extension(std::filesystem::path path, std::string_view ext);

using FileBytes = std::vector<std::uint8_t>;

// The file contents of the script in the format. Word is written from the laid-out pages, so it
// fails without `document`; the formats without a writer of their own give Fountain.
std::expected<FileBytes, std::string> format_bytes(
    Format format, const vorlan_core::script::Script& script,
    const vorlan_layout::typeset::Document* document);
// The script as exports write it: hidden title-page fields left out.
vorlan_core::script::Script printed(const vorlan_core::script::Script& script);
// The first `bytes` of a regular file of a sane size (fewer when it is shorter), read as
// read_serial reads a text file: anything else is refused at once.
std::expected<std::string, FileFailure> read_file_start(const std::filesystem::path& path,
                                                        std::size_t bytes);
// The text of a script file's bytes in UTF-8. A file that is not UTF-8 was written in the
// Windows-1252 code page and is read so, letter for letter; one with a stray ill-formed byte
// among its UTF-8 letters keeps them, with U+FFFD for the stray bytes.
// A file that opens with UTF-16's byte-order mark is read in that order.
struct ScriptText {
  std::string text;
  bool windows_1252 = false;
  std::optional<vorlan_formats::utf16::Order> utf16 = std::nullopt;
};
ScriptText script_text(std::string_view bytes);
// Reads a document by its path's format; why not on failure. Only a .vorlan file gives a serial.
std::expected<ReadDocument, FileFailure> read_serial(const std::filesystem::path& path);
// Writes the document in the path's format: Fountain, Final Draft and Word as bytes written
// beside the target, synced and renamed over it; every other path as a .vorlan database.
// `save_as`: the writer chose the path in a dialog, so a .vorlan file there is replaced whole.
// `utf16`: a Fountain file is written in UTF-16 in that order, with its mark.
std::expected<void, FileFailure> write_serial(
    const std::filesystem::path& path, const vorlan_core::script::Script& script,
    const vorlan_store::Serial* serial, bool save_as = false,
    std::optional<vorlan_formats::utf16::Order> utf16 = std::nullopt);
// Writes bytes beside the path, syncs and renames them over it: the target holds its old content
// or the whole new file, with the permissions `mode` (a private file), else those of the file it
// replaces. Why not on failure.
std::expected<void, FileFailure> write_bytes(const std::filesystem::path& path,
                                             const FileBytes& bytes,
                                             std::optional<unsigned> mode = std::nullopt);
// The store's copy of the application's serial.
std::optional<vorlan_store::Serial> store_serial(const App& app);

// "Couldn’t open “name”: " and why, in the interface language.
std::string couldnt_open(const App& app, const std::filesystem::path& path, FileFailure failure);
// The path made absolute and normal, as a document's path is kept (the path as given when that
// fails).
std::filesystem::path absolute_path(const std::filesystem::path& given);
// Notes whether the open document's file can be written here (app.read_only): the file, when
// there, and its folder, which the writers write beside it in.
void note_read_only(App& app);
// "“NAME” can’t be written here…": the notice when the document opened read-only.
std::string opened_read_only(const App& app);
// Reads the file by its format and installs it; on failure the open document stays, the path
// leaves the recent list and an error notice shows. A long file of another format is read and
// laid out on a thread of its own (files/import.hpp).
Task open_path(App& app, const std::filesystem::path& path);
// Installs what was read from `path` (absolute; `given` as asked for), with the layout made of
// it elsewhere when there is one; on a failure, as open_path.
Task install_read(App& app, const std::filesystem::path& path, const std::filesystem::path& given,
                  std::expected<ReadDocument, FileFailure> read, std::optional<Imported> made);
// Writes the open document there in the path's format; true on success, with a notice either
// way. `chosen_in_dialog`: the writer picked the path in a save dialog.
bool write_to(App& app, const std::filesystem::path& path, bool chosen_in_dialog = false);
// In place when the document has a save path, else the save dialog.
Task save(App& app);
// The save dialog; its answer comes back as Message::SaveForPending with the pending action.
Task save_dialog(App& app, std::optional<editing::Pending> pending);
// The export dialog of a format; its answer comes back as Message::ExportAsTo.
Task export_as(App& app, Format format);
// Writes the printed script in the format to the path and keeps an export version; the
// document's own path, saved state and recent list stay as they were. A typed extension of
// another format writes that format (agreed_export).
void export_as_to(App& app, Format format, const std::filesystem::path& path);
// Restarts the place-note clock, keeps the reported window size for the preferences and
// remembers the caret place of a document that has a file.
void note_place(App& app);
// Scrolls the page view so that the caret stands at that fraction of the visible height.
Task show_caret_at(App& app, float fraction);
// The caret at the place remembered for the document of that path (the writer's last place in
// it, noted while it was open), or the pages at their top.
Task show_opened(App& app, const std::filesystem::path& path);

}  // namespace vorlan::files
