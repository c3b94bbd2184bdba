#pragma once
// Writing finished PDF bytes to their file without ever leaving half a file
// at the target: the bytes go to a new file beside it, which then replaces
// the target in one rename.
#include <vorlan_pdf/error.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace vorlan_pdf {

struct WriteOptions {
  // The new file's permissions; none: the old file's, or 0644 for a new one.
  std::optional<unsigned> mode;
  // The folder must be a real folder (not a link) of this user that no one
  // else may enter; checked on the folder as opened, so it cannot be swapped
  // between the check and the write.
  bool private_folder = false;
};

// On failure the target is as it was (absent, or the old file) and the file
// beside it is gone: PdfError::Write with the path and the system's reason.
[[nodiscard]] Result<void> write_file(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes,
                                      const WriteOptions& options = {});

}  // namespace vorlan_pdf
