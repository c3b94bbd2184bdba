// Text on the accent reads in every palette: every text (and the icon beside it) that the
// accent buttons, the round accent button and the accent capsules draw reaches 4.5:1 against the
// accent, resting and hovered, in the dark, light and sepia palettes and their high-contrast
// twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "interface/kit/btn.hpp"
#include "interface/pieces.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"

namespace vorlan::theme {
namespace {

using toolkit::ButtonStatus;
using toolkit::Color;
using toolkit::Element;

Color hex(std::uint32_t rgb) {
  return Color::rgb8(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

std::string named(const Color& c) {
  char out[16];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", int(std::lround(c.r * 255)),
                int(std::lround(c.g * 255)), int(std::lround(c.b * 255)));
  return out;
}

// Every colour an element tree sets on its texts and icons.
void colours_in(const Element& e, std::vector<Color>& out) {
  if (const auto* t = std::get_if<toolkit::TextData>(&e.props)) {
    if (t->props.color) out.push_back(*t->props.color);
    for (const auto& span : t->spans)
      if (span.color) out.push_back(*span.color);
  }
  if (const auto* svg = std::get_if<toolkit::SvgData>(&e.props); svg && svg->props.style)
    if (const auto tint = svg->props.style(toolkit::Theme::dark()).color) out.push_back(*tint);
  for (const auto& child : e.children) colours_in(child, out);
}

// A colour as it shows over an opaque ground.
Color over(const Color& c, const Color& ground) {
  const auto mix = [&](float a, float b) { return a * c.a + b * (1 - c.a); };
  return {mix(c.r, ground.r), mix(c.g, ground.g), mix(c.b, ground.b), 1};
}

Color ground(const std::optional<toolkit::Background>& b) {
  return b ? std::get<Color>(*b) : Color{};
}

TEST(AccentContrast, TheRatioIsTheLuminanceRatio) {
  EXPECT_NEAR(contrast(hex(0xFFFFFF), hex(0x000000)), 21.0f, 0.01f);
  EXPECT_NEAR(contrast(hex(0x777777), hex(0x777777)), 1.0f, 1e-6f);
  // White on the three accents, as measured on screen.
  EXPECT_NEAR(contrast(hex(0xFFFFFF), hex(0xCC6B48)), 3.64f, 0.01f);
  EXPECT_NEAR(contrast(hex(0xC6613F), hex(0xFFFFFF)), 4.05f, 0.01f);
  EXPECT_NEAR(contrast(hex(0xFFFFFF), hex(0xB8613D)), 4.36f, 0.01f);
}

class AccentText : public ::testing::Test {
 protected:
  void TearDown() override {
    MODE = 0;
    CONTRAST = false;
  }
};

TEST_F(AccentText, EveryTextOnTheAccentReadsInEveryPalette) {
  const toolkit::Theme any = toolkit::Theme::dark();
  for (const std::uint8_t mode : {0, 1, 2})
    for (const bool high : {false, true}) {
      MODE = mode;
      CONTRAST = high;
      const Palette& c = p();
      SCOPED_TRACE("mode " + std::to_string(mode) + (high ? " high contrast" : ""));
      // What each accent piece draws on the accent: its style's text, and its own colours.
      std::vector<std::pair<std::string, std::vector<Color>>> pieces;
      for (const auto& [name, view] : std::initializer_list<std::pair<const char*, Element>>{
               {"primary button",
                kit::btn(false, kit::BtnKind::Primary, "Save version").with_key("⌘S").view()},
               {"mixed primary button",
                kit::btn(true, kit::BtnKind::Primary, "PDF برآمد").with_key("⌘E").view()},
               {"chosen capsule", view::capsule(false, "A1", true)}}) {
        std::vector<Color> drawn;
        colours_in(view, drawn);
        pieces.push_back({name, std::move(drawn)});
      }
      for (const ButtonStatus s : {ButtonStatus::Active, ButtonStatus::Hovered}) {
        const auto styled = primary(any, s);
        pieces.push_back({"primary style", {styled.text_color}});
        const auto round = round_accent(any, s);
        pieces.push_back({"round accent style", {round.text_color}});
        const Color under = ground(styled.background);
        ASSERT_EQ(under, s == ButtonStatus::Active ? c.accent : c.accent_hover);
        EXPECT_EQ(ground(round.background), under);
        for (const auto& [name, colours] : pieces) {
          ASSERT_FALSE(colours.empty()) << name;
          for (const Color& text : colours)
            EXPECT_GE(contrast(over(text, under), under), kTextContrast)
                << name << ": " << named(text) << " alpha " << text.a << " on " << named(under)
                << (s == ButtonStatus::Hovered ? " (hovered)" : "");
        }
        pieces.resize(pieces.size() - 2);
      }
      const auto capsule_style = capsule(true)(any);
      EXPECT_EQ(ground(capsule_style.background), c.accent);
      EXPECT_GE(contrast(*capsule_style.text_color, c.accent), kTextContrast);
    }
}

}  // namespace
}  // namespace vorlan::theme
