#pragma once
// Fonts embedded in Word files: the files offered, the key of each and the
// obfuscation that Word applies to an embedded font part.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_formats::docx {

// The font-table name of the files that hold Courier Prime's extended Latin
// letters, which the fonts folder keeps apart from its basic letters.
inline constexpr std::string_view kLatinExtension = "Courier Prime Ext";

struct Font {
  std::string family;               // "Courier Prime", kLatinExtension, "Gulzar", ...
  std::vector<std::uint8_t> bytes;  // the font file
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// The page fonts offered for embedding, read from the fonts folder: the four
// Courier Prime faces and their extended-Latin files, Gulzar and Noto
// Nastaliq Urdu (regular). A file that cannot be read is left out.
std::vector<Font> read_fonts(const std::filesystem::path& folder);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal, derived
// from the font's family, flags and bytes: the same font always gets the
// same key, so exports of one script are byte-identical.
std::string font_key(const Font& font);

// The font file with its first 32 bytes combined with the key: applied twice
// with one key it gives the file back. `key` is in the form of `font_key`.
std::vector<std::uint8_t> obfuscate(std::span<const std::uint8_t> bytes, std::string_view key);

}  // namespace vorlan_formats::docx
