#include <vorlan_layout/system_fonts.hpp>

#include <fontconfig/fontconfig.h>

namespace vorlan_layout::fonts {

void read_system_configuration() {
  // The first caller reads it; a caller meanwhile waits for that one to finish rather than read
  // it beside it.
  static const bool read = FcInit() != FcFalse;
  (void)read;
}

}  // namespace vorlan_layout::fonts
