/*
 * Checks the palettes against literal colour tables, then the style functions against the current
 * palette. The state they share is the process-wide MODE and CONTRAST: p() and theme() choose by
 * them, so a test sets them before it asks for a palette. The fixture puts both back afterwards,
 * and a test that sets neither therefore runs on the dark palette without contrast. Expected
 * colours go through of(), which turns a table entry into a toolkit colour, while style results
 * are mostly compared with fields of p().
 */
#include "interface/theme/theme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "interface/theme/theme_styles.hpp"

namespace toolkit {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Color. It makes a failed comparison print channels on the 0 to 255 scale, with alpha left
// between 0 and 1.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << c.r * 255 << ", " << c.g * 255 << ", " << c.b * 255 << ", " << c.a << ")";
}
}  // namespace toolkit

namespace vorlan::theme {
namespace {

// Restores the process-wide values after each test.
class Theme : public ::testing::Test {
 protected:
  // Runs after a failed test too, so one failure does not carry its mode into the next test.
  void TearDown() override {
    MODE = 0;
    CONTRAST = false;
  }
};

// A colour as 0xRRGGBB, opaque unless an alpha is given.
struct Hex {
  std::uint32_t rgb;
  float alpha = 1;
};

// Each cast keeps the low byte of the shifted value: 0xC6613F gives C6, 61 and 3F.
Color of(Hex h) {
  return Color::rgb8(std::uint8_t(h.rgb >> 16), std::uint8_t(h.rgb >> 8), std::uint8_t(h.rgb),
                     h.alpha);
}

// Slots 0..28: dark, light, sepia.
const Hex kTable[29][3] = {
    {{0x262624}, {0xF5F4EF}, {0xE9DFCB}},
    {{0x1F1E1D}, {0xEFEEE7}, {0xE1D5BD}},
    {{0x30302E}, {0xFFFFFF}, {0xFBF7EE}},
    {{0x363532}, {0xE7E5DD}, {0xD9CCB1}},
    {{0x3E3D39}, {0xE4E1D8}, {0xCFC0A2}},
    {{0x3E3D39}, {0xFFFFFF}, {0xFBF7EE}},
    {{0x393834}, {0xE6E3DA}, {0xD8CAAD}},
    {{0x48463F}, {0xD6D2C6}, {0xC4B18D}},
    {{0xF2F0E8}, {0x141413}, {0x33281C}},
    {{0xC2C0B6}, {0x3D3D3A}, {0x5A4A35}},
    {{0x9C9A92}, {0x6F6E68}, {0x6B5A43}},
    {{0xCC6B48}, {0xC6613F}, {0xB8613D}},
    {{0xD87C58}, {0xD06E4C}, {0xC46F4A}},
    {{0xB85A39}, {0xAF5232}, {0xA3542F}},
    {{0xFFFFFF}, {0xFFFFFF}, {0xFFFFFF}},
    {{0xD97757, 0.16f}, {0xC6613F, 0.12f}, {0xB8613D, 0.15f}},
    {{0xD97757, 0.32f}, {0xC6613F, 0.24f}, {0xB8613D, 0.28f}},
    {{0xD97757, 0.6f}, {0xC6613F, 0.55f}, {0xB8613D, 0.6f}},
    {{0xFFFFFF, 0.06f}, {0xE9E6DE}, {0xDDD0B5}},
    {{0xE5906F}, {0xA74E2D}, {0x9A4E2E}},
    {{0x7DB38C}, {0x3F7F55}, {0x3F7A4E}},
    {{0xE5766A}, {0xB8463A}, {0xA8423A}},
    {{0x000000, 0.38f}, {0x141413, 0.1f}, {0x3A2A12, 0.14f}},
    {{0x121110, 0.5f}, {0x141413, 0.16f}, {0x33281C, 0.18f}},
    {{0xE07A8F}, {0xBF4A63}, {0xB0425A}},
    {{0xE59A52}, {0xC9702A}, {0xBF6A26}},
    {{0x7DB38C}, {0x3F7F55}, {0x3F7A4E}},
    {{0x6FA8C9}, {0x2F7398}, {0x2C6F92}},
    {{0xA98BD6}, {0x7558B3}, {0x6E5596}},
};

// Indexed by mode like the columns of kTable: dark, light, sepia.
const PageShadow kShadows[3] = {{of({0x000000, 0.35f}), 0, 6, 24},
                                {of({0x141413, 0.14f}), 0, 3, 20},
                                {of({0x3A2A12, 0.14f}), 0, 2, 16}};

TEST_F(Theme, EverySlotOfEveryPaletteMatchesItsTable) {
  for (int mode = 0; mode < 3; ++mode) {
    for (bool contrast : {false, true}) {
      MODE = std::uint8_t(mode);  // 0 dark, 1 light, 2 sepia
      CONTRAST = contrast;
      const Palette& palette = p();
      // kTable has 29 rows, so a new slot needs a new row here or the lookup reads past the end.
      for (int i = 0; i < kColourSlots; ++i) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << mode << " contrast " << contrast << " slot " << i);
        // The twin moves border, secondary and tertiary text one step towards the text.
        const int from = !contrast ? i : i == 6 ? 7 : i == 9 ? 8 : i == 10 ? 9 : i;
        // With contrast, slot 10 in dark is expected to hold row 9, C2C0B6, in place of its own
        // 9C9A92. Row 8 is already the strongest text and stays.
        EXPECT_EQ(slot(palette, i), of(kTable[from][mode]));
      }
      // The page shadow is the same with and without contrast.
      EXPECT_EQ(palette.page_shadow, kShadows[mode]);
    }
  }
}

TEST_F(Theme, ModesOutsideLightAndSepiaAreDark) {
  for (std::uint8_t mode : {0, 3, 255}) {
    MODE = mode;
    // Compares addresses, not colours: p() must return the very palette object that dark_palette()
    // does.
    EXPECT_EQ(&p(), &dark_palette());
    EXPECT_EQ(theme().name, "Zintar");
  }
  MODE = 1;
  CONTRAST = true;
  EXPECT_EQ(&p(), &light_palette(true));
  EXPECT_EQ(theme().name, "Zintar Light");  // contrast does not rename
  MODE = 2;
  EXPECT_EQ(theme().name, "Zintar Sepia");
}

TEST_F(Theme, AppearanceChoosesTheMode) {
  // Appearance numbers are not MODE numbers: 1 is light in both, but appearance 2 is dark, mode 0,
  // and appearance 3 is sepia, mode 2. The second argument matters for appearance 0; the other
  // cases pass the opposite answer to show that it is ignored.
  EXPECT_EQ(mode_for(0, false), 0);  // system without an answer, or dark
  EXPECT_EQ(mode_for(0, true), 1);
  EXPECT_EQ(mode_for(1, false), 1);
  EXPECT_EQ(mode_for(2, true), 0);
  EXPECT_EQ(mode_for(3, true), 2);  // sepia only when chosen
}

TEST_F(Theme, ToolkitThemeUsesTheAccentForPrimaryAndWarning) {
  MODE = 2;
  const toolkit::Theme t = theme();
  EXPECT_EQ(t.palette.primary, sepia_palette().accent);
  EXPECT_EQ(t.palette.warning, t.palette.primary);
  EXPECT_EQ(t.palette.background, sepia_palette().background);
  // The extended colours must be derived from this same palette, or widgets that use them would
  // not follow the mode.
  EXPECT_EQ(t.extended, toolkit::extend(t.palette));
}

TEST_F(Theme, FillsAndTags) {
  MODE = 1;
  EXPECT_EQ(color(Fill::Muted), of({0x6F6E68, 0.7f}));
  EXPECT_EQ(color(Fill::Soft), of({0x3D3D3A, 0.9f}));
  CONTRAST = true;
  // Contrast moves tertiary text to the secondary colour, and Muted follows it while keeping its
  // 0.7 alpha.
  EXPECT_EQ(color(Fill::Muted), of({0x3D3D3A, 0.7f}));
  EXPECT_EQ(color(Fill::Danger), of({0xB8463A}));
  EXPECT_EQ(&tag_colour(p(), 4), &p().tag_violet);
  EXPECT_EQ(&tag_colour(p(), 0), &slot(p(), 24));
}

// --- Style functions --------------------------------------------------------------------------

using S = ButtonStatus;
// Fills the theme parameter of the style functions; the expected colours come from p(), even in
// tests of another mode.
const toolkit::Theme kAny = toolkit::Theme::dark();

// Unwraps a plain colour. An ASSERT cannot be used in a function that returns a value, so a
// missing background is recorded as a failure and a default colour returned. A gradient makes
// std::get throw.
Color bg(const std::optional<toolkit::Background>& b) {
  EXPECT_TRUE(b.has_value());
  return b ? std::get<Color>(*b) : Color{};
}

TEST_F(Theme, ButtonStylesByStatus) {
  const Palette& c = p();
  EXPECT_EQ(bg(primary(kAny, S::Disabled).background), c.hover);
  // On the quiet fill the disabled label takes the quiet text colour: the one on the accent is
  // all but that fill's own in the light theme.
  EXPECT_EQ(primary(kAny, S::Disabled).text_color, c.text_tertiary);
  EXPECT_EQ(bg(round_accent(kAny, S::Disabled).background), c.accent);
  EXPECT_EQ(round_accent(kAny, S::Active).border.radius, toolkit::Radius(999));
  // No background at all, unlike the unselected filter chip below, which has one that is fully
  // transparent.
  EXPECT_FALSE(segment(false)(kAny, S::Pressed).background);
  EXPECT_EQ(bg(segment(false)(kAny, S::Hovered).background), c.hover);
  EXPECT_EQ(segment(true)(kAny, S::Active).shadow.color.a, c.shadow.a * 0.6f);
  EXPECT_EQ(ghost(kAny, S::Active).text_color, c.text_secondary);
  EXPECT_EQ(ghost(kAny, S::Pressed).text_color, c.text);
  EXPECT_EQ(ghost(kAny, S::Disabled).text_color, c.text_tertiary);
  EXPECT_FALSE(secondary(kAny, S::Active).background);
  EXPECT_EQ(secondary(kAny, S::Disabled).text_color, c.text_tertiary);
  EXPECT_EQ(bg(icon_danger(kAny, S::Hovered).background), c.danger.with_alpha(0.12f));
  EXPECT_EQ(icon_danger(kAny, S::Pressed).text_color, c.danger);
  EXPECT_EQ(bg(filter_chip(false)(kAny, S::Active).background), Color::kTransparent);
  EXPECT_EQ(filter_chip(true)(kAny, S::Hovered).border.color, c.accent);
  EXPECT_EQ(bg(format_toggle(true)(kAny, S::Pressed).background), c.accent.with_alpha(0.32f));
  EXPECT_EQ(template_card(true)(kAny, S::Active).border.width, 1.5f);
  EXPECT_EQ(bg(row_item(false)(kAny, S::Hovered).background), c.hover.with_alpha(0.4f));
  EXPECT_EQ(bg(choice(false)(kAny, S::Active).background), c.background);
  EXPECT_EQ(choice(true)(kAny, S::Active).text_color, c.accent_text);
}

TEST_F(Theme, InputStyles) {
  const Palette& c = p();
  EXPECT_EQ(form_input(kAny, InputStatus::Focused).border.color, c.accent_focus);
  EXPECT_EQ(form_input(kAny, InputStatus::Hovered).border.color, c.border_strong);
  EXPECT_EQ(form_editor(kAny, InputStatus::Disabled).border.color, c.border);
  EXPECT_EQ(search_input(kAny, InputStatus::Active).value, c.text);
  EXPECT_EQ(search_input(kAny, InputStatus::Disabled).value, c.text_tertiary);
  EXPECT_EQ(search_input(kAny, InputStatus::Focused).border.width, 0);
}

TEST_F(Theme, ContainerStyles) {
  const Palette& c = p();
  // Dark's shadow alpha is 0.38, so the sheet's comes to 0.494; the float comparison allows for
  // rounding in the product.
  EXPECT_FLOAT_EQ(sheet(kAny).shadow.color.a, 0.38f * 1.3f);
  EXPECT_EQ(raised(kAny).shadow.color, c.shadow);
  EXPECT_EQ(bg(cast_cell(1.0f)(kAny).background), c.accent.with_alpha(1.0f));
  // Together with the full share above this fits 0.25 + 0.75 × share: a half gives 0.25 + 0.375 =
  // 0.625, so a small share stays visible.
  EXPECT_FLOAT_EQ(bg(cast_cell(0.5f)(kAny).background).a, 0.625f);
  // NaN compares false with every number, so a guard written as share <= 0 would let it through.
  // It must give the same empty outline as zero and negative shares.
  for (float share : {0.0f, -1.0f, std::nanf("")}) {
    const ContainerStyle empty = cast_cell(share)(kAny);
    EXPECT_FALSE(empty.background);
    EXPECT_EQ(empty.border.color, c.border_strong);
  }
  EXPECT_EQ(bg(track_cell(0)(kAny).background), c.accent.with_alpha(0.55f));
  // An index with no fill of its own gets the one of index 0.
  EXPECT_EQ(bg(track_cell(7)(kAny).background), c.accent.with_alpha(0.55f));
  EXPECT_EQ(bg(track_cell(2)(kAny).background), c.border_strong);
  EXPECT_EQ(chart_bar(c.accent, 4, false)(kAny).border.radius, toolkit::Radius(4, 4, 0, 0));
  EXPECT_EQ(bg(card(true, true, true)(kAny).background), c.pressed);
  EXPECT_EQ(card(false, true, false)(kAny).border.color, c.border_strong);
  EXPECT_EQ(bg(row_box(false, false, true)(kAny).background), c.hover.with_alpha(0.4f));
  // The radius is half the groove's height, which makes its ends round.
  EXPECT_EQ(groove(6)(kAny).border.radius, toolkit::Radius(3));
}

TEST_F(Theme, RowFillMovesFortyPercentTowardsHover) {
  const Color fill = row_fill(false, true, false);
  // Row 1 of the dark table, 1F1E1D, moved towards row 3, 363532: red is 31 + 0.4 × (54 − 31) =
  // 40.2. The result is opaque, unlike the 0.4 alpha of row_box.
  EXPECT_NEAR(fill.r * 255, 40.2f, 0.01f);
  EXPECT_NEAR(fill.g * 255, 39.2f, 0.01f);
  EXPECT_NEAR(fill.b * 255, 37.4f, 0.01f);
  EXPECT_EQ(fill.a, 1);
  const auto fade =
      std::get<toolkit::Gradient>(*row_fade(false, true, false, true)(kAny).background);
  // The fourth argument turns the gradient round; the sheet test passes its right-to-left flag
  // there. The fade goes from nothing to the exact row fill, so its far end merges with the row.
  EXPECT_LT(fade.angle, 0);
  EXPECT_EQ(fade.stops[0].color.a, 0);
  EXPECT_EQ(fade.stops[1].color, fill);
}

TEST_F(Theme, DisabledSwitchDrawsOff) {
  using K = toolkit::SwitchStatus::Kind;
  const Palette& c = p();
  // The switch is on, yet when disabled its track does not take the accent.
  EXPECT_EQ(std::get<Color>(switch_(kAny, {K::Disabled, true}).track), c.pressed);
  EXPECT_EQ(std::get<Color>(switch_(kAny, {K::Hovered, true}).track), c.accent);
  EXPECT_EQ(switch_(kAny, {K::Active, false}).track_border_color, c.border_strong);
  EXPECT_EQ(switch_(kAny, {K::Active, true}).knob_padding_ratio, 0.18f);
}

TEST_F(Theme, ScrollbarThumbBrightensOnHover) {
  const Palette& c = p();
  using St = toolkit::ScrollableStatus;
  EXPECT_EQ(std::get<Color>(scrollbar(kAny, St::Active).vertical.scroller.background),
            c.border_strong.with_alpha(0.6f));
  // While dragged the thumb has the full colour, against 0.6 alpha at rest.
  EXPECT_EQ(std::get<Color>(scrollbar(kAny, St::Dragged).horizontal.scroller.background),
            c.border_strong);
}

}  // namespace
}  // namespace vorlan::theme
