#pragma once
// PNG files of 8-bit RGBA images.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace vorlan::platform::png {

// Creates or truncates the file and writes the pixels (rows top to bottom, straight alpha).
// The error is a text for the log.
[[nodiscard]] std::expected<void, std::string> write_rgba(const std::filesystem::path& file,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::span<const std::uint8_t> rgba);

}  // namespace vorlan::platform::png
