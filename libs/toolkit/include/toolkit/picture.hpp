#pragma once
// Pictures from pixel rows, shared between the application and the hosts.
// The hosts read the rows only while drawing a frame, on the interface thread,
// so the owner may rewrite rows in place between frames: it raises the version
// and records the rewritten range in the history. The version and the history
// let a GPU host upload only what changed since it last saw the picture; the
// raster host paints the rows as they are.
#include <cstdint>
#include <memory>
#include <vector>

namespace toolkit {

struct RowRange {
  std::uint64_t version = 0;
  std::uint32_t start = 0;  // half-open, in rows
  std::uint32_t end = 0;
};

// How the four bytes of a pixel hold it. The hosts draw either as it is, with no conversion.
enum class PixelFormat : std::uint8_t {
  // Red, green, blue, alpha bytes; the colours are not multiplied by the alpha.
  Rgba,
  // One 32-bit word a pixel in the machine's byte order, alpha in the top byte, then red, green
  // and blue, each colour multiplied by the alpha (so never above it): blue, green, red, alpha
  // bytes on a little-endian machine. What Cairo's ARGB32 surfaces hold.
  Argb32Premultiplied,
};

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // width * height * 4 bytes, rows top to bottom, each pixel as `format` says (the name is the
  // format's first).
  std::vector<std::uint8_t> rgba;
  PixelFormat format = PixelFormat::Rgba;
  std::uint64_t version = 0;
  std::uint64_t floor = 0;        // history covers every change above this version
  std::vector<RowRange> history;  // oldest first
};

// A picture is a key (stable across frames, so hosts can keep per-picture GPU
// state) and the shared pixels.
struct Picture {
  std::uint64_t key = 0;
  std::shared_ptr<const Pixels> pixels;

  static Picture from_rgba(std::uint32_t width, std::uint32_t height,
                           std::vector<std::uint8_t> rgba, std::uint64_t key = 0);
  static Picture from_bytes(std::uint32_t width, std::uint32_t height,
                            std::vector<std::uint8_t> bytes, PixelFormat format,
                            std::uint64_t key = 0);
  bool is_valid() const {
    return pixels && pixels->rgba.size() == std::size_t(pixels->width) * pixels->height * 4;
  }
};

}  // namespace toolkit
