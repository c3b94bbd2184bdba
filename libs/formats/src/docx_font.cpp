#include <vorlan_formats/docx_font.hpp>

#include <vorlan_formats/docx_zip.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>

namespace vorlan_formats::docx {
namespace {

// Family and style come from this table alone; nothing is read from the font file to check them.
struct Entry {
  std::array<std::string_view, 2> files;  // the first that reads is taken
  std::string_view family;
  bool bold;
  bool italic;
};

// The folder built from Debian's package names the Nastaliq face "-Regular";
// the variable font of the upstream release is preferred when present.
constexpr Entry kEntries[] = {
    {{"CourierPrime-Regular.ttf", ""}, "Courier Prime", false, false},
    {{"CourierPrime-Bold.ttf", ""}, "Courier Prime", true, false},
    {{"CourierPrime-Italic.ttf", ""}, "Courier Prime", false, true},
    {{"CourierPrime-BoldItalic.ttf", ""}, "Courier Prime", true, true},
    {{"CourierPrimeExt-Regular.ttf", ""}, kLatinExtension, false, false},
    {{"CourierPrimeExt-Bold.ttf", ""}, kLatinExtension, true, false},
    {{"CourierPrimeExt-Italic.ttf", ""}, kLatinExtension, false, true},
    {{"CourierPrimeExt-BoldItalic.ttf", ""}, kLatinExtension, true, true},
    {{"Gulzar-Regular.ttf", ""}, "Gulzar", false, false},
    {{"NotoNastaliqUrdu-Variable.ttf", "NotoNastaliqUrdu-Regular.ttf"},
     "Noto Nastaliq Urdu",
     false,
     false},
};

// A file that cannot be opened gives nullopt, while an empty file gives an empty vector and counts
// as read.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Appends eight digits whatever the value, so 0x1A2B becomes 00001A2B. font_key() cuts its text by
// position and relies on this width.
void hex8(std::string& out, std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 0xF];
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

// Fonts come back in table order. A missing file is skipped without an error, so the result may be
// short or empty.
std::vector<Font> read_fonts(const std::filesystem::path& folder) {
  std::vector<Font> fonts;
  for (const Entry& entry : kEntries) {
    for (std::string_view file : entry.files) {
      // An empty slot means there is no second choice; joined to the folder it would name the
      // folder itself.
      if (file.empty()) continue;
      std::error_code error;
      if (!std::filesystem::is_regular_file(folder / file, error)) continue;
      if (auto bytes = read_file(folder / file)) {
        fonts.push_back({std::string(entry.family), std::move(*bytes), entry.bold, entry.italic});
        // Stops at the first file that reads; when reading fails, the next candidate is still
        // tried.
        break;
      }
    }
  }
  return fonts;
}

// The key depends only on family, style and bytes, so saving the same font again gives the same
// key.
std::string font_key(const Font& font) {
  std::string label = font.family;
  label += font.bold ? " bold" : " regular";
  label += font.italic ? " italic" : " upright";
  const std::size_t head = std::min<std::size_t>(font.bytes.size(), 4096);

  // Four checksums of eight digits each make the 32 digits, which are then cut 8-4-4-4-12; the
  // second checksum, for instance, fills the second and third groups.
  std::string digits;
  hex8(digits, crc32(label));
  hex8(digits, crc32(font.bytes));
  hex8(digits, crc32(label + "#font"));
  hex8(digits,
       crc32(std::span(font.bytes).first(head)) ^ static_cast<std::uint32_t>(font.bytes.size()));

  std::string key = "{";
  key.append(digits, 0, 8);
  key += '-';
  key.append(digits, 8, 4);
  key += '-';
  key.append(digits, 12, 4);
  key += '-';
  key.append(digits, 16, 4);
  key += '-';
  key.append(digits, 20, 12);
  key += '}';
  return key;
}

// XOR undoes itself: a second call with the same key restores the font.
std::vector<std::uint8_t> obfuscate(std::span<const std::uint8_t> bytes, std::string_view key) {
  std::array<std::uint8_t, 16> k{};
  std::size_t n = 0;
  // Digits are taken in pairs. The groups of a key have even lengths, so no pair straddles a dash.
  for (std::size_t i = 0; i + 1 < key.size() && n < k.size();) {
    if (key[i] == '{' || key[i] == '-' || key[i] == '}') {
      ++i;
      continue;
    }
    k[n++] = static_cast<std::uint8_t>(hex_value(key[i]) * 16 + hex_value(key[i + 1]));
    i += 2;
  }
  assert(n == k.size() && "a key holds 32 hexadecimal digits");
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  const std::size_t end = std::min<std::size_t>(out.size(), 32);
  // The key runs backwards and is used twice: byte 0 meets k[15], byte 15 meets k[0], and byte 16
  // meets k[15] again. Bytes from 32 on stay as they are.
  for (std::size_t j = 0; j < end; ++j) out[j] ^= k[15 - (j % 16)];
  return out;
}

}  // namespace vorlan_formats::docx
