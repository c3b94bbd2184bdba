#pragma once
// Where the diagonal watermark of an exported page goes. Part of the typeset
// module (Typesetter::watermark makes its paragraph).
#include <vorlan_layout/shaped.hpp>

#include <optional>
#include <utility>

namespace vorlan_layout::typeset {

// A 2D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Transform {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Transform&, const Transform&) = default;
};

// Maps the watermark paragraph onto a page of `page_size` points (width,
// height): centred, its baseline along the diagonal from the lower left,
// scaled down (never up) to at most 78 % of the diagonal. None when the
// paragraph has no lines or no visible width.
std::optional<Transform> watermark_transform(std::pair<float, float> page_size,
                                             const Shaped& watermark);

}  // namespace vorlan_layout::typeset
