#pragma once
// The family names the interface gives the faces it loads edited (theme/chrome_fonts.hpp).
#include <string_view>

namespace vorlan::ui {

// The interface's copy of Noto Nastaliq Urdu: a family of its own, so that the system's copy of
// the face, which the interface's text layout shapes wrong, is never taken for it.
inline constexpr std::string_view kInterfaceNastaliq = "Vorlan Nastaliq";

// The interface's copy of Noto Sans Arabic, regular and bold, edited so that its lines stand as
// tall on every platform and its digits take Urdu's forms; named apart from the system's copy for
// the same reason.
inline constexpr std::string_view kInterfaceArabic = "Vorlan Sans Arabic";

// The bundled Figtree files name their family otherwise; they are loaded under this name.
inline constexpr std::string_view kFigtree = "Figtree";

}  // namespace vorlan::ui
