#pragma once
// Files opened as a script that are no script at all: a zip archive (a .fadein file among them),
// a PDF, binary data. Told from their opening bytes before they are read as Fountain.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::files {

// The notice for a file whose opening bytes are `start` when it is no script at all, in the
// interface language; none for text.
std::optional<std::string> not_a_script(const std::filesystem::path& path, std::string_view start,
                                        i18n::UiLang ui);

// The same for the file at `path` when it would be read as Fountain (its extension is no other
// format's); none for every other file, and for one that cannot be read (its reading says why).
std::optional<std::string> refused_as_script(const std::filesystem::path& path, i18n::UiLang ui);

}  // namespace vorlan::files
