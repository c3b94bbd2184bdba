#pragma once
// The drawn page of a template's card on the New script sheet.
#include <vorlan_formats/templates.hpp>

#include <toolkit/element.hpp>

namespace vorlan::view {

// The page at width `w`: Letter or A4 in proportion, its lines from the template's sketch, in
// the sepia theme's paper and ink under sepia and on white otherwise.
toolkit::Element template_sketch(vorlan_formats::templates::Template which, float w);

}  // namespace vorlan::view
