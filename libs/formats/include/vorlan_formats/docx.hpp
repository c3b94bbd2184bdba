#pragma once
// Word files written from the printed pages of a typeset script: a ZIP
// package of WordprocessingML parts with the page fonts in use embedded.
// Written only; nothing reads them back.
#include <vorlan_core/print.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_formats/docx_font.hpp>
#include <vorlan_formats/docx_zip.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_formats::docx {

// The whole file. Reads only the Urdu face of the script's settings; the
// pages and their geometry come from `print`. Of `fonts`, only the Courier
// Prime faces that the text uses and the regular face of the Urdu font in use
// are embedded. Cannot fail.
Bytes write(const vorlan_core::script::Script& script, const vorlan_core::print::Print& print,
            const std::vector<Font>& fonts);

// "Noto Nastaliq Urdu" or "Gulzar", after the script's Urdu face.
std::string_view urdu_family(const vorlan_core::script::Script& script);
// The family the page text is set in: the script's Urdu face, or the Nastaliq
// face that the layout falls back to when Gulzar is not among the fonts (while
// the Nastaliq face is). Without fonts, the script's face by name.
std::string_view urdu_family_in_use(const vorlan_core::script::Script& script,
                                    const std::vector<Font>& fonts);

// Writing a finished file failed; nothing was left at the target path.
struct FileError {
  std::string detail;  // the operating system's text
  int code = 0;        // the operating system's error number
  friend bool operator==(const FileError&, const FileError&) = default;
};

// Shown to the writer as it comes.
std::string message(const FileError& error);

// The file a path names: each symbolic link at its end followed (a link to a link, a link to a
// file not made yet), so that a save through a link writes the file it names and the link stays.
// The path itself when it is no link, or its links go round.
std::filesystem::path named_file(const std::filesystem::path& path);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that the target holds either its old content or the whole new file. The
// file has the permissions `mode` when given (a private file), else those of
// the file it replaces, else 0666 less the umask. A symbolic link at `path`
// is followed: the file it names is written and the link stays. A file with
// other hard links is written over in place, once the new text is synced
// beside it, so that every name of it reads the new text.
[[nodiscard]] std::expected<void, FileError> save(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes,
                                                  std::optional<unsigned> mode = std::nullopt);

}  // namespace vorlan_formats::docx
