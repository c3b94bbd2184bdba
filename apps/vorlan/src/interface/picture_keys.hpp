#pragma once
// The keys of the window's pictures. A GPU host keeps one texture per key, so two pictures that
// share a key would upload each other whole in every frame: each picture has its own.
#include <cstddef>
#include <cstdint>

namespace vorlan::picture_key {

inline constexpr std::uint64_t kAppIcon = 1;  // the About popover's icon
inline constexpr std::uint64_t kFirstPage = std::uint64_t(1) << 32;
inline constexpr std::uint64_t kFirstPreviewPage = std::uint64_t(2) << 32;

// The page picture of laid-out page `index`.
constexpr std::uint64_t page(std::size_t index) {
  return kFirstPage + std::uint64_t(index);
}
// The picture of page `index` of a script being imported, shown before it opens.
constexpr std::uint64_t preview_page(std::size_t index) {
  return kFirstPreviewPage + std::uint64_t(index);
}

}  // namespace vorlan::picture_key
