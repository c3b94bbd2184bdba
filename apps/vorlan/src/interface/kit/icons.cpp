/*
 * Wraps path data in a complete SVG document and keeps one source per icon in a function-local
 * static, built on first use and returned by reference from then on.
 */
#include "interface/kit/icons.hpp"

#include <string>

namespace vorlan::kit::icons {
namespace {

// `path` goes into the attribute unescaped, so it must not contain a double quote.
toolkit::SvgSource stroked(const char* path) {
  return toolkit::SvgSource::from_memory(
      std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" width="20" )"
                  R"(height="20" fill="none" stroke="#000" stroke-width="1.5" )"
                  R"(stroke-linecap="round" stroke-linejoin="round"><path d=")") +
      path + R"("/></svg>)");
}

}  // namespace

const toolkit::SvgSource& chevron_right() {
  static const toolkit::SvgSource svg = stroked("M8 5L13 10L8 15");
  return svg;
}

const toolkit::SvgSource& chevron_left() {
  // The right chevron mirrored about x = 10: 8 becomes 12 and 13 becomes 7.
  static const toolkit::SvgSource svg = stroked("M12 5L7 10L12 15");
  return svg;
}

const toolkit::SvgSource& cross() {
  static const toolkit::SvgSource svg = stroked("M5.75 5.75L14.25 14.25M14.25 5.75L5.75 14.25");
  return svg;
}

const toolkit::SvgSource& chevron_to_end(bool rtl) {
  return rtl ? chevron_left() : chevron_right();
}

const toolkit::SvgSource& chevron_to_start(bool rtl) {
  return rtl ? chevron_right() : chevron_left();
}

}  // namespace vorlan::kit::icons
