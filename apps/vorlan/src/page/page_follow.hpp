#pragma once
// Following the band lists and scene tops from one layout to the next made from it, where the
// typesetter told which pages it placed again.
#include <optional>
#include <vector>

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/placed_again.hpp>

#include "app/app.hpp"
#include "page/page_lines.hpp"
#include "page/page_slot.hpp"

namespace vorlan {

// follow_layout, `lines` being those of the layout `document` was retypeset from: only the pages
// placed again are looked at, all of them when `placed` is none.
void follow_layout(PageLines& lines, const vorlan_layout::typeset::Document& document,
                   std::vector<PageSlot>& slots,
                   const std::optional<vorlan_layout::typeset::PlacedAgain>& placed);

// The part of a page where the lines of two layouts differ, in points from the page's top: every
// line that is in one and not the other, grown by the room the rasteriser leaves its glyphs to
// overshoot it. Outside it the page draws the same.
struct ChangedRows {
  std::size_t page = 0;
  float top = 0;
  float bottom = 0;
};

// Pages first..last (inclusive) that follow_layout is watching.
struct WatchedPages {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The same, and for each watched page that had a raster drawn whole (no band dirty) and now has
// dirty bands, where its lines changed: drawing those rows alone brings its raster up to date.
void follow_layout(PageLines& lines, const vorlan_layout::typeset::Document& document,
                   std::vector<PageSlot>& slots,
                   const std::optional<vorlan_layout::typeset::PlacedAgain>& placed,
                   WatchedPages watched, std::vector<ChangedRows>& changed);

namespace pages {

// The pages in view that `changed` names drawn again in those rows alone, their bands clean
// after; the others are left to App::render_visible.
void draw_changed_rows(App& app, const std::vector<ChangedRows>& changed);

}  // namespace pages

namespace editing {

// app.scene_tops, those of the layout app.document was retypeset from, made those of
// app.document: only the headings on the pages placed again are measured, all of them when
// `placed` is none or a heading of the old layout had no top.
void follow_scene_positions(App& app,
                            const std::optional<vorlan_layout::typeset::PlacedAgain>& placed);

}  // namespace editing
}  // namespace vorlan
