// The window's theme from the appearance preference.
#include "app/app.hpp"
#include "interface/theme/theme.hpp"

namespace vorlan {

toolkit::Theme App::theme() const {
  theme::MODE = theme::mode_for(appearance, system_light);
  return theme::theme();
}

}  // namespace vorlan
