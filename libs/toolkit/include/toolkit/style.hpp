#pragma once
// Colours and the style records that widgets get from their style functions.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include <toolkit/geometry.hpp>

namespace toolkit {

// Straight (not premultiplied) RGBA, each channel 0..1.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  static const Color kTransparent;
  static const Color kBlack;
  static const Color kWhite;
};
inline constexpr Color Color::kTransparent{0, 0, 0, 0};
inline constexpr Color Color::kBlack{0, 0, 0, 1};
inline constexpr Color Color::kWhite{1, 1, 1, 1};

// Channel-wise a + (b - a) * t, alpha included.
Color mix(Color a, Color b, float t);
// Relative luminance below one half.
bool is_dark(Color c);
// The relative luminance of a colour's sRGB channels, 0 (black) to 1 (white); alpha ignored.
float luminance(Color c);
// The contrast ratio of two colours by their relative luminance, from 1 (the same) to 21 (black
// on white); alpha ignored.
float contrast(Color a, Color b);

struct GradientStop {
  float offset = 0;  // 0..1 along the gradient
  Color color{};
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// A two-stop linear gradient; the angle is in radians, 0 runs left to right and
// pi/2 bottom to top, through the centre of the filled rectangle.
struct Gradient {
  float angle = 0;
  std::array<GradientStop, 2> stops{};
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

using Background = std::variant<Color, Gradient>;

struct Radius {
  float top_left = 0;
  float top_right = 0;
  float bottom_right = 0;
  float bottom_left = 0;
  constexpr Radius() = default;
  constexpr Radius(float all)
      : top_left(all), top_right(all), bottom_right(all), bottom_left(all) {}
  constexpr Radius(float tl, float tr, float br, float bl)
      : top_left(tl), top_right(tr), bottom_right(br), bottom_left(bl) {}
  friend bool operator==(const Radius&, const Radius&) = default;
};

struct Border {
  Color color = Color::kTransparent;
  float width = 0;
  Radius radius{};
  friend bool operator==(const Border&, const Border&) = default;
};

struct Shadow {
  Color color = Color::kTransparent;
  Vector offset{};
  float blur = 0;  // blur radius in logical pixels
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct Theme;

// The look of a boxed area: containers, tooltips and the outer box of a scrollable.
struct ContainerStyle {
  std::optional<Color> text_color{};
  std::optional<Background> background{};
  Border border{};
  Shadow shadow{};
};
using ContainerStyleFn = std::function<ContainerStyle(const Theme&)>;

enum class ButtonStatus : std::uint8_t { Active, Hovered, Pressed, Disabled };

struct ButtonStyle {
  std::optional<Background> background{};  // none draws nothing
  Color text_color = Color::kBlack;
  Border border{};
  Shadow shadow{};
};
using ButtonStyleFn = std::function<ButtonStyle(const Theme&, ButtonStatus)>;

struct SwitchStatus {
  enum class Kind : std::uint8_t { Active, Hovered, Disabled } kind = Kind::Active;
  bool on = false;
  friend bool operator==(const SwitchStatus&, const SwitchStatus&) = default;
};

struct SwitchStyle {
  Background track = Color::kTransparent;
  float track_border_width = 0;
  Color track_border_color = Color::kTransparent;
  Background knob = Color::kWhite;
  float knob_border_width = 0;
  Color knob_border_color = Color::kTransparent;
  std::optional<Color> label_color{};
  std::optional<float> radius{};    // none: fully rounded
  float knob_padding_ratio = 0.1f;  // gap around the knob as a share of the height
};
using SwitchStyleFn = std::function<SwitchStyle(const Theme&, SwitchStatus)>;

enum class ScrollableStatus : std::uint8_t { Active, Hovered, Dragged };

struct Scroller {
  Background background = Color::kTransparent;
  Border border{};
};

struct Rail {
  std::optional<Background> background{};
  Border border{};
  Scroller scroller{};
};

struct ScrollableStyle {
  ContainerStyle container{};
  Rail vertical{};
  Rail horizontal{};
  std::optional<Background> gap{};
};
using ScrollableStyleFn = std::function<ScrollableStyle(const Theme&, ScrollableStatus)>;

struct SvgStyle {
  std::optional<Color> color{};  // tint; none keeps the drawing's own colours
};
using SvgStyleFn = std::function<SvgStyle(const Theme&)>;

// The look of a text input (a single-line field or a multi-line editor) by status.
struct TextInputStatus {
  enum class Kind : std::uint8_t { Active, Hovered, Focused, Disabled } kind = Kind::Active;
  bool hovered = false;  // with Focused: the pointer is over the input too
  friend bool operator==(const TextInputStatus&, const TextInputStatus&) = default;
};

struct TextInputStyle {
  Background background = Color::kTransparent;
  Border border{};
  Color icon = Color::kBlack;
  Color placeholder = Color::kBlack;
  Color value = Color::kBlack;
  Color selection = Color::kBlack;
};
using TextInputStyleFn = std::function<TextInputStyle(const Theme&, TextInputStatus)>;

// The styles used when a widget is given none.
ContainerStyle default_container(const Theme&);
ButtonStyle default_button(const Theme&, ButtonStatus);
SwitchStyle default_switch(const Theme&, SwitchStatus);
ScrollableStyle default_scrollable(const Theme&, ScrollableStatus);
ContainerStyle default_tooltip(const Theme&);
// The background with a weak border, the primary colour's border when hovered or
// focused, a faded look when disabled; the selection in the weak primary colour.
TextInputStyle default_text_input(const Theme&, TextInputStatus);

}  // namespace toolkit
