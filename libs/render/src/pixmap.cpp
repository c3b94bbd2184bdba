/*
 * Divides the colour bytes of a copied premultiplied RGBA pixmap by their alpha, rounding to
 * nearest, so 64 at alpha 128 becomes 128.
 */
#include <vorlan_render/pixmap.hpp>

#include <algorithm>

namespace vorlan_render {

std::vector<std::uint8_t> unpremultiplied(const Pixmap& pixmap) {
  std::vector<std::uint8_t> out = pixmap.rgba;
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    const unsigned a = out[i + 3];
    if (a == 0 || a == 255) continue;
    for (std::size_t c = 0; c < 3; ++c)
      out[i + c] = static_cast<std::uint8_t>(std::min(255u, (out[i + c] * 255u + a / 2) / a));
  }
  return out;
}

}  // namespace vorlan_render
