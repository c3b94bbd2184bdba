#pragma once
// The glyphs a paragraph was shaped into, for tests and tools that compare them with another
// shaper's.
#include <cstdint>
#include <string>
#include <vector>

#include <toolkit/text.hpp>

namespace toolkit {

// A glyph as laid out: its index in the face that set it, that face's family, weight and size,
// and where it is
// drawn (the pen position plus the shaper's offset), in pixels from the line's start on its
// baseline, y down.
struct PlacedGlyph {
  std::uint32_t id = 0;
  std::string family{};
  int weight = 0;  // of the face that set it, as its file states it (400 regular)
  float size = 0;  // the pixel size it is drawn at
  float x = 0;
  float y = 0;
  friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

// A line's glyphs, run by run as the shaper gave them (a right-to-left run in logical order);
// none for a line past the last.
std::vector<PlacedGlyph> glyphs(const Paragraph& paragraph, std::size_t line);

}  // namespace toolkit
