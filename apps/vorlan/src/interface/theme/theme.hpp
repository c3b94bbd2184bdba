#pragma once
// The interface palettes (dark, light, sepia and their high-contrast twins), the
// two process-wide values that choose among them, and the toolkit theme made
// from the current one.
#include <cstdint>

#include <toolkit/style.hpp>
#include <toolkit/theme.hpp>

namespace vorlan::theme {

using toolkit::Color;

// Written and read on the interface thread only. 1 light, 2 sepia; any other
// value is dark.
inline std::uint8_t MODE = 0;
// The increased-contrast form of the current mode.
inline bool CONTRAST = false;

// Colour plus offset and blur, in logical pixels.
struct PageShadow {
  Color color{};
  float x = 0;
  float y = 0;
  float blur = 0;
  friend bool operator==(const PageShadow&, const PageShadow&) = default;
};

// Thirty slots in a fixed order; the records are immutable statics.
struct Palette {
  Color background;        // 0
  Color sunken;            // 1
  Color surface;           // 2
  Color hover;             // 3
  Color pressed;           // 4
  Color raised;            // 5
  Color border;            // 6
  Color border_strong;     // 7
  Color text;              // 8
  Color text_secondary;    // 9
  Color text_tertiary;     // 10
  Color accent;            // 11
  Color accent_hover;      // 12
  Color accent_pressed;    // 13
  Color on_accent;         // 14
  Color accent_wash;       // 15
  Color accent_selection;  // 16
  Color accent_focus;      // 17
  Color edge;              // 18
  Color accent_text;       // 19
  Color success;           // 20
  Color danger;            // 21
  Color shadow;            // 22
  Color scrim;             // 23
  Color tag_rose;          // 24
  Color tag_orange;        // 25
  Color tag_green;         // 26
  Color tag_blue;          // 27
  Color tag_violet;        // 28
  PageShadow page_shadow;  // 29
  friend bool operator==(const Palette&, const Palette&) = default;
};

inline constexpr int kColourSlots = 29;

// Slot i (0..28) of a palette.
const Color& slot(const Palette& palette, int i);
// The colour of a scene tag 0..4 (Rose, Orange, Green, Blue, Violet): slot 24 + tag.
const Color& tag_colour(const Palette& palette, std::uint8_t tag);

// The six records, for tests and previews; the interface reads `p()`.
const Palette& dark_palette(bool contrast = false);
const Palette& light_palette(bool contrast = false);
const Palette& sepia_palette(bool contrast = false);

// The current record, by MODE and CONTRAST read afresh.
const Palette& p();

// The contrast ratio of two colours by their relative luminance, from 1 to 21 (alpha ignored).
using toolkit::contrast;
// The smallest contrast text on the accent must reach.
inline constexpr float kTextContrast = 4.5f;
// The colour of text (and of the icons beside it) on the accent, resting or hovered: the
// palette's `on_accent` where it reaches kTextContrast on both, else the palette's darkest tone
// (its text, or the sunken ground of the dark palette), deepened towards black no further than
// it takes to reach it.
Color on_accent_text(const Palette& palette);

// The toolkit theme of the current mode and contrast.
toolkit::Theme theme();

// The theme mode for an appearance preference (0 system, 1 light, 2 dark, 3 sepia).
std::uint8_t mode_for(std::uint8_t appearance, bool system_light);

// Bar and meter fills; stored as one byte.
enum class Fill : std::uint8_t { Muted = 0, Soft = 1, Success = 2, Accent = 3, Danger = 4 };
Color color(Fill fill);

}  // namespace vorlan::theme
