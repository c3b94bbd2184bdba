// A text area's content.
#include "interface/text_area/content.hpp"

namespace vorlan::area {

std::uint32_t text_version::now() {
  return toolkit::font_generation();
}

void Content::perform(const toolkit::TextAction& action) {
  buffer_.perform(action);
  cached_.reset();
}

}  // namespace vorlan::area
