#pragma once
// Parts of the window as the view last built them, each with the key of everything it shows,
// kept between frames: a caret move seldom changes them, and building them costs more than the
// frame's own work on the pages. Given to the view as they are, they are laid out and drawn
// again only when they change.
#include <toolkit/element.hpp>

#include <cstdint>
#include <memory>

namespace vorlan::view {

struct Kept {
  std::uint64_t key = 0;
  std::shared_ptr<const toolkit::Element> element;
};

struct KeptControls {
  std::uint64_t key = 0;
  std::shared_ptr<const toolkit::Element> format_bar;  // the canvas's format bar
  Kept top_bar;                                        // the bar over the canvas
  Kept rail_top;                                       // the rail's head and navigation
};

}  // namespace vorlan::view
