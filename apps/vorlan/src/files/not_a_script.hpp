#pragma once
// Files opened as a script that are no script at all: a zip archive (a .fadein file among them),
// a PDF, binary data. Told from their opening bytes before they are read as Fountain.
#include <filesystem>
#include <optional>
#include <string_view>

#include "files/file_failure.hpp"

namespace vorlan::files {

// What a file whose opening bytes are `start` is when it is no script at all; none for text.
std::optional<FileFailure> not_a_script(const std::filesystem::path& path, std::string_view start);

// The same for the file at `path` when it would be read as Fountain (its extension is no other
// format's); none for every other file, and for one that cannot be read (its reading says why).
std::optional<FileFailure> refused_as_script(const std::filesystem::path& path);

}  // namespace vorlan::files
