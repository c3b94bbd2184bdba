#include <vorlan_render/icon.hpp>

#include "../src/cairo_detail.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vorlan_render::icon {
namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba pixel(const std::vector<std::uint8_t>& rgba, int size, double fx, double fy) {
  const int x = static_cast<int>(fx * size), y = static_cast<int>(fy * size);
  const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// For eyes only: the icon as a PNG in the build folder.
void write_png(const Pixmap& premultiplied, const std::string& name) {
  const int size = static_cast<int>(premultiplied.width);
  detail::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* p = &premultiplied.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      const std::uint32_t v = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                              (std::uint32_t{p[1]} << 8) | p[2];
      std::memcpy(data + y * stride + x * 4, &v, 4);
    }
  cairo_surface_mark_dirty(surface.get());
  cairo_surface_write_to_png(surface.get(), name.c_str());
}

TEST(Icon, SizeCornersAndPage) {
  const auto rgba = app_icon_rgba(64);
  ASSERT_EQ(rgba.size(), 16384u);
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(rgba[(y * 64 + x) * 4 + 3], 0);
  }
  // The page's centre is cream and opaque; the tile beside the panel is dark.
  const Rgba page = pixel(rgba, 64, 572 / 1024.0, 560 / 1024.0);
  EXPECT_EQ(page.a, 255);
  EXPECT_GT(page.r, 200);
  const Rgba tile = pixel(rgba, 64, 160 / 1024.0, 512 / 1024.0);
  EXPECT_EQ(tile.a, 255);
  EXPECT_LT(tile.r + tile.g + tile.b, 200);
  write_png(app_icon(216), "app_icon_216.png");
}
// All geometry scales with the size: the icon at 128 pixels matches the one
// at 256 pixels taken down by averaging 2 × 2 blocks, blurs and rims included.
TEST(Icon, SameLookAtEverySize) {
  const Pixmap small = app_icon(128);
  const Pixmap large = app_icon(256);
  double total = 0;
  int worst = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            sum += large.rgba[((2 * y + dy) * 256 + 2 * x + dx) * 4 + c];
        const int diff = std::abs(sum / 4 - small.rgba[(y * 128 + x) * 4 + c]);
        total += diff;
        worst = std::max(worst, diff);
      }
  EXPECT_LT(total / (128 * 128 * 4), 1.5);
  EXPECT_LT(worst, 96);  // edges of the name's strokes, nothing bigger
}

TEST(Icon, ZeroSizeIsEmpty) {
  EXPECT_TRUE(app_icon_rgba(0).empty());
}

}  // namespace
}  // namespace vorlan_render::icon
