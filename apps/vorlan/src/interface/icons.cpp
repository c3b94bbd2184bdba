/*
 * Holds the drawings of the icons as SVG child elements and turns them into toolkit sources. Each
 * accessor passes its drawing to `stroked`, which adds the shared frame and stroke, and keeps the
 * result in a local static. The source is therefore built on the first call, and later calls
 * return a reference to the same object, valid until the program ends. The coordinates are those
 * of the 20 × 20 view box.
 */
#include "interface/icons.hpp"

#include <string>

namespace vorlan::view::icons {

// `body` goes in as it stands, without escaping, so it must be a non-null string of well-formed
// elements. They inherit the absent fill, the stroke and the round caps from the root element.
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
// The handle starts at (13, 13), about 5.66 from the ring's centre, just inside the ring's outer
// edge at 5.75, so the two strokes meet.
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
  static const auto svg =
      stroked(R"(<circle cx="10" cy="10" r="7"/><path d="M10 9v4.5M10 6.5v.01"/>)");
  return svg;
}
const toolkit::SvgSource& check() {
  static const auto svg = stroked(R"(<path d="M4.5 10.5l3.5 3.5 7.5-8"/>)");
  return svg;
}
// The same ring as in `info`, with the long stroke above and the dot below.
const toolkit::SvgSource& warning() {
  static const auto svg =
      stroked(R"(<circle cx="10" cy="10" r="7"/><path d="M10 6v4.5M10 13.5v.01"/>)");
  return svg;
}
// The box's outline stops at (9, 4.5) and (15.5, 11), which leaves its corner open for the arrow.
const toolkit::SvgSource& external_link() {
  static const auto svg =
      stroked(R"(<path d="M9 4.5H5.5a1 1 0 0 0-1 1v9a1 1 0 0 0 1 1h9a1 1 0 0 0 1-1V11"/>)"
              R"(<path d="M12 4.5h3.5V8M15.5 4.5L9.5 10.5"/>)");
  return svg;
}

// Commas inside the string literals do not split the macro's arguments, and adjacent literals join
// into one drawing.
#define VORLAN_ICON(name, body)            \
  const toolkit::SvgSource& name() {       \
    static const auto svg = stroked(body); \
    return svg;                            \
  }
// `plus` repeats this stroke, so the two line up; the chevrons below mirror each other about y =
// 10.
VORLAN_ICON(minus, R"(<path d="M5.5 10h9"/>)")
VORLAN_ICON(plus, R"(<path d="M5.5 10h9"/><path d="M10 5.5v9"/>)")
VORLAN_ICON(chevron_down, R"(<path d="m5.75 7.75 4.25 4.25 4.25-4.25"/>)")
VORLAN_ICON(chevron_up, R"(<path d="m5.75 12.25 4.25-4.25 4.25 4.25"/>)")
VORLAN_ICON(
    keyboard,
    R"(<rect x="2.75" y="5.25" width="14.5" height="9.5" rx="2"/><path d="M5.75 8.25h.01"/>)"
    R"(<path d="M8.75 8.25h.01"/><path d="M11.25 8.25h.01"/><path d="M14.25 8.25h.01"/>)"
    R"(<path d="M6.75 11.75h6.5"/>)")
VORLAN_ICON(pages, R"(<path d="M6 3h6l3 3v10a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z"/>)"
                   R"(<path d="M8 10h4M8 13h4"/>)")
VORLAN_ICON(cards, R"(<rect x="3.5" y="3.5" width="5.5" height="5.5" rx="1.5"/>)"
                   R"(<rect x="11" y="3.5" width="5.5" height="5.5" rx="1.5"/>)"
                   R"(<rect x="3.5" y="11" width="5.5" height="5.5" rx="1.5"/>)"
                   R"(<rect x="11" y="11" width="5.5" height="5.5" rx="1.5"/>)")
VORLAN_ICON(
    upload,
    R"(<path d="M10 12.5V3.5M6.5 7 10 3.5 13.5 7"/><path d="M4 12v3a1.5 1.5 0 0 0 1.5 1.5h9A1.5 1.5 0 0 0 16 15v-3"/>)")
VORLAN_ICON(moon, R"(<path d="M16 12.5A6.5 6.5 0 0 1 7.5 4a6.5 6.5 0 1 0 8.5 8.5z"/>)")
VORLAN_ICON(
    sun, R"(<circle cx="10" cy="10" r="3.25"/><path d="M10 2.5v1.5M10 16v1.5M2.5 10H4M16 10h1.5)"
         R"(M4.7 4.7l1.06 1.06M14.24 14.24l1.06 1.06M4.7 15.3l1.06-1.06M14.24 5.76l1.06-1.06"/>)")
VORLAN_ICON(
    history,
    R"(<path d="M3.5 10a6.5 6.5 0 1 0 1.9-4.6"/><path d="M3.5 3.5v3h3"/><path d="M10 6.5V10l2.5 1.5"/>)")
VORLAN_ICON(
    sliders,
    R"(<path d="M3.5 7h13M3.5 13h13"/><circle cx="7" cy="7" r="1.75"/><circle cx="13" cy="13" r="1.75"/>)")
VORLAN_ICON(sparkles, R"(<path d="M8 3l1.2 3.3L12.5 7.5 9.2 8.7 8 12 6.8 8.7 3.5 7.5 6.8 6.3z"/>)"
                      R"(<path d="M14 11l.7 1.8 1.8.7-1.8.7L14 16l-.7-1.8-1.8-.7 1.8-.7z"/>)")
#undef VORLAN_ICON

}  // namespace vorlan::view::icons
