#pragma once
// The height a row of a long list takes when laid out at a given width, measured once for what
// the row shows and kept per thread (cleared past 32768 rows: a comparison of a long script has
// thousands), so that a list can build only the rows in sight and stand the others as spaces of
// their height.
#include <functional>
#include <string>

#include <toolkit/element.hpp>

namespace vorlan::ui {

// `key` names everything the row's look depends on; `build` makes the row when it was not yet
// measured.
float row_height(std::string key, float width, const std::function<toolkit::Element()>& build);
// The same for a row whose look depends on the width only through how its texts fit (cells cut
// with "…" to their width count): a height measured at one width also serves the other widths
// at which each of its texts keeps its lines, so that a resize that breaks no text otherwise
// measures the row no more.
float fitted_row_height(std::string key, float width,
                        const std::function<toolkit::Element()>& build);
std::size_t row_height_cache_size();
// Drops every height kept on this thread: the rows are measured anew.
void forget_row_heights();
// The rows `row_height` has laid out on this thread so far: what a frame's measuring cost.
std::size_t rows_laid_out();
// The height `e` takes laid out `width` wide, measured now and not kept: for the few pieces of a
// screen whose look has no short name, above a long list that builds only the rows in sight.
float laid_out_height(toolkit::Element e, float width);

}  // namespace vorlan::ui
