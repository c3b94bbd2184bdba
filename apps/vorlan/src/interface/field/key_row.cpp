/*
 * Builds a one-line form for entering a key: a label, a secret text field and a Save button,
 * mirrored for a right-to-left interface. The field's text goes out through `input` at each edit,
 * and the row keeps none of it: the caller passes the current text back as `typed` for the next
 * view. That text also picks the field's alignment, and with it the direction of the arrow keys.
 */
#include "interface/field/key_row.hpp"

#include <vorlan_core/lang.hpp>

#include "interface/field/field.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

using vorlan_core::lang::Direction;

}  // namespace

field::Align key_alignment(bool rtl, std::string_view typed) {
  switch (vorlan_core::lang::detect_direction(typed)) {
    case Direction::LeftToRight:
      return field::Align::Left;
    case Direction::RightToLeft:
      return field::Align::Right;
    case Direction::None:
      break;
  }
  // Reached only without a strong direction. "12-34" stays left even in a right-to-left interface,
  // while an empty field there goes right.
  const bool digit = typed.find_first_of("0123456789") != std::string_view::npos;
  return digit || !rtl ? field::Align::Left : field::Align::Right;
}

toolkit::Element key_row(bool rtl, std::string_view label, std::string_view typed,
                         Message (*input)(std::string), Message save, std::string_view id) {
  toolkit::Element name = ui::label(label, theme::p().text_secondary, 13);
  kit::set_latin_font(name, label, toolkit::Weight::Normal);
  std::string placeholder = std::string((rtl ? i18n::UR : i18n::EN).paste_your_key);
  // Thin spaces go before a right-to-left placeholder only, setting it in from the edge where its
  // line starts.
  if (vorlan_core::lang::detect_direction(placeholder) == Direction::RightToLeft)
    placeholder = std::string(ui::kThinSpace) + std::string(ui::kThinSpace) +
                  std::string(ui::kThinSpace) + placeholder;
  field::Field entry(std::move(placeholder), typed);
  entry.on_input(input)
      .on_submit(save)
      .id(std::string(id))
      .secure(true)
      .style(theme::form_input)
      .text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({2, 12, 2, 12})
      .align_x(key_alignment(rtl, typed));
  kit::Btn button = kit::btn(rtl, kit::BtnKind::Secondary, (rtl ? i18n::UR : i18n::EN).save);
  button.size = kit::BtnSize::Small;
  // The last use of `save`, so it can be moved; on_submit() above had to take a copy.
  button.on_press = std::any(std::move(save));
  toolkit::Element row = ui::mirrored(rtl, {std::move(name), entry.into_element(), button.view()});
  // std::get throws unless mirrored() returned a row element.
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = 8;
  props.width = toolkit::Fill;
  props.align_y = toolkit::Align::Center;
  return toolkit::container(std::move(row), {.width = toolkit::Fill,
                                             .height = toolkit::Fixed(rtl ? 44 : 40),
                                             .align_y = toolkit::Align::Center});
}

}  // namespace vorlan::view
