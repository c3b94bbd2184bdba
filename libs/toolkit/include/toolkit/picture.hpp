#pragma once
// Pictures from RGBA pixel rows, shared between the application and the hosts.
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

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, straight alpha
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
  bool is_valid() const {
    return pixels && pixels->rgba.size() == std::size_t(pixels->width) * pixels->height * 4;
  }
};

}  // namespace toolkit
