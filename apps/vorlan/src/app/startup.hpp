#pragma once
// The pure decisions of start-up and of installing a document, apart so that tests can table
// them.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_failure.hpp"

namespace vorlan {

// The built-in sample script, Fountain text in English and Urdu.
std::string_view sample_script();

// The document to open first: the first argument that names an existing regular file; with no
// arguments, the first recent document when it names one; none otherwise (later recent entries
// are not tried, and arguments that name no file never give way to the recent list).
std::optional<std::filesystem::path> choose_document(
    const std::vector<std::filesystem::path>& args,
    const std::vector<std::filesystem::path>& recents);

// An argument that names nothing start-up can open, and why (no such file, a folder, or what the
// system said, in the writer's words).
struct Unopenable {
  std::filesystem::path path;
  files::FileFailure reason;
};
// The first argument skipped on the way to the one choose_document takes (every argument, when it
// takes none); none when the first argument names a regular file or there is none.
std::optional<Unopenable> first_unopenable(const std::vector<std::filesystem::path>& args);

// English when at least 85 % of the blocks with a strong character read left to right, Urdu
// when at least 85 % read right to left, else Bilingual; English when none has one.
vorlan_core::lang::ScriptLanguage guess_language(const vorlan_core::script::Script& script);

}  // namespace vorlan
