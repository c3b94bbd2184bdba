#pragma once
// The head of a full-window screen in the width it is given: the actions beside the title while
// they fit there, else in lines of their own under it, at the reading start.
#include <span>
#include <string_view>
#include <vector>

#include <toolkit/element.hpp>

#include "interface/kit/btn.hpp"

namespace vorlan::kit {

// The width in pixels a button of one line asks for, measured as it is set.
float natural_width(const Btn& b);

// `widths` are the actions' own widths, `subtitle_width` the subtitle's, `width` the room.
Element view_head_within(bool rtl, std::string_view title, Element subtitle, float subtitle_width,
                         std::vector<Element> actions, std::span<const float> widths, float width);

}  // namespace vorlan::kit
