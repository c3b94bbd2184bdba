#pragma once
// The keyboard shortcuts sheet's columns.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <toolkit/element.hpp>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::view {

// The sections (0 Writing, 1 Moving around, 2 Script, 3 View) of each column in reading order,
// before Urdu mirrors them, with the columns' spacing and the content's width.
struct ShortcutColumns {
  std::vector<std::vector<std::size_t>> columns;
  float spacing = 0;
  float width = 0;
  std::vector<float> widths{};  // each column's widest row, when fitted
};
// Two columns below a window width of 1120; three from there or before the first size report.
ShortcutColumns shortcut_columns(std::optional<toolkit::Size> window);
// The same, with every action on one line beside its caps: the content grows past its width
// (never past the window) when its rows need it, and three columns that still do not fit
// become two.
ShortcutColumns fitted_columns(i18n::UiLang lang, std::optional<toolkit::Size> window);

// The glyphs of the row whose action reads `action_en` in English; empty for none.
std::string_view shortcut_glyphs(std::string_view action_en);

// The column of the given sections, in that order.
toolkit::Element shortcuts_column(i18n::UiLang lang, std::span<const std::size_t> sections);

}  // namespace vorlan::view
