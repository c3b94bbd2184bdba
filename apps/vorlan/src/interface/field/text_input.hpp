#pragma once
// What the single-line field and the multi-line text area share: their line
// height and padding settings and the character classes that cut text into
// script runs and keep control characters out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vorlan::text_input {

struct LineHeight {
  enum class Kind : std::uint8_t { Relative, Absolute } kind = Kind::Relative;
  float value = 1.3f;  // a factor of the size, or pixels
  float pixels(float size) const { return kind == Kind::Relative ? value * size : value; }
  friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

struct Padding {  // logical pixels
  float top = 5, right = 5, bottom = 5, left = 5;
  friend bool operator==(const Padding&, const Padding&) = default;
};

// The input method's composition under way, shown at the caret until it commits.
struct Preedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> selection;  // bytes in text
  std::optional<float> size;
  friend bool operator==(const Preedit&, const Preedit&) = default;
};

// U+0600–06FF, U+0750–077F, U+FB50–FDFF, U+FE70–FEFF.
bool is_arabic(char32_t c);
// A letter or a number (Alphabetic, or Nd, Nl, No): what decides a run's script.
bool is_alphanumeric(char32_t c);
// U+0000–001F and U+007F–009F.
bool is_control(char32_t c);

}  // namespace vorlan::text_input
