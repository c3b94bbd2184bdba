#pragma once
// A picture drawn on the CPU: RGBA bytes, four per pixel, rows from top to
// bottom, each row left to right.
#include <cstdint>
#include <vector>

namespace vorlan_render {

struct Pixmap {
  std::uint32_t width = 0;   // pixels
  std::uint32_t height = 0;  // pixels
  // Red, green and blue are premultiplied by alpha.
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const Pixmap&, const Pixmap&) = default;
};

// The same pixels with red, green and blue no longer premultiplied.
std::vector<std::uint8_t> unpremultiplied(const Pixmap& pixmap);

}  // namespace vorlan_render
