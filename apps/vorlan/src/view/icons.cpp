/*
 * Builds the window's line icons as SVG documents held in memory. Each accessor hands its own
 * shapes to stroked, which wraps them in the shared root element, and keeps the result in a
 * function-local static. A drawing is thus built on the first call to its accessor, and later
 * calls return a reference to that same object.
 */
#include "view/icons.hpp"

#include <string>

namespace vorlan::view::icons {

// The body is pasted in as it stands, so it must be complete, well-formed SVG elements in the
// coordinates of the 20-unit view box.
toolkit::SvgSource stroked(const char* body) {
  return toolkit::SvgSource::from_memory(
      std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" width="20" )"
                  R"(height="20" fill="none" stroke="#000" stroke-width="1.5" )"
                  R"(stroke-linecap="round" stroke-linejoin="round">)") +
      body + "</svg>");
}

const toolkit::SvgSource& sidebar() {
  static const auto svg =
      stroked(R"(<rect x="3" y="4" width="14" height="12" rx="2"/><path d="M8 4V16"/>)");
  return svg;
}
const toolkit::SvgSource& new_page() {
  static const auto svg = stroked(
      R"(<path d="M11 3H6a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2V8z"/><path d="M10 9v5M7.5 11.5h5"/>)");
  return svg;
}
const toolkit::SvgSource& magnifier() {
  static const auto svg = stroked(R"(<circle cx="9" cy="9" r="5"/><path d="M13 13l4 4"/>)");
  return svg;
}
const toolkit::SvgSource& house() {
  static const auto svg = stroked(R"(<path d="M3.5 9.5L10 4l6.5 5.5"/><path d="M5.5 8v8h9V8"/>)");
  return svg;
}
const toolkit::SvgSource& download() {
  static const auto svg =
      stroked(R"(<path d="M10 3v9M6.5 8.5L10 12l3.5-3.5"/><path d="M4 13v3h12v-3"/>)");
  return svg;
}
const toolkit::SvgSource& info() {
  // The dot of the "i" is a line only 0.01 long; the round caps set by stroked swell it into a dot
  // about 1.5 units across.
  static const auto svg =
      stroked(R"(<circle cx="10" cy="10" r="7"/><path d="M10 9v4.5M10 6.5v.01"/>)");
  return svg;
}
const toolkit::SvgSource& check() {
  static const auto svg = stroked(R"(<path d="M4.5 10.5l3.5 3.5 7.5-8"/>)");
  return svg;
}
const toolkit::SvgSource& warning() {
  static const auto svg =
      stroked(R"(<circle cx="10" cy="10" r="7"/><path d="M10 6v4.5M10 13.5v.01"/>)");
  return svg;
}

}  // namespace vorlan::view::icons
