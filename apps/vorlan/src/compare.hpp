#pragma once
// The comparison screen's state: which saved version the open script is compared with.
#include <cstdint>
#include <string>

namespace vorlan::compare {

struct Compare {
  std::string title;  // the compared version's label as listed when the screen opened
  std::int64_t version = 0;
  float kept_offset = 0;  // the page view's offset to return to, logical pixels
};

}  // namespace vorlan::compare
