#pragma once
// Scene colour tags: a round dot, the thin stripe beside a scene row or card,
// and the tray of dots from which a scene's colour is picked. A tag is one byte:
// 0 Rose, 1 Orange, 2 Green, 3 Blue, 4 Violet, 5 no colour; 6 is "no dot
// hovered" in the tray.
#include <any>
#include <cstdint>
#include <functional>
#include <string_view>

#include <toolkit/element.hpp>

namespace vorlan::tags {

using toolkit::Element;

inline constexpr std::uint8_t kNoTag = 5;
inline constexpr std::uint8_t kNoHover = 6;

// The tag's name in the interface language.
std::string_view name(bool urdu, std::uint8_t tag);

Element dot(std::uint8_t tag, float size);
// 4 wide; an empty space of the same width for no tag.
Element stripe(std::uint8_t tag, float height);

// The messages of the tray: choosing a tag for the scene, and the tag the
// pointer entered (kNoHover when it left a dot).
struct TrayMessages {
  std::function<std::any(std::uint8_t tag, std::uint64_t scene)> set_colour;
  std::function<std::any(std::uint8_t tag)> hover;
};
Element tray(bool urdu, std::uint8_t current, std::uint8_t hovered, std::uint64_t scene,
             const TrayMessages& messages);

}  // namespace vorlan::tags
