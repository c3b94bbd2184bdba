#pragma once
// Writing finished PDF bytes to their file without ever leaving half a file
// at the target: the bytes go to a new file beside it, which then replaces
// the target in one rename.
#include <vorlan_pdf/error.hpp>

#include <cstdint>
#include <filesystem>
#include <span>

namespace vorlan_pdf {

// On failure the target is as it was (absent, or the old file) and the file
// beside it is gone: PdfError::Write with the path and the system's reason.
[[nodiscard]] Result<void> write_file(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes);

}  // namespace vorlan_pdf
