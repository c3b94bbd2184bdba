#pragma once
// Lengths, alignment and the limits a parent hands its child during layout.
#include <cstdint>

#include <toolkit/geometry.hpp>

namespace toolkit {

// Shrink: as small as the content; fill: share the space left over with the
// other filling siblings in proportion to the portion; fixed: exactly px
// (clamped to the limits).
struct Length {
  enum class Kind : std::uint8_t { Shrink, Fill, Fixed };
  Kind kind = Kind::Shrink;
  float value = 0;  // the portion when filling, pixels when fixed
  friend bool operator==(const Length&, const Length&) = default;

  constexpr std::uint16_t fill_factor() const {
    return kind == Kind::Fill ? static_cast<std::uint16_t>(value) : 0;
  }
  constexpr bool is_fill() const { return kind == Kind::Fill; }
};

inline constexpr Length Shrink{};
constexpr Length FillPortion(std::uint16_t portion) {
  return {Length::Kind::Fill, float(portion)};
}
inline constexpr Length Fill = FillPortion(1);
constexpr Length Fixed(float px) {
  return {Length::Kind::Fixed, px};
}

enum class Align : std::uint8_t { Start, Center, End };

struct Limits {
  Size min;
  Size max{kInfinity, kInfinity};
  friend bool operator==(const Limits&, const Limits&) = default;

  static Limits fixed(Size s) { return {s, s}; }
  static Limits up_to(Size s) { return {{}, s}; }
  // Narrow the limits by the element's own length: a fixed length pins both ends.
  Limits width(Length w) const;
  Limits height(Length h) const;
  Limits max_width(float w) const;
  Limits max_height(float h) const;
  Limits min_width(float w) const;
  Limits min_height(float h) const;
  Limits shrink(const Padding& p) const;
  Limits loose() const { return {{}, max}; }
  // The size an element of these lengths takes given its content's size. A
  // fill length against an unbounded maximum takes the content's size.
  Size resolve(Length w, Length h, Size intrinsic) const;
};

}  // namespace toolkit
