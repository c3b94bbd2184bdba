#include "interface/theme/chrome_fonts.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "interface/faces.hpp"
#include "interface/theme/face_edits.hpp"

namespace vorlan {
namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 |
         std::uint32_t(d[at + 2]) << 8 | d[at + 3];
}

std::uint16_t be16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint16_t(d[at] << 8 | d[at + 1]);
}

void put16(std::vector<std::uint8_t>& d, std::size_t at, std::int32_t value) {
  if (at + 2 > d.size()) return;
  const auto v = static_cast<std::uint16_t>(value);
  d[at] = std::uint8_t(v >> 8);
  d[at + 1] = std::uint8_t(v);
}

// The offset of the first record with the tag whose 12 header bytes lie inside the data.
std::optional<std::size_t> table(const std::vector<std::uint8_t>& d, std::uint16_t count,
                                 const char (&tag)[5]) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (record + 16 > d.size()) break;
    if (std::memcmp(&d[record], tag, 4) != 0) continue;
    return std::size_t(be32(d, record + 8));
  }
  return std::nullopt;
}

std::int32_t clamp16(double v) {
  return std::int32_t(std::clamp(std::round(v), -32768.0, 32767.0));
}

// Marks a face bold in its OS/2 table (weight class 700, the bold bit of its selection): the
// bundled Nastaliq bold states the regular's weight, so a font database would take either
// face for the other.
void mark_bold(std::vector<std::uint8_t>& d) {
  if (d.size() < 6) return;
  const auto os2 = table(d, be16(d, 4), "OS/2");
  if (!os2 || *os2 + 64 > d.size()) return;
  put16(d, *os2 + 4, 700);
  const std::uint16_t selection = be16(d, *os2 + 62);
  put16(d, *os2 + 62, (selection | 0x20) & ~0x40);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> chrome_fonts(const std::filesystem::path& folder,
                                                      std::string_view name) {
  const auto path = folder / name;
  // Read in one go into a buffer of the file's size: a stream taken a byte at a time into a
  // growing buffer copies the faces over and over.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::vector<std::uint8_t> bytes(ec ? 0 : static_cast<std::size_t>(size));
    std::size_t filled = std::fread(bytes.data(), 1, bytes.size(), file);
    // A file that grew since its size was read is taken whole all the same.
    for (std::uint8_t more[1 << 14]; !std::ferror(file) && !std::feof(file);) {
      const std::size_t n = std::fread(more, 1, sizeof more, file);
      bytes.insert(bytes.end(), more, more + n);
      filled += n;
    }
    bytes.resize(filled);
    const bool read = !std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (read) return bytes;
    errno = error;
  }
  if (name == kGulzarFont && errno == ENOENT) return std::nullopt;
  spdlog::warn("{} not bundled ({}); run scripts/make-fonts", path.string(), std::strerror(errno));
  return std::nullopt;
}

void rewrite_vertical_metrics(std::vector<std::uint8_t>& d) {
  if (d.size() < 6) return;
  const std::uint16_t count = be16(d, 4);
  if (count == 0) return;
  const auto head = table(d, count, "head");
  const auto hhea = table(d, count, "hhea");
  const auto os2 = table(d, count, "OS/2");
  if (!head || !hhea || !os2 || *head + 20 > d.size()) return;
  const double units = be16(d, *head + 18);
  const std::int32_t ascent = clamp16(1.05 * units);
  const std::int32_t descent = clamp16(0.55 * units);
  put16(d, *hhea + 4, ascent);
  put16(d, *hhea + 6, -descent);
  put16(d, *os2 + 68, ascent);
  put16(d, *os2 + 74, ascent);
  put16(d, *os2 + 70, -descent);
  put16(d, *os2 + 76, descent);
}

std::optional<std::vector<std::uint8_t>> interface_font(const std::filesystem::path& folder,
                                                        std::string_view name) {
  auto bytes = chrome_fonts(folder, name);
  if (!bytes) return bytes;
  const bool interface_face = name == kUrduInterfaceFont || name == kUrduInterfaceBold;
  const bool nastaliq = name == kNastaliqFont || name == kNastaliqBold;
  const bool page_face = nastaliq || name == kGulzarFont;
  if (interface_face) rewrite_vertical_metrics(*bytes);
  if (interface_face || page_face) (void)keep_one_language(*bytes, "arab", "URD ");
  if (interface_face) (void)default_script_as(*bytes, "arab", "URD ");
  if (page_face) (void)anchors_to_coordinates(*bytes);
  if (name == kNastaliqBold) mark_bold(*bytes);
  std::string_view family;
  if (interface_face) family = ui::kInterfaceArabic;
  if (nastaliq) family = ui::kInterfaceNastaliq;
  if (name.starts_with("ui/Figtree-")) family = ui::kFigtree;
  if (!family.empty() && !rename_family(*bytes, family))
    spdlog::warn("{} has no name table to rename", (folder / name).string());
  return bytes;
}

}  // namespace vorlan
