/*
 * Writes a ZIP archive in memory, storing entries without compression. Each add() appends the
 * entry to one buffer and its directory record to another; close() joins the two, adds the end
 * record and resets the object. Sizes and offsets are 32-bit and the entry count 16-bit, limits
 * that are checked by assertions only.
 */
#include <vorlan_formats/docx_zip.hpp>

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <utility>

namespace vorlan_formats::docx {
namespace {

// The 16-bit DOS date of 1 January 1980 (day 1, month 1, year 0 from 1980),
// at time 0: files of the same content are byte-identical.
constexpr std::uint16_t kDate = 0x0021;
constexpr std::uint16_t kTime = 0;
constexpr std::uint16_t kVersion = 20;
// Flag bit 11 of a ZIP entry, which declares the name to be UTF-8.
constexpr std::uint16_t kUtf8Name = 0x0800;
// Method 0 keeps the data as it is, which is why add() writes the same size as compressed and
// uncompressed.
constexpr std::uint16_t kStored = 0;

void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// ZIP numbers are little-endian: 0x04034b50 comes out as 50 4B 03 04, the familiar PK mark.
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A view, not a copy: the text must live as long as the span is used.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::uint32_t size32(std::size_t n) {
  assert(n <= std::numeric_limits<std::uint32_t>::max() && "a Word file stays below 4 GiB");
  return static_cast<std::uint32_t>(n);
}

}  // namespace

// Feeding the running value back in gives the same checksum as one call over the whole: 2.5 GiB
// goes through as 1, 1 and 0.5 GiB. Empty input gives 0.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes the length as a 32-bit uInt: feed large buffers in pieces.
  constexpr std::size_t kStep = std::size_t{1} << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kStep) {
    const std::size_t n = std::min(kStep, bytes.size() - at);
    crc = ::crc32(crc, bytes.data() + at, static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

std::uint32_t crc32(std::string_view bytes) {
  return crc32(as_bytes(bytes));
}

// The local header and the directory record repeat the same checksum, sizes and name, and readers
// may compare them, so a change to one needs the same change in the other.
void Zip::add(std::string_view name, std::span<const std::uint8_t> data) {
  assert(name.size() <= std::numeric_limits<std::uint16_t>::max() && "entry name too long");
  assert(count < std::numeric_limits<std::uint16_t>::max() && "too many entries");
  const auto name_length = static_cast<std::uint16_t>(name.size());
  const std::uint32_t crc = crc32(data);
  const std::uint32_t size = size32(data.size());
  // Taken before anything is appended, since the directory must point at the start of the local
  // header.
  const std::uint32_t offset = size32(bytes.size());

  put32(bytes, 0x04034b50);
  put16(bytes, kVersion);
  put16(bytes, kUtf8Name);
  put16(bytes, kStored);
  put16(bytes, kTime);
  put16(bytes, kDate);
  put32(bytes, crc);
  put32(bytes, size);  // compressed
  put32(bytes, size);  // uncompressed
  put16(bytes, name_length);
  put16(bytes, 0);  // extra field
  put(bytes, as_bytes(name));
  put(bytes, data);

  put32(directory, 0x02014b50);
  put16(directory, kVersion);  // made by
  put16(directory, kVersion);  // needed
  put16(directory, kUtf8Name);
  put16(directory, kStored);
  put16(directory, kTime);
  put16(directory, kDate);
  put32(directory, crc);
  put32(directory, size);
  put32(directory, size);
  put16(directory, name_length);
  put16(directory, 0);  // extra field
  put16(directory, 0);  // comment
  put16(directory, 0);  // disk number
  put16(directory, 0);  // internal attributes
  put32(directory, 0);  // external attributes
  put32(directory, offset);
  put(directory, as_bytes(name));
  ++count;
}

void Zip::add(std::string_view name, std::string_view data) {
  add(name, as_bytes(data));
}

// Leaves the archive empty, so the object can take entries for a new one.
Bytes Zip::close() {
  // Both sizes are read before the buffer is moved out; the length of the entries is also where
  // the directory begins.
  const std::uint32_t directory_offset = size32(bytes.size());
  const std::uint32_t directory_size = size32(directory.size());
  Bytes out = std::move(bytes);
  put(out, directory);
  put32(out, 0x06054b50);
  put16(out, 0);  // this disk
  put16(out, 0);  // disk of the central directory
  // Entries on this disk, then entries in total; they are equal because the archive is never
  // split.
  put16(out, count);
  put16(out, count);
  put32(out, directory_size);
  put32(out, directory_offset);
  put16(out, 0);  // comment
  *this = Zip{};
  return out;
}

}  // namespace vorlan_formats::docx
