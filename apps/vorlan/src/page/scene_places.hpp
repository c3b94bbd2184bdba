#pragma once
// Where each scene heading's first line stands on the pages, in points of its page: what the
// scene tops of the page view are made of at any zoom. Found from a layout alone, so a thread
// that laid the script out finds them there too.
#include <cstdint>
#include <limits>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>

namespace vorlan {

struct ScenePlace {
  static constexpr std::uint64_t kUnplaced = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t page = kUnplaced;
  float y = 0;  // the line's top on its page
};

// One for each scene heading of `blocks`, in order, as `doc` places them.
std::vector<ScenePlace> scene_places(const vorlan_layout::typeset::Document& doc,
                                     const std::vector<vorlan_core::script::Block>& blocks);

}  // namespace vorlan
