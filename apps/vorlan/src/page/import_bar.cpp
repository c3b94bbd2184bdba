/*
 * Builds a card with the file's name, its percentage and a thin progress bar, placed at the top
 * centre of the canvas. The progress comes from the import's own counter, read anew at each call,
 * and nothing is kept here between calls. A further line is added while a preview of the file is
 * shown.
 */
#include "page/import_bar.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "files/import.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

namespace {
constexpr float kBarWidth = 240;  // logical pixels
}

std::optional<toolkit::Element> import_bar(const App& app) {
  // This comes first because app.import is dereferenced below.
  if (!files::importing(app)) return std::nullopt;
  using toolkit::Fill;
  using toolkit::Fixed;
  const auto& p = theme::p();
  // Progress is counted in thousandths and capped at 1000, so the label cannot pass 100% nor the
  // bar its track. The percentage is cut, not rounded: 437 reads "43%" and fills 240 * 437 / 1000
  // = 104.88 px.
  const std::uint32_t shown = std::min<std::uint32_t>(app.import->shown, 1000);
  const std::string percent = std::to_string(shown / 10) + "%";
  const auto& texts = i18n::view_strings_for(app.is_urdu()).files;
  const std::string label =
      i18n::fill(i18n::fill(texts.opening, "{name}", app.import->name), "{percent}", percent);
  const float filled = kBarWidth * float(shown) / 1000.0f;
  const auto track = [](toolkit::Color colour) {
    // The colour is captured by value, as the style function outlives this call.
    return [colour](const toolkit::Theme&) {
      return toolkit::ContainerStyle{.background = colour, .border = {.radius = 2}};
    };
  };
  // In Urdu the bar fills from the right and the lines keep to the right, as the text reads.
  const auto side = app.is_urdu() ? toolkit::Align::End : toolkit::Align::Start;
  toolkit::Element bar = toolkit::container(
      toolkit::container(toolkit::space(Fixed(std::max(filled, 0.0f)), Fixed(4)),
                         {.style = track(p.accent)}),
      {.width = Fixed(kBarWidth), .height = Fixed(4), .align_x = side, .style = track(p.border)});
  std::vector<toolkit::Element> lines{ui::any_script(label, p.text, false, 13), std::move(bar)};
  // Its first pages show under the bar meanwhile; they cannot be changed yet.
  if (files::preview_of(app))
    lines.push_back(
        ui::any_script(std::string(i18n::strings_for(app.ui_language).read_only_preview),
                       p.text_secondary, false, 11));
  toolkit::Element card =
      toolkit::container(toolkit::column(std::move(lines), {.spacing = 8, .align_x = side}),
                         {.padding = {10, 14, 12, 14}, .style = theme::pill});
  return toolkit::container(
      std::move(card),
      {.padding = {16, 0, 0, 0}, .width = Fill, .height = Fill, .align_x = toolkit::Align::Center});
}

}  // namespace vorlan::view
