#include <vorlan_layout/system_fonts.hpp>

#include <fontconfig/fontconfig.h>

namespace vorlan_layout::fonts {

void read_system_configuration() {
  (void)FcInit();
}

}  // namespace vorlan_layout::fonts
