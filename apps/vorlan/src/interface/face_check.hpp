#pragma once
// The faces the interface sets each script in, as the layout check takes them: a word drawn in
// any other face (a system's face standing in for a bundled one) is a fault.
#include <string>

#include <toolkit/layout_check.hpp>

#include "interface/faces.hpp"

namespace vorlan::ui {

inline toolkit::LayoutCheckOptions face_check() {
  return {.right_to_left_families = {std::string(kInterfaceArabic), std::string(kInterfaceNastaliq),
                                     "Gulzar"},
          .latin_families = {std::string(kFigtree), "Courier Prime"}};
}

}  // namespace vorlan::ui
