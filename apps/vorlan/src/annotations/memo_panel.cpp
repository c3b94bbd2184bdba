/*
 * Builds one card for several popovers from a Memo that the caller fills in. The text already
 * typed decides the area's look, and the app's window state decides where the card stands. Both
 * are worked out anew on each call, so the card follows the text as it changes.
 */
#include "annotations/memo_panel.hpp"

#include <vorlan_core/lang.hpp>

#include "app/window/window.hpp"
#include "editing/keys.hpp"
#include "interface/kit/panel.hpp"
#include "interface/text_area/text_area.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

using toolkit::Fill;
using toolkit::Fixed;

// Text with no direction of its own, such as an empty note, takes the interface's direction.
// Otherwise the text alone decides.
MemoLook memo_look(std::string_view text, bool urdu_interface) {
  const auto direction = vorlan_core::lang::detect_direction(text);
  const bool rtl = direction == vorlan_core::lang::Direction::None
                       ? urdu_interface
                       : direction == vorlan_core::lang::Direction::RightToLeft;
  if (rtl) return {.rtl = true, .arabic_face = true, .size = 14.5f, .line_height = 2.4f};
  return {};
}

MemoPlace memo_place(const App& app, bool beside_rail) {
  const float top = popover_top(app);
  // The inset follows the rail's current width plus a gap of 13: a rail 200 wide puts the card at
  // 213.
  if (beside_rail) return {.start = true, .offset = app.rail_width + 13.0f, .top = top};
  return {.start = false, .offset = 0, .top = top};
}

Element memo_panel(const App& app, Memo memo) {
  const bool urdu = app.is_urdu();
  const auto look = memo_look(memo.content->text(), urdu);

  // The area works on the caller's content by reference, so that content must outlive the element
  // built here.
  area::TextArea area(*memo.content);
  area.id(std::string(memo.id))
      .phonetic(editing::phonetic_layout(app))
      .placeholder(std::string(memo.placeholder))
      .width(Fill)
      // Shorter in a low window, so that the card with what stands under the area still fits.
      .height(Fixed(app.viewport_height < 640 ? 110.0f : 160.0f))
      .min_height(0)
      .padding({.top = 10, .right = 12, .bottom = 10, .left = 12})
      .style(&theme::form_editor)
      .font(look.arabic_face ? ui::arabic_font() : ui::figtree())
      .text_size(look.size)
      .line_height({area::LineHeight::Kind::Relative, look.line_height})
      .right_to_left(look.rtl)
      .highlight_scripts()
      .on_action(memo.on_edit);

  Element hint = ui::label_plain(memo.hint, 11);
  ui::text_data(hint).props.color = theme::p().text_tertiary;

  auto panel = kit::Panel::make(urdu);
  panel.title = std::move(memo.title);
  panel.icon = memo.icon;
  panel.spacing = 12;
  panel.items.push_back(area.into_element());
  panel.items.push_back(ui::aligned(urdu, std::move(hint)));
  // Skipped when the caller gives no extra, so no empty item takes up the panel's spacing.
  if (memo.extra) panel.items.push_back(std::move(*memo.extra));

  const auto place = memo_place(app, memo.beside_rail);
  return kit::popover(urdu, place.start, std::move(panel).card(), place.offset, place.top);
}

}  // namespace vorlan::view
