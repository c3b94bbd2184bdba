#include <vorlan_layout/idle_lines.hpp>

#include <pango/pango.h>

#include <algorithm>
#include <vector>

namespace vorlan_layout::typeset {

void idle_lines(const Shaped& shaped) {
  // A context change makes the layout drop its lines, to be made again on the
  // next query from the text, attributes, width and context, none of which changed.
  // Its character facts (4 bytes a character) stay through that, but not through a
  // change of attributes: the same list is taken away and given back.
  for (const auto& piece : shaped.layout.pieces) {
    PangoLayout* layout = piece.pango.get();
    if (!layout) continue;
    pango_layout_context_changed(layout);
    PangoAttrList* attrs = pango_layout_get_attributes(layout);
    if (!attrs) continue;
    pango_attr_list_ref(attrs);
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
}

void idle_lines(const Document& document) {
  for (const auto& shaped : document.shaped)
    if (shaped) idle_lines(*shaped);
}

void idle_lines_apart(const Document& document, std::uint64_t first_page, std::uint64_t end_page) {
  std::vector<bool> near(document.shaped.size(), false);
  end_page = std::min<std::uint64_t>(end_page, document.pages.size());
  for (std::uint64_t p = first_page; p < end_page; ++p)
    for (const auto& row : document.pages[p].rows)
      if (row.shaped < near.size()) near[row.shaped] = true;
  for (std::size_t i = 0; i < document.shaped.size(); ++i)
    if (!near[i] && document.shaped[i]) idle_lines(*document.shaped[i]);
}

}  // namespace vorlan_layout::typeset
