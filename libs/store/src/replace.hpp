#pragma once
// Replacing a file whole: a new document is written beside it and renamed
// over it, so the old file stays intact until the new one is complete.
#include "write_detail.hpp"

#include <vorlan_store/database.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace vorlan_store::detail {

// Writes a new document with `write` (inside its transaction, after the
// schema) into a hidden file beside `path`, commits it (which syncs it),
// renames it over `path` and syncs the folder. A symbolic link at `path`
// keeps pointing at the replaced file, which keeps its permissions. On any
// failure the file beside is removed and `path` is as it was.
// `mode`: the new file's permissions, when not the replaced file's; `bytes`: about what `write`
// puts in, which sets the new file's page size.
[[nodiscard]] Result<void> replace_whole(
    const std::filesystem::path& path, Budget& budget,
    const std::function<Result<void>(const Connection&)>& write,
    std::optional<unsigned> mode = std::nullopt, std::uint64_t bytes = 0);

}  // namespace vorlan_store::detail
