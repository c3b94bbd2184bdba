#pragma once
// A 2 × 3 affine transform in Cairo's order: x' = xx x + xy y + x0,
// y' = yx x + yy y + y0.
namespace vorlan_render {

struct Transform {
  double xx = 1;
  double yx = 0;
  double xy = 0;
  double yy = 1;
  double x0 = 0;
  double y0 = 0;
  friend bool operator==(const Transform&, const Transform&) = default;
};

// `first` applied before `second`.
Transform then(const Transform& first, const Transform& second);

}  // namespace vorlan_render
