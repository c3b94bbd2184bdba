// The window's theme from the appearance preference.
#include "app.hpp"
#include "startup.hpp"

namespace vorlan {

// Turns the number theme_mode derives from appearance and system_light into a theme: 1 is the
// toolkit's light theme, 2 a custom sepia palette, and any other number gives the dark one.
toolkit::Theme App::theme() const {
  switch (theme_mode(appearance, system_light)) {
    case 1:
      return toolkit::Theme::light();
    case 2:
      return toolkit::Theme::custom(
          "Sepia",
          {toolkit::Color::rgb8(0xF4, 0xEC, 0xD8), toolkit::Color::rgb8(0x3A, 0x2E, 0x1F),
           toolkit::Color::rgb8(0x9A, 0x5B, 0x2E), toolkit::Color::rgb8(0x4E, 0x8A, 0x4E),
           toolkit::Color::rgb8(0xC0, 0x8A, 0x2E), toolkit::Color::rgb8(0xB0, 0x3A, 0x2E)});
    default:
      return toolkit::Theme::dark();
  }
}

}  // namespace vorlan
