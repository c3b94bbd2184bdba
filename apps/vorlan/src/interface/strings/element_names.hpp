#pragma once
// The nine paragraph kinds as the interface names them, in the order of `ElementKind`: the
// element menu, the right-click menu and the command list all say them the same way.
#include <vorlan_core/element.hpp>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vorlan {

inline constexpr std::string_view kElementNamesEn[] = {"Scene Heading", "Action",   "Character",
                                                       "Parenthetical", "Dialogue", "Transition",
                                                       "Shot",          "Centered", "Lyric"};
inline constexpr std::string_view kElementNamesUr[] = {
    "منظر", "ایکشن", "کردار", "قوسین", "مکالمہ", "منتقلی", "شاٹ", "درمیان", "گیت"};

// A kind past the last is named as the last.
constexpr std::string_view element_name(bool urdu, vorlan_core::element::ElementKind kind) {
  const auto i = std::min<std::size_t>(std::size_t(kind), std::size(kElementNamesEn) - 1);
  return urdu ? kElementNamesUr[i] : kElementNamesEn[i];
}

}  // namespace vorlan
