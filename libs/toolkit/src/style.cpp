// Colour helpers, the built-in themes and the default widget styles.
#include <toolkit/style.hpp>
#include <toolkit/theme.hpp>

#include <algorithm>
#include <cmath>

namespace toolkit {

// Turns a palette's base colours into derived shades, and a theme's colours into widget styles
// chosen by status. extend() judges lightness with is_dark() and blends with mix(); the style
// functions that use the theme read both its palette and its extended shades, so the two must
// agree before a style is asked for. No state is kept: each style is a fresh value made from the
// arguments. luminance() and contrast() are separate from that path and measure how far apart two
// colours look.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Weighs the gamma-encoded channels directly, unlike luminance(). The light theme's primary (0x5E,
// 0x7C, 0xE2) gives about 0.078 + 0.348 + 0.064 = 0.49, just under the limit, so it counts as dark
// and takes white text.
bool is_dark(Color c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b < 0.5f;
}

float luminance(Color c) {
  const auto channel = [](float v) {
    // Undoes the sRGB encoding, which is linear near black and a power curve above it; the weights
    // below hold for linear light only.
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

float contrast(Color a, Color b) {
  const float la = luminance(a), lb = luminance(b);
  // Taking the larger luminance on top makes the argument order irrelevant. The 0.05 keeps black
  // from dividing by zero: white on black gives 1.05 / 0.05 = 21, equal colours give 1. Alpha
  // plays no part.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Extended extend(const Palette& p) {
  const bool dark = is_dark(p.background);
  // Strong shades move away from the background's lightness, so they stand out more in either kind
  // of theme.
  const Color towards = dark ? Color::kWhite : Color::kBlack;
  return Extended{
      .background_weak = mix(p.background, p.text, 0.10f),
      .background_strong = mix(p.background, p.text, 0.25f),
      .primary_strong = mix(p.primary, towards, 0.15f),
      .primary_weak = mix(p.primary, p.background, 0.4f),
      .on_primary = is_dark(p.primary) ? Color::kWhite : Color::kBlack,
      .is_dark = dark,
  };
}

Theme Theme::light() {
  return custom("Light", {Color::kWhite, Color::kBlack, Color::rgb8(0x5E, 0x7C, 0xE2),
                          Color::rgb8(0x12, 0x66, 0x4F), Color::rgb8(0xFF, 0xC1, 0x4E),
                          Color::rgb8(0xC3, 0x42, 0x3F)});
}

Theme Theme::dark() {
  return custom("Dark", {Color::rgb8(0x2B, 0x2D, 0x31), Color::rgb8(0xEC, 0xEC, 0xEC),
                         Color::rgb8(0x5E, 0x7C, 0xE2), Color::rgb8(0x12, 0x66, 0x4F),
                         Color::rgb8(0xFF, 0xC1, 0x4E), Color::rgb8(0xC3, 0x42, 0x3F)});
}

ContainerStyle default_container(const Theme&) {
  return {};
}

ButtonStyle default_button(const Theme& t, ButtonStatus status) {
  ButtonStyle s{t.palette.primary, t.extended.on_primary, Border{Color::kTransparent, 0, 2}, {}};
  switch (status) {
    case ButtonStatus::Active:
      break;
    case ButtonStatus::Hovered:
    case ButtonStatus::Pressed:
      s.background = t.extended.primary_strong;
      break;
    case ButtonStatus::Disabled:
      s.background = t.palette.primary.with_alpha(0.5f);
      s.text_color = s.text_color.with_alpha(0.5f);
      break;
  }
  return s;
}

SwitchStyle default_switch(const Theme& t, SwitchStatus status) {
  // A disabled switch takes the off colours even when it is on.
  const bool on = status.on && status.kind != SwitchStatus::Kind::Disabled;
  SwitchStyle s;
  s.track = on ? t.palette.primary : t.extended.background_strong;
  s.knob = on ? t.extended.on_primary : t.palette.background;
  if (status.kind == SwitchStatus::Kind::Hovered)
    s.track = on ? t.extended.primary_strong : t.extended.background_strong;
  return s;
}

ScrollableStyle default_scrollable(const Theme& t, ScrollableStatus status) {
  ScrollableStyle s;
  const Color thumb = status == ScrollableStatus::Active
                          ? t.extended.background_strong
                          : mix(t.extended.background_strong, t.palette.text, 0.3f);
  s.vertical.scroller = {thumb, Border{Color::kTransparent, 0, 4}};
  // Copied after the vertical scroller is set, so both bars match.
  s.horizontal = s.vertical;
  return s;
}

ContainerStyle default_tooltip(const Theme& t) {
  return {t.palette.text,
          Background{t.extended.background_weak},
          Border{Color::kTransparent, 0, 4},
          {}};
}

TextInputStyle default_text_input(const Theme& t, TextInputStatus status) {
  const Extended& x = t.extended;
  TextInputStyle s{
      .background = t.palette.background,
      .border = Border{x.background_strong, 1, 2},
      .icon = mix(t.palette.background, t.palette.text, 0.6f),
      .placeholder = x.background_strong,
      .value = t.palette.text,
      .selection = x.primary_weak,
  };
  switch (status.kind) {
    case TextInputStatus::Kind::Active:
      break;
    case TextInputStatus::Kind::Hovered:
      s.border.color = t.palette.text;
      break;
    case TextInputStatus::Kind::Focused:
      s.border.color = t.palette.primary;
      break;
    case TextInputStatus::Kind::Disabled:
      s.background = x.background_weak;
      // Disabled text takes the placeholder's colour, already set above.
      s.value = s.placeholder;
      break;
  }
  return s;
}

}  // namespace toolkit
