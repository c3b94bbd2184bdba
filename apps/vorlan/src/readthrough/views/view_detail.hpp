#pragma once
// Small builders the read-through's views share.
#include <optional>
#include <string_view>

#include <toolkit/element.hpp>

#include "app/message.hpp"
#include "interface/kit/btn.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace vorlan::readthrough::view::detail {

using toolkit::Element;

// A small kit button; without a message it is drawn disabled.
inline Element small_btn(bool rtl, kit::BtnKind kind, std::string_view label,
                         std::optional<Message> message, const toolkit::SvgSource* icon = nullptr) {
  kit::Btn b = kit::btn(rtl, kind, label);
  b.size = kit::BtnSize::Small;
  if (message) b.on_press = std::any(std::move(*message));
  if (icon) b.icon = *icon;
  return b.view();
}

// A plain label at a size and colour.
inline Element text(std::string_view shown, toolkit::Color colour, float size) {
  return ui::label(shown, colour, size);
}

// A row whose children are vertically centred, reversed under a right-to-left interface.
inline Element mirrored_row(bool rtl, std::vector<Element> children, float spacing,
                            toolkit::Length width = toolkit::Shrink) {
  Element row = ui::mirrored(rtl, std::move(children));
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = spacing;
  props.width = width;
  props.align_y = toolkit::Align::Center;
  return row;
}

// A row of [first, ..., last] with the first and last swapped under right to left.
inline Element swapped_row(bool rtl, std::vector<Element> children, float spacing,
                           toolkit::Length width = toolkit::Shrink) {
  if (rtl && children.size() > 1) std::swap(children.front(), children.back());
  return toolkit::row(std::move(children),
                      {.spacing = spacing, .width = width, .align_y = toolkit::Align::Center});
}

}  // namespace vorlan::readthrough::view::detail
