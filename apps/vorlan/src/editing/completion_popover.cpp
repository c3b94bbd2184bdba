// The completion list just below the caret's line, starting under the word being completed and
// opening in the block's reading direction; a click accepts a row.
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>

#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/find_views.hpp"
#include "page/page_geometry.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;

constexpr float kListWidth = 300;

}  // namespace

float completion_left(bool rtl, float anchor_px, float w) {
  // The outer max keeps the limit from falling below 8, as std::clamp needs its lower bound not to
  // exceed the upper. In a width of 200 both are 8.
  const float limit = std::max(w - kListWidth - 8, 8.0f);
  // The 15 px are the panel's padding of 5 plus a row's 10, so the suggestions line up with the
  // word. In a width of 800, an anchor at 600 gives 315 for right-to-left; left-to-right gives
  // 585, held to 492.
  const float left = rtl ? anchor_px + 15 - kListWidth : anchor_px - 15;
  return std::clamp(left, 8.0f, limit);
}

Element completion_panel(const std::vector<std::string>& suggestions, std::size_t selected,
                         bool rtl, float width) {
  const auto& p = theme::p();
  std::vector<Element> rows;
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    const bool chosen = i == selected;
    Element label = ui::label_plain(vorlan_core::text::trim_end(suggestions[i]), 13);
    ui::text_data(label).props.color = chosen ? p.text : p.text_secondary;
    // Only the chosen row shows the key; the others get an empty space, so each row has two
    // children to reverse.
    std::vector<Element> children{ui::aligned(rtl, std::move(label)),
                                  chosen ? ui::keycap("⇥") : toolkit::space(Fixed(0), Fixed(0))};
    if (rtl) std::ranges::reverse(children);
    rows.push_back(toolkit::button(
        toolkit::row(std::move(children),
                     {.spacing = 10, .width = Fill, .height = Fill, .align_y = Align::Center}),
        {.on_press = std::any(Message::accept_completion(i)),
         .padding = {0, 10},
         .width = Fill,
         .height = Fixed(34),
         .style = theme::row_item(chosen)}));
  }
  return toolkit::container(toolkit::column(std::move(rows), {.spacing = 1, .width = Fill}),
                            {.padding = {5}, .width = Fixed(width), .style = theme::raised});
}

std::optional<Element> completion_popover(const App& app) {
  if (!app.completion) return std::nullopt;
  const auto& focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret) return std::nullopt;
  // The caret's own position serves unless the word's start is on the same page and line, with
  // tops less than 1 apart.
  float anchor_x = caret->x;
  if (const auto start = app.document.caret(app.completion->block, app.completion->range.start);
      start && start->page == caret->page && std::abs(start->top - caret->top) < 1)
    anchor_x = start->x;
  const auto& blocks = app.editor.script.blocks;
  const bool urdu_script =
      app.editor.script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;
  const bool rtl = focus.block < blocks.size() && blocks[focus.block].direction(urdu_script);
  const float s = app.shown_zoom() * page_geometry::kPxPerPt;
  // With page index 1, a pitch of 1000, a scroll of 900 and a caret bottom of 100 at scale 1.5,
  // this gives 1000 + 32 - 900 + 150 + 6 = 288.
  const float y = float(caret->page) * app.page_pitch() + 32 - app.scroll_y + caret->bottom * s + 6;
  const float page_px = app.document.page_width * s;
  // Copied, because the lambda below captures by value and can run after this function has
  // returned.
  const auto suggestions = app.completion->suggestions;
  const std::size_t selected = app.completion_row;
  const float viewport = app.viewport_width;
  return toolkit::responsive([=](toolkit::Size size) {
    const float w = std::isnan(size.width) ? viewport : size.width;
    // The page is centred with a 32 px margin: a width of 1000 and a page of 800 give 68 + 32 =
    // 100. A page too wide to centre starts at 32.
    const float pages_left = std::max((w - (page_px + 64)) * 0.5f, 0.0f) + 32;
    const float left = completion_left(rtl, pages_left + anchor_x * s, w);
    Element list = toolkit::opaque(completion_panel(suggestions, selected, rtl, kListWidth));
    return toolkit::container(
        std::move(list),
        {.padding = {std::max(y, 8.0f), 0, 0, left}, .width = Fill, .height = Fill});
  });
}

}  // namespace vorlan::view
