#pragma once
// The blurred, tinted image of a box's shadow that the painter keeps per size.
#include <QColor>
#include <QImage>

#include <toolkit/style.hpp>

namespace toolkit::detail {

// A box w × h device pixels with its corners' radii, blurred by `blur` and tinted, in an image with
// the blur's margin (blur + 1) on every side: the whole image blurred.
QImage blurred_box(int w, int h, Radius rad, int blur, QColor colour);
// The same image, made from a small blurred box when the box is large.
QImage shadow_image(int w, int h, Radius rad, int blur, QColor colour);

}  // namespace toolkit::detail
