/*
 * Supplies the read-through's glyphs as SVG path strings passed through the application's shared
 * stroked() helper. Each function builds its source once, on the first call, in a local static and
 * returns a reference to it, so callers may keep its address, as the small kit button's icon
 * argument does.
 */
#include "readthrough/views/icons.hpp"

#include "interface/icons.hpp"

namespace vorlan::readthrough::icons {

using vorlan::view::icons::stroked;

const toolkit::SvgSource& speaker() {
  static const auto svg =
      stroked(R"(<path d="M3.5 8v4h3l4 3.5v-11l-4 3.5z"/><path d="M13 7.5a3.5 3.5 0 0 1 0 5"/>)"
              R"(<path d="M15.5 5a7 7 0 0 1 0 10"/>)");
  return svg;
}
const toolkit::SvgSource& play() {
  static const auto svg = stroked(R"(<path d="M6.5 4.5v11l9-5.5z"/>)");
  return svg;
}
const toolkit::SvgSource& pause() {
  static const auto svg = stroked(R"(<path d="M7 4.5v11M13 4.5v11"/>)");
  return svg;
}
const toolkit::SvgSource& skip_back() {
  static const auto svg = stroked(R"(<path d="M5 4.5v11"/><path d="M15 4.5v11l-8-5.5z"/>)");
  return svg;
}
// The mirror image of skip_back about x = 10; the panel relies on this when it exchanges the two
// under Urdu.
const toolkit::SvgSource& skip_forward() {
  static const auto svg = stroked(R"(<path d="M15 4.5v11"/><path d="M5 4.5v11l8-5.5z"/>)");
  return svg;
}
const toolkit::SvgSource& chevron_down() {
  static const auto svg = stroked(R"(<path d="M6 8l4 4 4-4"/>)");
  return svg;
}
const toolkit::SvgSource& external() {
  static const auto svg =
      stroked(R"(<path d="M9 4.5H5.5a1 1 0 0 0-1 1v9a1 1 0 0 0 1 1h9a1 1 0 0 0 1-1V11"/>)"
              R"(<path d="M12 4.5h3.5V8M15.5 4.5L9.5 10.5"/>)");
  return svg;
}

}  // namespace vorlan::readthrough::icons
