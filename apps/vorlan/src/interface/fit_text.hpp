#pragma once
// One-line texts cut to a width with "…", measured as ui::any_script sets them.
#include <string>
#include <string_view>

namespace vorlan::view {

// The text when it fits `width` pixels, else its longest start that fits with "…" after it
// (cut back to a word when one ends in the last third); "…" alone when nothing fits.
std::string fit_line(std::string_view text, bool strong, float size, float width);

}  // namespace vorlan::view
