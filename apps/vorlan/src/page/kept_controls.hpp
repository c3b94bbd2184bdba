#pragma once
// The canvas's format bar as the view last built it, with the key of everything it shows, kept
// between frames: a caret move seldom changes it, and building it costs more than the frame's
// own work on the pages.
#include <toolkit/element.hpp>

#include <cstdint>
#include <memory>

namespace vorlan::view {

struct KeptControls {
  std::uint64_t key = 0;
  std::shared_ptr<const toolkit::Element> format_bar;  // given to the view as it is
};

}  // namespace vorlan::view
