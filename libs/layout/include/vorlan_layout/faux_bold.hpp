#pragma once
// Whether a glyph run's bold must be drawn by stroking the outlines: the
// collection found no bold face and asks for emboldening, or the face is a
// variable one set to a bold weight. Used by the rasteriser and the PDF
// writer. Part of the typeset module.
#include <vorlan_layout/shaped.hpp>

namespace vorlan_layout::typeset {

bool faux_bold(const Run& run);

}  // namespace vorlan_layout::typeset
