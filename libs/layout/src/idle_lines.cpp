#include <vorlan_layout/idle_lines.hpp>

#include <pango/pango.h>

namespace vorlan_layout::typeset {

void idle_lines(const Document& document) {
  // A context change makes the layout drop its lines, to be made again on the
  // next query from the text, attributes, width and context, none of which changed.
  for (const auto& shaped : document.shaped) {
    if (!shaped) continue;
    for (const auto& piece : shaped->layout.pieces)
      if (piece.pango) pango_layout_context_changed(piece.pango.get());
  }
}

}  // namespace vorlan_layout::typeset
