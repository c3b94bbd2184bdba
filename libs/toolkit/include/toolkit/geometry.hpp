/*
 * Supplies the value types that layout, events and drawing measure with. Positions and
 * displacements are kept apart: subtracting two points gives a vector, and only a vector can shift
 * a point or a rectangle. Nothing here checks its input, so a negative width or height is stored
 * as given.
 */
#pragma once
// Points, sizes, rectangles and paddings in logical pixels (32-bit floats).
#include <algorithm>
#include <limits>

namespace toolkit {

// Stands for "no limit" as a maximum, as in the default of Limits::max.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Vector {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vector&, const Vector&) = default;
};

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(Point p, Vector v) { return {p.x + v.x, p.y + v.y}; }
  friend Point operator-(Point p, Vector v) { return {p.x - v.x, p.y - v.y}; }
  friend Vector operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;

  Point position() const { return {x, y}; }
  Size size() const { return {width, height}; }
  Point center() const { return {x + width / 2, y + height / 2}; }
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  // Half-open on the far edges, so two touching rectangles never both hold a point.
  bool contains(Point p) const {
    // A rectangle of zero width or height therefore contains no point, not even its own corner.
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  Rect translated(Vector v) const { return {x + v.x, y + v.y, width, height}; }
  Rect intersection(const Rect& o) const {
    const float l = std::max(x, o.x), t = std::max(y, o.y);
    const float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Without the clamp, disjoint rectangles would give negative sizes: spans 0 to 10 and 20 to 30
    // give l = 20, r = 10, so the width becomes 0 at x = 20.
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  }
};

// Top, right, bottom, left, as in CSS.
struct Padding {
  float top = 0;
  float right = 0;
  float bottom = 0;
  float left = 0;
  constexpr Padding() = default;
  // Not explicit, so a bare number converts to equal padding on all sides.
  constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}
  // Vertical comes first: {5, 10} puts 5 above and below, 10 left and right.
  constexpr Padding(float vertical, float horizontal)
      : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
  constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
  friend bool operator==(const Padding&, const Padding&) = default;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

}  // namespace toolkit
