#pragma once
// Shared by the rasteriser's tests: one typesetter per test program, small
// scripts, and a reader of pixels.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/typeset.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan_render::testing {

using vorlan_core::script::Block;
using vorlan_core::script::ElementKind;
using vorlan_core::script::Script;
namespace typeset = vorlan_layout::typeset;

// Building the font collection is the slow part; every typeset starts a pass.
inline typeset::Typesetter& shared_typesetter() {
  static typeset::Typesetter typesetter(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR), false), {});
  return typesetter;
}

inline Script script_of(std::vector<Block> blocks) {
  Script script;
  script.blocks = std::move(blocks);
  return script;
}

struct Px {
  int r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Px&, const Px&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Px& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Pixels of width × height: RGBA bytes, or with `argb` the page images' ARGB32 words in the
// machine's byte order (opaque, so premultiplied and straight are the same).
struct Pixels {
  const std::vector<std::uint8_t>& bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool argb = false;

  Px at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    if (!argb) return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    std::uint32_t v = 0;
    std::memcpy(&v, &bytes[i], 4);
    return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), int(v >> 24)};
  }
  // Whether the pixel is off the given colour by more than anti-aliasing noise.
  bool differs(std::uint32_t x, std::uint32_t y, Px from, int tolerance = 24) const {
    const Px p = at(x, y);
    return std::abs(p.r - from.r) + std::abs(p.g - from.g) + std::abs(p.b - from.b) > tolerance;
  }
  // Pixels in x0..x1 × y0..y1 (clamped, end exclusive) that differ from `from`.
  std::size_t count_differing(double x0, double y0, double x1, double y1, Px from) const {
    std::size_t n = 0;
    const auto cx = [&](double v) {
      return static_cast<std::uint32_t>(std::clamp(v, 0.0, double(width)));
    };
    const auto cy = [&](double v) {
      return static_cast<std::uint32_t>(std::clamp(v, 0.0, double(height)));
    };
    for (std::uint32_t y = cy(y0); y < cy(y1); ++y)
      for (std::uint32_t x = cx(x0); x < cx(x1); ++x) n += differs(x, y, from);
    return n;
  }
};

}  // namespace vorlan_render::testing
