/*
 * Turns the current palette and a widget's state into the toolkit's style records. Plain functions
 * serve as styles directly, while those that take flags return a lambda holding copies of the
 * flags. The Theme argument is ignored throughout: colours come from p() when the style is
 * evaluated, so a change of mode or contrast shows at the next evaluation without rebuilding the
 * lambda, except for colours passed in by the caller. The small helpers at the top hold the shared
 * rules for fills, text and borders, and a radius of 999 stands for fully rounded ends.
 */
#include "interface/theme/theme_styles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorlan::theme {
namespace {

using toolkit::Background;
using toolkit::Border;
using toolkit::Radius;
using toolkit::Shadow;

// The colour with its alpha multiplied by k, capped at 1.
Color scaled(Color c, float k) {
  // The cap matters for factors above 1, as in sheet: the dark shadow's 0.38 times 1.3 gives
  // 0.494, but 0.9 would stop at 1 instead of reaching 1.17.
  return c.with_alpha(std::min(1.0f, c.a * k));
}

// Groups the two states in which the pointer is acting on the button; resting and disabled both
// count as unlit.
bool lit(ButtonStatus s) {
  return s == ButtonStatus::Hovered || s == ButtonStatus::Pressed;
}

// Buttons made here cast no shadow; segment builds its record directly because its selected form
// needs one. An empty background paints nothing, so what lies behind shows through.
ButtonStyle flat(std::optional<Background> background, Color text, Border border = {}) {
  return ButtonStyle{std::move(background), text, border, {}};
}

// No background at rest or disabled, `hover` hovered, `pressed` pressed.
std::optional<Background> quiet_fill(ButtonStatus s) {
  const Palette& c = p();
  if (s == ButtonStatus::Hovered) return c.hover;
  if (s == ButtonStatus::Pressed) return c.pressed;
  return std::nullopt;
}

// At rest the text is one step quieter than the main text and comes up to it when lit. Disabled
// drops one step further.
Color ghost_text(ButtonStatus s) {
  const Palette& c = p();
  if (s == ButtonStatus::Disabled) return c.text_tertiary;
  return lit(s) ? c.text : c.text_secondary;
}

// Shared by the three field styles. Without `bordered` the field has a transparent ground and
// keeps the default border, so hover and focus leave no mark on it and its container has to show
// them.
InputStyle input(InputStatus s, bool bordered, bool dim_disabled_value) {
  const Palette& c = p();
  InputStyle style{.background = bordered ? Background{c.sunken} : Background{Color::kTransparent},
                   .icon = c.text_tertiary,
                   .placeholder = c.text_tertiary,
                   .value = c.text,
                   .selection = c.accent_selection};
  if (bordered) {
    // The focus colour is translucent, so the ring's final tone depends on the ground under it.
    const Color edge = s == InputStatus::Hovered   ? c.border_strong
                       : s == InputStatus::Focused ? c.accent_focus
                                                   : c.border;
    style.border = Border{edge, 1, 8};
  }
  // Only the search field asks for this; a disabled form field keeps its value in the full text
  // colour.
  if (dim_disabled_value && s == InputStatus::Disabled) style.value = c.text_tertiary;
  return style;
}

// Gathers the four parts that the container styles set, with no shadow unless one is given.
ContainerStyle boxed(Color text, Color background, Border border, Shadow shadow = {}) {
  return ContainerStyle{text, Background{background}, border, shadow};
}

}  // namespace

InputStyle form_input(const Theme&, InputStatus s) {
  return input(s, true, false);
}
InputStyle form_editor(const Theme&, InputStatus s) {
  return input(s, true, false);
}
InputStyle search_input(const Theme&, InputStatus s) {
  return input(s, false, true);
}

// The disabled fill is the neutral `hover`, not a faded accent, which is why the label colour has
// to change along with it.
ButtonStyle primary(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  const Color bg = s == ButtonStatus::Hovered    ? c.accent_hover
                   : s == ButtonStatus::Pressed  ? c.accent_pressed
                   : s == ButtonStatus::Disabled ? c.hover
                                                 : c.accent;
  // Disabled, it stands on the quiet fill: its label takes the quiet text colour, which reads
  // there, where the text on the accent would be all but the fill's own colour.
  return flat(bg, s == ButtonStatus::Disabled ? c.text_tertiary : on_accent_text(c),
              Border{Color::kTransparent, 0, 8});
}

// Has no disabled form: that state falls through to the resting accent, so the text colour for the
// accent suits each state.
ButtonStyle round_accent(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  const Color bg = s == ButtonStatus::Hovered   ? c.accent_hover
                   : s == ButtonStatus::Pressed ? c.accent_pressed
                                                : c.accent;
  return flat(bg, on_accent_text(c), Border{Color::kTransparent, 0, 999});
}

// The outline stays the same in each state; only the fill and, when disabled, the text change.
ButtonStyle secondary(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  return flat(quiet_fill(s), s == ButtonStatus::Disabled ? c.text_tertiary : c.text,
              Border{c.border_strong, 1, 8});
}

ButtonStyle ghost(const Theme&, ButtonStatus s) {
  return flat(quiet_fill(s), ghost_text(s), Border{Color::kTransparent, 0, 8});
}

// Same colours as ghost, with round ends.
ButtonStyle icon_ghost(const Theme&, ButtonStatus s) {
  return flat(quiet_fill(s), ghost_text(s), Border{Color::kTransparent, 0, 999});
}

// The danger colour appears only while the button is lit; at rest it looks like the other icon
// buttons. The background stays empty unless one of the two tests sets it.
ButtonStyle icon_danger(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  std::optional<Background> bg;
  if (s == ButtonStatus::Hovered) bg = c.danger.with_alpha(0.12f);
  if (s == ButtonStatus::Pressed) bg = c.danger.with_alpha(0.2f);
  const Color text = s == ButtonStatus::Disabled ? c.text_tertiary
                     : lit(s)                    ? c.danger
                                                 : c.text_secondary;
  return flat(bg, text, Border{Color::kTransparent, 0, 999});
}

// Hovered and pressed share one wash, and the text keeps the accent's text colour throughout,
// disabled included.
ButtonStyle link(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  return flat(lit(s) ? std::optional<Background>(c.accent_wash) : std::nullopt, c.accent_text,
              Border{Color::kTransparent, 0, 8});
}

ButtonStyle link_card(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  return flat(quiet_fill(s), c.text, Border{c.border, 1, 8});
}

ButtonStyle chip(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  return flat(lit(s) ? c.hover : c.surface, c.text, Border{c.border_strong, 1, 999});
}

// The fill never changes, so the stronger outline is the only sign of hover or press.
ButtonStyle search_trigger(const Theme&, ButtonStatus s) {
  const Palette& c = p();
  return flat(c.background, c.text_tertiary, Border{lit(s) ? c.border_strong : c.border, 1, 8});
}

// Being on outranks hover: an active chip keeps its wash and accent outline whatever the pointer
// does. Its text stays the main colour, unlike in choice.
ButtonStyleFn filter_chip(bool on) {
  return [on](const Theme&, ButtonStatus s) {
    const Palette& c = p();
    const Color bg = on ? c.accent_wash : lit(s) ? c.hover : Color::kTransparent;
    return flat(bg, c.text, Border{on ? c.accent : c.border_strong, 1, 999});
  };
}

// A chosen option returns early and so shows no hover or press; only the others react.
ButtonStyleFn choice(bool chosen) {
  return [chosen](const Theme&, ButtonStatus s) {
    const Palette& c = p();
    if (chosen) return flat(c.accent_wash, c.accent_text, Border{c.accent, 1, 999});
    return flat(lit(s) ? c.hover : c.background, c.text_secondary, Border{c.border, 1, 999});
  };
}

ButtonStyleFn format_toggle(bool on) {
  return [on](const Theme&, ButtonStatus s) {
    const Palette& c = p();
    const Border none{Color::kTransparent, 0, 999};
    if (!on) return flat(quiet_fill(s), c.text_secondary, none);
    // An active toggle still answers the pointer, by a denser accent. Both alphas lie above the
    // resting wash of each palette (0.16 dark, 0.12 light, 0.15 sepia), so the fill grows from
    // rest to hover to press; a palette with a stronger wash would need these raised.
    const Color bg = s == ButtonStatus::Hovered   ? c.accent.with_alpha(0.26f)
                     : s == ButtonStatus::Pressed ? c.accent.with_alpha(0.32f)
                                                  : c.accent_wash;
    return flat(bg, c.accent_text, none);
  };
}

ButtonStyleFn template_card(bool chosen) {
  return [chosen](const Theme&, ButtonStatus s) {
    const Palette& c = p();
    // The thicker 1.5 outline marks the choice together with the colour, while the fill is left
    // free to show hover.
    const Border border = chosen ? Border{c.accent, 1.5f, 16} : Border{c.border, 1, 16};
    return flat(lit(s) ? std::optional<Background>(c.hover) : std::nullopt, c.text, border);
  };
}

ButtonStyleFn row_item(bool selected) {
  return [selected](const Theme&, ButtonStatus s) {
    const Palette& c = p();
    const Border none{Color::kTransparent, 0, 8};
    // The selected row already has the full hover fill, so it ignores the pointer.
    if (selected) return flat(c.hover, c.text, none);
    std::optional<Background> bg;
    // At 0.4 a hovered row stays weaker than the selected one. row_box and row_fill use the same
    // share, which should change in all three together.
    if (s == ButtonStatus::Hovered) bg = c.hover.with_alpha(0.4f);
    if (s == ButtonStatus::Pressed) bg = c.pressed;
    return flat(bg, c.text_secondary, none);
  };
}

// The selected segment looks raised by its fill, edge and a small shadow at 0.6 of the palette's
// strength, 0.228 in the dark palette. The others are flat and fill only on hover.
ButtonStyleFn segment(bool selected) {
  return [selected](const Theme&, ButtonStatus s) {
    const Palette& c = p();
    if (selected)
      return ButtonStyle{c.raised, c.text, Border{c.edge, 1, 6},
                         Shadow{scaled(c.shadow, 0.6f), {0, 1}, 3}};
    // The transparent border keeps the width of 1 that the selected segment has, so both forms
    // have the same border geometry.
    return flat(s == ButtonStatus::Hovered ? std::optional<Background>(c.hover) : std::nullopt,
                c.text_secondary, Border{Color::kTransparent, 1, 6});
  };
}

ContainerStyle tile(const Theme&) {
  const Palette& c = p();
  return boxed(c.text, c.surface, Border{c.border, 1, 8});
}

// Differs from tile only in the outline's colour; width and radius match, so switching between the
// two moves nothing.
ContainerStyle tile_chosen(const Theme&) {
  const Palette& c = p();
  return boxed(c.text, c.surface, Border{c.accent, 1, 8});
}

ContainerStyle pill(const Theme&) {
  const Palette& c = p();
  return boxed(c.text, c.surface, Border{c.border_strong, 1, 999},
               Shadow{scaled(c.shadow, 0.5f), {0, 2}, 8});
}

// The offset of 12 and blur of 36 put it above pill and composer but below sheet, which has the
// deepest shadow of these containers.
ContainerStyle raised(const Theme&) {
  const Palette& c = p();
  return boxed(c.text, c.surface, Border{c.edge, 1, 16}, Shadow{c.shadow, {0, 12}, 36});
}

ContainerStyle sheet(const Theme&) {
  const Palette& c = p();
  // Stronger than the palette's own shadow, by a factor of 1.3: 0.38 becomes 0.494 in dark and 0.1
  // becomes 0.13 in light.
  return boxed(c.text, c.surface, Border{c.edge, 1, 16},
               Shadow{scaled(c.shadow, 1.3f), {0, 20}, 56});
}

ContainerStyle composer(const Theme&) {
  const Palette& c = p();
  return boxed(c.text, c.surface, Border{c.border, 1, 20},
               Shadow{scaled(c.shadow, 0.7f), {0, 6}, 22});
}

// The shadow has no blur and is one pixel down in the border's colour, so it reads as a thicker
// lower edge, like the side of a key.
ContainerStyle keycap(const Theme&) {
  const Palette& c = p();
  return boxed(c.text_secondary, c.sunken, Border{c.border_strong, 1, 6},
               Shadow{c.border_strong, {0, 1}, 0});
}

// The flags combine, each part by its own precedence: for the fill `lifted` beats `raised`, for
// the outline `chosen` beats `raised`, and the shadow depends on `lifted` alone. A card both
// lifted and chosen thus has the pressed fill, a 1.5 accent outline and the shadow.
ContainerStyleFn card(bool lifted, bool raised, bool chosen) {
  return [=](const Theme&) {
    const Palette& c = p();
    const Color bg = lifted ? c.pressed : raised ? c.surface : c.sunken;
    const Border border = chosen   ? Border{c.accent, 1.5f, 16}
                          : raised ? Border{c.border_strong, 1, 16}
                                   : Border{c.border, 1, 16};
    const Shadow shadow = lifted ? Shadow{scaled(c.shadow, 0.9f), {0, 6}, 22} : Shadow{};
    return boxed(c.text, bg, border, shadow);
  };
}

// Dragging outranks current, which outranks hovered, as in row_fill. The flags come in another
// order there and in row_fade, and being all bool a mix-up compiles without complaint. With none
// set the row has no background, and the transparent border holds the width that dragging colours
// in.
ContainerStyleFn row_box(bool dragging, bool current, bool hovered) {
  return [=](const Theme&) {
    const Palette& c = p();
    ContainerStyle s{};
    s.border = Border{Color::kTransparent, 1, 8};
    if (dragging) {
      s.background = Background{c.pressed};
      s.border.color = c.border_strong;
    } else if (current) {
      s.background = Background{c.hover};
    } else if (hovered) {
      s.background = Background{c.hover.with_alpha(0.4f)};
    }
    return s;
  };
}

// The opaque colour a row_box shows when it lies on the sunken ground. It must keep to the same
// precedence and the same fills, or row_fade would stand out against its row.
Color row_fill(bool current, bool hovered, bool dragging) {
  const Palette& c = p();
  if (dragging) return c.pressed;
  if (current) return c.hover;
  if (hovered) {
    const Color s = c.sunken, h = c.hover;
    // Mixes the two as a 0.4 layer of `hover` over `sunken` would. In the dark palette red goes
    // from 31 towards 54: 31 + 23 * 0.4 is about 40.
    return Color{s.r + (h.r - s.r) * 0.4f, s.g + (h.g - s.g) * 0.4f, s.b + (h.b - s.b) * 0.4f, 1};
  }
  return c.sunken;
}

// Covers the end of a row's content with a fade into the row's own colour. The fill has to be
// opaque at the far stop, which is why it comes from row_fill and not from row_box's translucent
// hover.
ContainerStyleFn row_fade(bool current, bool hovered, bool dragging, bool mirrored) {
  return [=](const Theme&) {
    const Color fill = row_fill(current, hovered, dragging);
    const float half_pi = std::numbers::pi_v<float> / 2;
    // The sign of the angle reverses the gradient for a mirrored layout. Both stops share one
    // colour and differ in alpha only, so the fade brings in no other tint.
    toolkit::Gradient g{mirrored ? -half_pi : half_pi,
                        {toolkit::GradientStop{0, fill.with_alpha(0)},
                         toolkit::GradientStop{1, fill.with_alpha(1)}}};
    return ContainerStyle{std::nullopt, Background{g}, Border{}, Shadow{}};
  };
}

ContainerStyleFn badge(bool accent) {
  return [accent](const Theme&) {
    const Palette& c = p();
    return boxed(accent ? c.accent_text : c.text_secondary, accent ? c.accent_wash : c.hover,
                 Border{Color::kTransparent, 0, 999});
  };
}

// On the full accent the text must come from on_accent_text, whereas badge lies on the faint wash
// and can use the accent's text colour. The neutral form tints the ground with 0.07 of the text
// colour, so it darkens light palettes and lightens the dark one.
ContainerStyleFn capsule(bool accent) {
  return [accent](const Theme&) {
    const Palette& c = p();
    return boxed(accent ? on_accent_text(c) : c.text_secondary,
                 accent ? c.accent : c.text.with_alpha(0.07f), Border{Color::kTransparent, 0, 6});
  };
}

ContainerStyleFn radio(bool on) {
  return [on](const Theme&) {
    const Palette& c = p();
    ContainerStyle s{};
    s.background = Background{c.surface};
    // The chosen state needs no inner dot of its own: the accent border is 4.5 thick and the
    // surface left inside it forms the dot.
    s.border = on ? Border{c.accent, 4.5f, 999} : Border{c.border_strong, 1.5f, 999};
    return s;
  };
}

// The colour is fixed when the style is made, so one taken from the palette needs a new swatch
// after a mode change. The outline does follow the palette, and keeps a colour close to the ground
// visible.
ContainerStyleFn swatch(Color colour) {
  return [colour](const Theme&) {
    ContainerStyle s{};
    s.background = Background{colour};
    s.border = Border{p().text.with_alpha(0.25f), 1, 999};
    return s;
  };
}

// Half the height as radius gives round ends: a groove 6 high gets 3. It must be given the height
// it is drawn at.
ContainerStyleFn groove(float height) {
  return [height](const Theme&) {
    ContainerStyle s{};
    s.background = Background{p().border};
    s.border = Border{Color::kTransparent, 0, height / 2};
    return s;
  };
}

// Takes the same height as its groove so that the rounded ends coincide. The Fill is resolved to a
// colour at each evaluation, so the bar follows the mode.
ContainerStyleFn groove_fill(float height, Fill fill) {
  return [height, fill](const Theme&) {
    ContainerStyle s{};
    s.background = Background{color(fill)};
    s.border = Border{Color::kTransparent, 0, height / 2};
    return s;
  };
}

// State 1 is the full accent and 2 the neutral tone; 0 and the remaining values share the accent
// at 0.55.
ContainerStyleFn track_cell(std::uint8_t state) {
  return [state](const Theme&) {
    const Palette& c = p();
    const Color bg = state == 1   ? c.accent
                     : state == 2 ? c.border_strong
                                  : c.accent.with_alpha(0.55f);
    ContainerStyle s{};
    s.background = Background{bg};
    s.border = Border{Color::kTransparent, 0, 2};
    return s;
  };
}

ContainerStyleFn cast_cell(float share) {
  return [share](const Theme&) {
    const Palette& c = p();
    ContainerStyle s{};
    if (share > 0) {  // false for NaN too
      // Starts at 0.25 so that even a tiny share stands apart from an empty cell: 0.2 gives 0.4
      // and 1 gives 1. The share is expected to be at most 1, as nothing here caps it.
      s.background = Background{c.accent.with_alpha(0.25f + 0.75f * share)};
      s.border = Border{Color::kTransparent, 1, 2};
    } else {
      // An empty cell has an outline and no fill; the filled one keeps the same width and radius
      // with a transparent border.
      s.border = Border{c.border_strong, 1, 2};
    }
    return s;
  };
}

ContainerStyleFn chart_bar(Color colour, float radius, bool round_bottom) {
  return [=](const Theme&) {
    ContainerStyle s{};
    s.background = Background{colour};
    // Square lower corners let a bar stand flat on its baseline or on the segment below it.
    const float bottom = round_bottom ? radius : 0;
    s.border = Border{Color::kTransparent, 0, Radius{radius, radius, bottom, bottom}};
    return s;
  };
}

// Kinds 2 and 3 tint both ground and outline, by danger and accent, while 1 has an outline only.
// Any other kind looks like an ordinary tile.
ContainerStyleFn diff_cell(std::uint8_t kind) {
  return [kind](const Theme&) {
    const Palette& c = p();
    switch (kind) {
      case 1:
        return boxed(c.text, Color::kTransparent, Border{c.border, 1, 8});
      case 2:
        return boxed(c.text, c.danger.with_alpha(0.07f), Border{c.danger.with_alpha(0.35f), 1, 8});
      case 3:
        return boxed(c.text, c.accent.with_alpha(0.09f), Border{c.accent.with_alpha(0.45f), 1, 8});
      default:
        return boxed(c.text, c.surface, Border{c.border, 1, 8});
    }
  };
}

// The border is the same in both forms and only the fill comes and goes, so activating the slot
// changes no geometry.
ContainerStyleFn drop_slot(bool active) {
  return [active](const Theme&) {
    ContainerStyle s{};
    if (active) s.background = Background{p().accent};
    s.border = Border{Color::kTransparent, 0, 1};
    return s;
  };
}

toolkit::SwitchStyle switch_(const Theme&, toolkit::SwitchStatus status) {
  const Palette& c = p();
  // A disabled switch takes the neutral colours even when it is on, so the accent appears only on
  // one that can be used.
  const bool on = status.on && status.kind != toolkit::SwitchStatus::Kind::Disabled;
  toolkit::SwitchStyle s{};
  if (on) {
    s.track = c.accent;
    s.knob = c.on_accent;
  } else {
    s.track = c.pressed;
    s.track_border_width = 1;
    s.track_border_color = c.border_strong;
    s.knob = c.text_secondary;
  }
  s.label_color = c.text;
  s.knob_padding_ratio = 0.18f;
  return s;
}

toolkit::ScrollableStyle scrollbar(const Theme&, toolkit::ScrollableStatus status) {
  const Palette& c = p();
  // The thumb is fainter while the scrollbar is idle and takes full strength in the other states,
  // such as under the pointer.
  const Color thumb = status == toolkit::ScrollableStatus::Active ? c.border_strong.with_alpha(0.6f)
                                                                  : c.border_strong;
  // One rail serves both directions. It has no background, so only the thumb is drawn.
  toolkit::Rail rail{std::nullopt, Border{},
                     toolkit::Scroller{thumb, Border{Color::kTransparent, 0, 4}}};
  return toolkit::ScrollableStyle{ContainerStyle{}, rail, rail, std::nullopt};
}

// Holds the given colour itself, so a tint taken from the palette must be made again when the mode
// changes.
toolkit::SvgStyleFn icon_tint(Color colour) {
  return [colour](const Theme&) { return toolkit::SvgStyle{colour}; };
}

}  // namespace vorlan::theme
