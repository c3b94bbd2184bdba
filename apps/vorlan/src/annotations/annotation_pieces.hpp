#pragma once
// The line icons and small labels of the note, comments, profile and alternates popovers.
#include <cstddef>
#include <string>
#include <string_view>

#include <vorlan_core/script.hpp>

#include <toolkit/element.hpp>
#include <toolkit/svg.hpp>

namespace vorlan::view::annotation {

const toolkit::SvgSource& note();
const toolkit::SvgSource& bubble();  // a speech bubble
const toolkit::SvgSource& person();
const toolkit::SvgSource& tick();
const toolkit::SvgSource& reopen();  // a return arrow
const toolkit::SvgSource& pencil();
const toolkit::SvgSource& bin();
const toolkit::SvgSource& cross();
const toolkit::SvgSource& add();  // a plus
const toolkit::SvgSource& minus();
const toolkit::SvgSource& swap();  // two opposed arrows: the alternates

// ui::label_plain in a palette colour.
toolkit::Element plain(std::string_view text, float size, toolkit::Color colour);
// As plain, but in Figtree of medium weight unless the text reads right to left.
toolkit::Element figure(std::string_view text, float size, toolkit::Color colour);

// The place of the nearest scene heading at or before the block, upper-cased: the heading's place
// when it names one, else its whole trimmed text; empty before the first heading.
std::string place_of(const vorlan_core::script::Script& script, std::size_t block);
// Text aligned by its own direction: right for right to left, left for left to right, the
// interface's reading start when it has no strong direction.
toolkit::Element by_direction(bool urdu, std::string_view text, toolkit::Element content);

}  // namespace vorlan::view::annotation
