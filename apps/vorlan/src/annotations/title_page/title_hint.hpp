#pragma once
// Where the hint that names the edited title field stands on the canvas: above the caret unless
// it would cover another line of the title page there, else below it or beside the field's line,
// and always inside the canvas.
#include <toolkit/geometry.hpp>

#include "app/app.hpp"

namespace vorlan::title_page {

// The hint's top-left corner in the canvas's pixels, for the caret's rectangle there (as the
// input method has it) and the hint's size in pixels.
toolkit::Point hint_place(const App& app, const toolkit::Rect& caret, toolkit::Size hint);

}  // namespace vorlan::title_page
