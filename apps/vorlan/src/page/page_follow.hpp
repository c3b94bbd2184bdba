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

namespace editing {

// app.scene_tops, those of the layout app.document was retypeset from, made those of
// app.document: only the headings on the pages placed again are measured, all of them when
// `placed` is none or a heading of the old layout had no top.
void follow_scene_positions(App& app,
                            const std::optional<vorlan_layout::typeset::PlacedAgain>& placed);

}  // namespace editing
}  // namespace vorlan
