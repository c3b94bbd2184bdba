#pragma once
// The ZIP container of Word files: stored entries only (no compression, no
// data descriptors, no ZIP64), written in memory in the order of addition.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlan_formats::docx {

using Bytes = std::vector<std::uint8_t>;

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320); 0 for no bytes.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t crc32(std::string_view bytes);

// An archive being written. A Word file holds a handful of entries of a few
// megabytes at most, far inside the 16-bit count and 32-bit sizes of ZIP.
struct Zip {
  Bytes bytes;      // local headers and entry data so far
  Bytes directory;  // central directory entries so far, same order
  std::uint16_t count = 0;

  // One stored entry; `name` is UTF-8 and flagged so.
  void add(std::string_view name, std::span<const std::uint8_t> data);
  void add(std::string_view name, std::string_view data);
  // The whole archive: the entries, the central directory and its end record.
  // Leaves the archive empty.
  Bytes close();
};

}  // namespace vorlan_formats::docx
