#pragma once
// Revision colours and the labels printed on revised pages.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan_core::revision {

struct Color {
  std::string_view english;
  std::string_view urdu;
  std::array<std::uint8_t, 3> rgb;
};

// Levels 0 and 1 are the first colour; the table cycles after eight.
const Color& color(std::uint8_t level);
std::string page_label(std::uint8_t level, bool urdu);

}  // namespace vorlan_core::revision
