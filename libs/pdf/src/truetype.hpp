#pragma once
// TrueType faces read for embedding in a PDF of our own writing: what the
// font descriptor and the widths need, and subsets that keep every glyph id
// (the glyphs not used keep no outline), as CIDFontType2 fonts with the
// identity map of CIDs to glyphs take them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_pdf::truetype {

struct Table {
  std::uint32_t offset = 0;  // bytes from the start of the file
  std::uint32_t length = 0;
};

struct Face {
  std::string file;                                     // the whole font file
  std::vector<std::pair<std::uint32_t, Table>> tables;  // by tag, in the file's order
  std::uint16_t units_per_em = 1000;
  std::uint16_t glyph_count = 0;
  bool long_offsets = false;  // the glyph locations are 32-bit
  std::int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::int16_t ascent = 0, descent = 0, cap_height = 0;
  float italic_angle = 0;  // degrees, negative leaning right
  bool fixed_pitch = false;
  std::vector<std::uint16_t> advances;  // font units, one a glyph
  std::string postscript_name;          // the name table's, or empty
  // Per glyph, the least character from U+0020 on that the character map gives it (0: none),
  // from its Unicode subtable of format 4 or 12.
  std::vector<char32_t> characters;

  std::optional<Table> table(std::string_view tag) const;
};

// The face at `index` of a TrueType file or collection with glyph outlines
// (not CFF); none for anything else or a file that does not hold together.
std::optional<Face> parse(std::string file, std::uint32_t index);

// The glyphs that `glyph` is made of when it is composite, itself excluded;
// none for a simple glyph or a glyph id out of range.
std::vector<std::uint16_t> components(const Face& face, std::uint16_t glyph);

// A TrueType file of the face's hinting and metric tables with glyph
// outlines only for the glyphs marked in `used` (glyph 0 always kept, and
// the parts of composite glyphs), every glyph id as in the face.
std::string subset(const Face& face, std::vector<bool> used);

}  // namespace vorlan_pdf::truetype
