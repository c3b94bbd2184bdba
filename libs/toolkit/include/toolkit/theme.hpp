#pragma once
// A theme: a name, six base colours, and the shades derived from them for the
// default styles of widgets that are given no style function.
#include <string>

#include <toolkit/style.hpp>

namespace toolkit {

struct Palette {
  Color background{};
  Color text{};
  Color primary{};
  Color success{};
  Color warning{};
  Color danger{};
  friend bool operator==(const Palette&, const Palette&) = default;
};

// Derived once per theme; widgets' default styles read only these.
struct Extended {
  Color background_weak{};    // a step from the background towards the text
  Color background_strong{};  // two steps
  Color primary_strong{};     // the primary pressed or hovered
  Color primary_weak{};
  Color on_primary{};  // text readable on the primary
  bool is_dark = false;
  friend bool operator==(const Extended&, const Extended&) = default;
};

Extended extend(const Palette& palette);

struct Theme {
  std::string name{};
  Palette palette{};
  Extended extended{};
  friend bool operator==(const Theme&, const Theme&) = default;

  static Theme custom(std::string name, const Palette& palette) {
    return Theme{std::move(name), palette, extend(palette)};
  }
  static Theme light();
  static Theme dark();
};

}  // namespace toolkit
