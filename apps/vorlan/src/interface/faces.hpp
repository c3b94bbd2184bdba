#pragma once
// The family names the interface gives the faces it loads edited (theme/chrome_fonts.hpp).
#include <string_view>

namespace vorlan::ui {

// The interface's copy of Noto Nastaliq Urdu: a family of its own, so that the system's copy of
// the face, which the interface's text layout shapes wrong, is never taken for it.
inline constexpr std::string_view kInterfaceNastaliq = "Vorlan Nastaliq";

}  // namespace vorlan::ui
