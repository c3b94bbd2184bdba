/*
 * Finds each scene heading's top by searching the rows of the first page its block is on, adding
 * the line's top within its paragraph to the row's y.
 */
#include "page/scene_places.hpp"

namespace vorlan {

std::vector<ScenePlace> scene_places(const vorlan_layout::typeset::Document& doc,
                                     const std::vector<vorlan_core::script::Block>& blocks) {
  using vorlan_core::element::ElementKind;
  using vorlan_layout::typeset::RowKind;
  std::vector<ScenePlace> places;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != ElementKind::SceneHeading) continue;
    ScenePlace place;
    if (const auto page = doc.first_page_of(i); page && *page < doc.pages.size()) {
      for (const auto& row : doc.pages[*page].rows) {
        if (row.kind != RowKind::Line || row.owner != i) continue;
        if (row.shaped < doc.shaped.size() && doc.shaped[row.shaped] &&
            row.line_start < doc.shaped[row.shaped]->layout.lines.size()) {
          place.page = *page;
          place.y = doc.shaped[row.shaped]->layout.lines.box(row.line_start).top + row.y;
        }
        // The search ends at the heading's first line row, even if its shaped text is absent.
        break;
      }
    }
    // Pushed even when still kUnplaced, so entries stay in step with the headings.
    places.push_back(place);
  }
  return places;
}

}  // namespace vorlan
