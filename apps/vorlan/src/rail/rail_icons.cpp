/*
 * Builds each of the rail's line drawings from SVG markup kept in the source. One macro writes an
 * accessor per drawing, and the accessor passes its markup to icons::stroked on the first call and
 * hands out the same source from then on. Callers get a reference to an object that stays until
 * the program ends, so they may hold on to it.
 */
#include "rail/rail_icons.hpp"

#include "interface/icons.hpp"

namespace vorlan::view::rail_icons {

// The function's static is made once, even if two threads make the first call together.
#define RAIL_ICON(name, body)                     \
  const toolkit::SvgSource& name() {              \
    static const auto svg = icons::stroked(body); \
    return svg;                                   \
  }

// The markup is a raw string because its attributes are full of quotes.
RAIL_ICON(
    speaker,
    R"(<path d="M3.75 8v4c0 .41.34.75.75.75h2.5l4.1 3.1c.5.37 1.15.02 1.15-.6V4.75c0-.62-.66-.97-1.15-.6L7 7.25H4.5c-.41 0-.75.34-.75.75Z"/><path d="M14.5 7.25a3.9 3.9 0 0 1 0 5.5"/><path d="M16.6 5.1a6.9 6.9 0 0 1 0 9.8"/>)")
RAIL_ICON(
    bookmark,
    R"(<path d="M6 3.75h8c.41 0 .75.34.75.75v11.75L10 13l-4.75 3.25V4.5c0-.41.34-.75.75-.75Z"/>)")
RAIL_ICON(
    note,
    R"(<rect x="4.25" y="3.75" width="11.5" height="12.5" rx="2"/><path d="M7.25 8h5.5M7.25 11h3.5"/>)")
RAIL_ICON(
    person,
    R"(<circle cx="10" cy="7" r="3"/><path d="M4.5 16.5c.8-3 3-4.5 5.5-4.5s4.7 1.5 5.5 4.5"/>)")
RAIL_ICON(
    pencil,
    R"(<path d="M12.6 4.4a1.6 1.6 0 0 1 2.3 0l.7.7a1.6 1.6 0 0 1 0 2.3L7.9 15.1l-3.4.9.9-3.4Z"/><path d="m11.5 5.5 3 3"/>)")
RAIL_ICON(bar_chart,
          R"(<path d="M4 16V9"/><path d="M8 16V4"/><path d="M12 16v-5"/><path d="M16 16V7"/>)")
RAIL_ICON(
    flame,
    R"(<path d="M10 17.25c2.9 0 5-2.05 5-4.9 0-3.1-2.15-4.85-3.1-8.6-1.65 1.25-2.7 3.05-2.7 5.1-.95-.45-1.6-1.3-1.9-2.4C6.05 7.9 5 9.6 5 12.35c0 2.85 2.1 4.9 5 4.9Z"/>)")
RAIL_ICON(
    stack,
    R"(<rect x="3.25" y="5.75" width="10.5" height="11" rx="1.75"/><path d="M6.25 3.25h8.75c.97 0 1.75.78 1.75 1.75v9.5"/>)")
RAIL_ICON(chevron_left, R"(<path d="m12 5-5 5 5 5"/>)")
RAIL_ICON(chevron_right, R"(<path d="m8 5 5 5-5 5"/>)")

#undef RAIL_ICON

}  // namespace vorlan::view::rail_icons
