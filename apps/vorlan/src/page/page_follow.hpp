#pragma once
// Following the band lists from one layout to the next made from it, where the
// typesetter told which pages it placed again.
#include <optional>
#include <vector>

#include <vorlan_layout/document.hpp>
#include <vorlan_layout/placed_again.hpp>

#include "page/page_lines.hpp"
#include "page/page_slot.hpp"

namespace vorlan {

// follow_layout, `lines` being those of the layout `document` was retypeset from: only the pages
// placed again are looked at, all of them when `placed` is none.
void follow_layout(PageLines& lines, const vorlan_layout::typeset::Document& document,
                   std::vector<PageSlot>& slots,
                   const std::optional<vorlan_layout::typeset::PlacedAgain>& placed);

}  // namespace vorlan
