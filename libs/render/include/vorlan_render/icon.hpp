#pragma once
// The application's icon, drawn by code at any pixel size: a dark tile with
// smooth corners, a panel of slots and a cream page bearing the name.
#include <vorlan_render/pixmap.hpp>

#include <cstdint>
#include <vector>

namespace vorlan_render::icon {

// The icon in a square of `size` × `size` pixels, premultiplied.
Pixmap app_icon(std::uint16_t size);

// The same as plain RGBA bytes: size × size × 4, fully transparent outside the
// tile and its shadow.
std::vector<std::uint8_t> app_icon_rgba(std::uint16_t size);

}  // namespace vorlan_render::icon
