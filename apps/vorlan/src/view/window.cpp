// The window: one stack of the frame, the open overlays and the toast.
#include "app.hpp"

namespace vorlan {

Element App::view() const {
  return toolkit::space(toolkit::Fill, toolkit::Fill);
}

}  // namespace vorlan
