#pragma once
// SVG sources: the bytes of a drawing with a hash, so rendered icons can be
// cached by source, size, tint and pixel ratio.
#include <cstdint>
#include <memory>
#include <string>

namespace toolkit {

struct SvgSource {
  std::shared_ptr<const std::string> data;
  std::uint64_t hash = 0;  // FNV-1a of data

  static SvgSource from_memory(std::string bytes);
  friend bool operator==(const SvgSource& a, const SvgSource& b) { return a.hash == b.hash; }
};

}  // namespace toolkit
