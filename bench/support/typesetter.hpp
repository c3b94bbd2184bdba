#pragma once
// One typesetter over the build's fonts folder for a whole benchmark program:
// building the font collection is slow, and every benchmark starts its own
// passes anyway. Header-only: the folder comes from each program's build.
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include <filesystem>

namespace vorlan_bench {

inline vorlan_layout::typeset::Typesetter& typesetter() {
  static vorlan_layout::typeset::Typesetter instance(
      vorlan_layout::fonts::font_context(std::filesystem::path(VORLAN_FONTS_DIR)),
      vorlan_layout::fonts::FontSet{});
  return instance;
}

}  // namespace vorlan_bench
