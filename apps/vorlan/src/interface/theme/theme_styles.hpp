#pragma once
// The style functions of every styled widget: each reads the current palette
// (`theme::p`) and fills the toolkit's style record for a widget status. The
// parameterised ones return a style function closed over their arguments.
#include <cstdint>
#include <functional>

#include <toolkit/style.hpp>
#include <toolkit/theme.hpp>

#include "interface/theme/theme.hpp"

namespace vorlan::theme {

using toolkit::ButtonStatus;
using toolkit::ButtonStyle;
using toolkit::ButtonStyleFn;
using toolkit::ContainerStyle;
using toolkit::ContainerStyleFn;
using toolkit::Theme;

// The look of the single-line field and the multi-line editor by status. The
// toolkit has no text-input record of its own, so the fields read this one.
enum class InputStatus : std::uint8_t { Active, Hovered, Focused, Disabled };
struct InputStyle {
  toolkit::Background background = Color::kTransparent;
  toolkit::Border border{};
  Color icon{};  // fields only
  Color placeholder{};
  Color value{};
  Color selection{};
};
using InputStyleFn = std::function<InputStyle(const Theme&, InputStatus)>;

// Text inputs.
InputStyle form_input(const Theme&, InputStatus);
InputStyle form_editor(const Theme&, InputStatus);
InputStyle search_input(const Theme&, InputStatus);

// Buttons.
ButtonStyle primary(const Theme&, ButtonStatus);
ButtonStyle round_accent(const Theme&, ButtonStatus);
ButtonStyle secondary(const Theme&, ButtonStatus);
ButtonStyle ghost(const Theme&, ButtonStatus);
ButtonStyle icon_ghost(const Theme&, ButtonStatus);
ButtonStyle icon_danger(const Theme&, ButtonStatus);
ButtonStyle link(const Theme&, ButtonStatus);
ButtonStyle link_card(const Theme&, ButtonStatus);
ButtonStyle chip(const Theme&, ButtonStatus);
ButtonStyle search_trigger(const Theme&, ButtonStatus);

ButtonStyleFn filter_chip(bool on);
ButtonStyleFn choice(bool chosen);
ButtonStyleFn format_toggle(bool on);
ButtonStyleFn template_card(bool chosen);
ButtonStyleFn row_item(bool selected);
ButtonStyleFn segment(bool selected);

// Containers.
ContainerStyle tile(const Theme&);
ContainerStyle tile_chosen(const Theme&);
ContainerStyle pill(const Theme&);
ContainerStyle raised(const Theme&);
ContainerStyle sheet(const Theme&);
ContainerStyle composer(const Theme&);
ContainerStyle keycap(const Theme&);

ContainerStyleFn card(bool lifted, bool raised, bool chosen);
ContainerStyleFn row_box(bool dragging, bool current, bool hovered);
ContainerStyleFn row_fade(bool current, bool hovered, bool dragging, bool mirrored);
ContainerStyleFn badge(bool accent);
ContainerStyleFn capsule(bool accent);
ContainerStyleFn radio(bool on);
ContainerStyleFn swatch(Color colour);
ContainerStyleFn groove(float height);
ContainerStyleFn groove_fill(float height, Fill fill);
// 1 the current cell, 2 cells ahead; any other value a cell already passed.
ContainerStyleFn track_cell(std::uint8_t state);
ContainerStyleFn cast_cell(float share);
ContainerStyleFn chart_bar(Color colour, float radius, bool round_bottom);
ContainerStyleFn diff_cell(std::uint8_t kind);
ContainerStyleFn drop_slot(bool active);

// The opaque colour of a rail row, matching row_box.
Color row_fill(bool current, bool hovered, bool dragging);

// The switch (`switch` is a keyword), the scroll bars and icon tints.
toolkit::SwitchStyle switch_(const Theme&, toolkit::SwitchStatus);
toolkit::ScrollableStyle scrollbar(const Theme&, toolkit::ScrollableStatus);
toolkit::SvgStyleFn icon_tint(Color colour);

}  // namespace vorlan::theme
