/*
 * Composes two affine transforms so that a point goes through a first, then b, whose offset is
 * added last.
 */
#include <vorlan_render/transform.hpp>

namespace vorlan_render {

Transform then(const Transform& a, const Transform& b) {
  return {a.xx * b.xx + a.yx * b.xy,        a.xx * b.yx + a.yx * b.yy,
          a.xy * b.xx + a.yy * b.xy,        a.xy * b.yx + a.yy * b.yy,
          a.x0 * b.xx + a.y0 * b.xy + b.x0, a.x0 * b.yx + a.y0 * b.yy + b.y0};
}

}  // namespace vorlan_render
