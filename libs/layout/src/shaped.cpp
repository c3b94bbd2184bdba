#include <vorlan_layout/shaped.hpp>

#include "release_queue.hpp"

#include <cairo.h>
#include <pango/pango.h>

#include <algorithm>

namespace vorlan_layout::typeset {

void ScaledFontRelease::operator()(cairo_scaled_font_t* font) const {
  cairo_scaled_font_destroy(font);
}

void LayoutRelease::operator()(PangoLayout* layout) const {
  if (queue) {
    queue->release(layout);
  } else {
    g_object_unref(layout);
  }
}

float Shaped::natural_width() const {
  float widest = 0;
  for (const auto& line : layout.lines) widest = std::max(widest, line.advance);
  return widest;
}

}  // namespace vorlan_layout::typeset
