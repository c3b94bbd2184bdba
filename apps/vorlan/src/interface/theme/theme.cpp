/*
 * Holds six compile-time colour records and picks the current one from two process-wide values,
 * MODE and CONTRAST. Three records are written out by hand and the other three are derived from
 * them by one function, so a colour changed in a base record reaches its twin as well. Everything
 * that needs the current colours goes through p(), which reads both values on each call and
 * returns a reference to one of the static records. The text colour for the accent is computed
 * from contrast ratios instead of being stored, and is looked up by the record's address.
 */
#include "interface/theme/theme.hpp"

#include <algorithm>
#include <array>
#include <cassert>

namespace vorlan::theme {
namespace {

// Each cast to one byte drops the higher bits, so no masking is needed: 0x1F1E1D >> 16 is 0x1F, >>
// 8 is 0x1F1E and keeps 0x1E, and the last keeps 0x1D.
constexpr Color hex(std::uint32_t rgb, float alpha = 1) {
  return Color::rgb8(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), alpha);
}

// Designated initialisers must follow the order in which Palette declares its members. The accent
// washes and the edge are translucent here, so their final look depends on what they are drawn
// over.
constexpr Palette kDark{
    .background = hex(0x262624),
    .sunken = hex(0x1F1E1D),
    .surface = hex(0x30302E),
    .hover = hex(0x363532),
    .pressed = hex(0x3E3D39),
    .raised = hex(0x3E3D39),
    .border = hex(0x393834),
    .border_strong = hex(0x48463F),
    .text = hex(0xF2F0E8),
    .text_secondary = hex(0xC2C0B6),
    .text_tertiary = hex(0x9C9A92),
    .accent = hex(0xCC6B48),
    .accent_hover = hex(0xD87C58),
    .accent_pressed = hex(0xB85A39),
    .on_accent = hex(0xFFFFFF),
    .accent_wash = hex(0xD97757, 0.16f),
    .accent_selection = hex(0xD97757, 0.32f),
    .accent_focus = hex(0xD97757, 0.6f),
    .edge = hex(0xFFFFFF, 0.06f),
    .accent_text = hex(0xE5906F),
    .success = hex(0x7DB38C),
    .danger = hex(0xE5766A),
    .shadow = hex(0x000000, 0.38f),
    .scrim = hex(0x121110, 0.5f),
    .tag_rose = hex(0xE07A8F),
    .tag_orange = hex(0xE59A52),
    .tag_green = hex(0x7DB38C),
    .tag_blue = hex(0x6FA8C9),
    .tag_violet = hex(0xA98BD6),
    .page_shadow = {hex(0x000000, 0.35f), 0, 6, 24},
};

// Unlike in the dark record, `edge` is opaque here and in sepia.
constexpr Palette kLight{
    .background = hex(0xF5F4EF),
    .sunken = hex(0xEFEEE7),
    .surface = hex(0xFFFFFF),
    .hover = hex(0xE7E5DD),
    .pressed = hex(0xE4E1D8),
    .raised = hex(0xFFFFFF),
    .border = hex(0xE6E3DA),
    .border_strong = hex(0xD6D2C6),
    .text = hex(0x141413),
    .text_secondary = hex(0x3D3D3A),
    .text_tertiary = hex(0x6F6E68),
    .accent = hex(0xC6613F),
    .accent_hover = hex(0xD06E4C),
    .accent_pressed = hex(0xAF5232),
    .on_accent = hex(0xFFFFFF),
    .accent_wash = hex(0xC6613F, 0.12f),
    .accent_selection = hex(0xC6613F, 0.24f),
    .accent_focus = hex(0xC6613F, 0.55f),
    .edge = hex(0xE9E6DE),
    .accent_text = hex(0xA74E2D),
    .success = hex(0x3F7F55),
    .danger = hex(0xB8463A),
    .shadow = hex(0x141413, 0.1f),
    .scrim = hex(0x141413, 0.16f),
    .tag_rose = hex(0xBF4A63),
    .tag_orange = hex(0xC9702A),
    .tag_green = hex(0x3F7F55),
    .tag_blue = hex(0x2F7398),
    .tag_violet = hex(0x7558B3),
    .page_shadow = {hex(0x141413, 0.14f), 0, 3, 20},
};

constexpr Palette kSepia{
    .background = hex(0xE9DFCB),
    .sunken = hex(0xE1D5BD),
    .surface = hex(0xFBF7EE),
    .hover = hex(0xD9CCB1),
    .pressed = hex(0xCFC0A2),
    .raised = hex(0xFBF7EE),
    .border = hex(0xD8CAAD),
    .border_strong = hex(0xC4B18D),
    .text = hex(0x33281C),
    .text_secondary = hex(0x5A4A35),
    .text_tertiary = hex(0x6B5A43),
    .accent = hex(0xB8613D),
    .accent_hover = hex(0xC46F4A),
    .accent_pressed = hex(0xA3542F),
    .on_accent = hex(0xFFFFFF),
    .accent_wash = hex(0xB8613D, 0.15f),
    .accent_selection = hex(0xB8613D, 0.28f),
    .accent_focus = hex(0xB8613D, 0.6f),
    .edge = hex(0xDDD0B5),
    .accent_text = hex(0x9A4E2E),
    .success = hex(0x3F7A4E),
    .danger = hex(0xA8423A),
    .shadow = hex(0x3A2A12, 0.14f),
    .scrim = hex(0x33281C, 0.18f),
    .tag_rose = hex(0xB0425A),
    .tag_orange = hex(0xBF6A26),
    .tag_green = hex(0x3F7A4E),
    .tag_blue = hex(0x2C6F92),
    .tag_violet = hex(0x6E5596),
    .page_shadow = {hex(0x3A2A12, 0.14f), 0, 2, 16},
};

// The twin moves three slots one step towards the text: border takes the strong
// border, the secondary text the text, the tertiary text the secondary text.
constexpr Palette high_contrast(Palette p) {
  // Saved before the slot is overwritten two lines below; without the copy the tertiary text would
  // end up equal to the main text. From kDark the secondary text becomes 0xF2F0E8 and the tertiary
  // 0xC2C0B6.
  const Color secondary = p.text_secondary;
  p.border = p.border_strong;
  p.text_secondary = p.text;
  p.text_tertiary = secondary;
  return p;
}

// Separate objects with addresses of their own, which on_accent_text relies on to tell the records
// apart.
constexpr Palette kDarkHigh = high_contrast(kDark);
constexpr Palette kLightHigh = high_contrast(kLight);
constexpr Palette kSepiaHigh = high_contrast(kSepia);

}  // namespace

// The reference points into `palette` and is valid only as long as that object lives. Slot 29 is a
// PageShadow, not a Color, and so cannot be reached here.
const Color& slot(const Palette& palette, int i) {
  // Checked only in builds with assertions on; in the others keeping i within range is up to the
  // caller.
  assert(i >= 0 && i < kColourSlots && "colour slots are 0..28");
  // The order must match the slot numbers in Palette, since tag_colour and other callers pass
  // plain indices.
  const std::array<const Color*, kColourSlots> slots{
      &palette.background,     &palette.sunken,           &palette.surface,
      &palette.hover,          &palette.pressed,          &palette.raised,
      &palette.border,         &palette.border_strong,    &palette.text,
      &palette.text_secondary, &palette.text_tertiary,    &palette.accent,
      &palette.accent_hover,   &palette.accent_pressed,   &palette.on_accent,
      &palette.accent_wash,    &palette.accent_selection, &palette.accent_focus,
      &palette.edge,           &palette.accent_text,      &palette.success,
      &palette.danger,         &palette.shadow,           &palette.scrim,
      &palette.tag_rose,       &palette.tag_orange,       &palette.tag_green,
      &palette.tag_blue,       &palette.tag_violet};
  return *slots[std::size_t(i)];
}

// A tag of 5 or more falls back to Rose: tag 3 gives slot 27, tag 9 gives slot 24. This keeps the
// index within 24..28.
const Color& tag_colour(const Palette& palette, std::uint8_t tag) {
  return slot(palette, 24 + (tag < 5 ? tag : 0));
}

const Palette& dark_palette(bool contrast) {
  return contrast ? kDarkHigh : kDark;
}
const Palette& light_palette(bool contrast) {
  return contrast ? kLightHigh : kLight;
}
const Palette& sepia_palette(bool contrast) {
  return contrast ? kSepiaHigh : kSepia;
}

// A MODE other than 1 or 2 takes the dark record. Callers that keep the reference across a change
// of mode go on seeing the old record.
const Palette& p() {
  switch (MODE) {
    case 1:
      return light_palette(CONTRAST);
    case 2:
      return sepia_palette(CONTRAST);
    default:
      return dark_palette(CONTRAST);
  }
}

namespace {

// Both fills must pass, because one label colour serves the button at rest and under the pointer.
bool reads_on_accent(const Palette& palette, Color text) {
  return contrast(text, palette.accent) >= kTextContrast &&
         contrast(text, palette.accent_hover) >= kTextContrast;
}

// White on the dark accent 0xCC6B48 reaches a contrast of only about 3.6, so that palette goes on
// to its darkest tone, the sunken 0x1F1E1D, which reaches about 4.57 and is used undeepened. In
// sepia the text colour is the darkest but stays near 3.3, so the loop has to deepen it.
Color text_on_accent_of(const Palette& palette) {
  if (reads_on_accent(palette, palette.on_accent)) return palette.on_accent;
  Color darkest = palette.text;
  for (const Color c : {palette.background, palette.sunken, palette.surface})
    if (toolkit::luminance(c) < toolkit::luminance(darkest)) darkest = c;
  // Towards black, a 64th of the way at a time.
  Color tone = darkest;
  // The tone is tested before each step, so one that already passes is left alone. Each step
  // scales `darkest` itself, not the previous tone, which keeps the steps even: step 16 keeps 0.75
  // of each channel, step 64 keeps 0.
  for (int step = 1; step <= 64 && !reads_on_accent(palette, tone); ++step) {
    const float keep = 1.0f - float(step) / 64.0f;
    tone = Color{darkest.r * keep, darkest.g * keep, darkest.b * keep, 1};
  }
  // If no step passes, this is black, the tone of step 64.
  return tone;
}

}  // namespace

// The result is an opaque-text choice by palette, returned by value. The table is filled on the
// first call, after which the six records cost only a few pointer comparisons.
Color on_accent_text(const Palette& palette) {
  // Worked out once for each of the six records.
  static const std::array<std::pair<const Palette*, Color>, 6> known{{
      {&kDark, text_on_accent_of(kDark)},
      {&kLight, text_on_accent_of(kLight)},
      {&kSepia, text_on_accent_of(kSepia)},
      {&kDarkHigh, text_on_accent_of(kDarkHigh)},
      {&kLightHigh, text_on_accent_of(kLightHigh)},
      {&kSepiaHigh, text_on_accent_of(kSepiaHigh)},
  }};
  // Compares addresses, not colours: a copy of a record, or a palette built elsewhere, misses the
  // table and is worked out anew below.
  for (const auto& [record, colour] : known)
    if (record == &palette) return colour;
  return text_on_accent_of(palette);
}

// The palette has no warning slot, so the accent fills that role too. The result is a snapshot: it
// has to be built again after MODE or CONTRAST changes.
toolkit::Theme theme() {
  const Palette& c = p();
  const char* name = MODE == 1 ? "Zintar Light" : MODE == 2 ? "Zintar Sepia" : "Zintar";
  return toolkit::Theme::custom(name, toolkit::Palette{.background = c.background,
                                                       .text = c.text,
                                                       .primary = c.accent,
                                                       .success = c.success,
                                                       .warning = c.accent,
                                                       .danger = c.danger});
}

// The preference's numbers are not MODE's: preference 2 is dark and gives mode 0, while preference
// 3 is sepia and gives mode 2. The system's setting counts only for preference 0, and an unknown
// preference gives dark.
std::uint8_t mode_for(std::uint8_t appearance, bool system_light) {
  switch (appearance) {
    case 0:
      return system_light ? 1 : 0;
    case 1:
      return 1;
    case 3:
      return 2;
    default:
      return 0;
  }
}

Color color(Fill fill) {
  const Palette& c = p();
  switch (fill) {
    case Fill::Muted:
      return c.text_tertiary.with_alpha(0.7f);
    case Fill::Soft:
      return c.text_secondary.with_alpha(0.9f);
    case Fill::Success:
      return c.success;
    case Fill::Accent:
      return c.accent;
    case Fill::Danger:
      return c.danger;
  }
  // Reached when the stored byte matches no enumerator; such a fill is drawn as Muted.
  return c.text_tertiary.with_alpha(0.7f);
}

}  // namespace vorlan::theme
