#pragma once
// The blurred, tinted image of a box's shadow that the painter keeps per size.
#include <QColor>
#include <QImage>
#include <QRect>

#include <toolkit/style.hpp>

namespace toolkit::detail {

// A box w × h device pixels with its corners' radii, blurred by `blur` and tinted, in an image with
// the blur's margin (blur + 1) on every side: the whole image blurred.
QImage blurred_box(int w, int h, Radius rad, int blur, QColor colour);

// The same image as its parts: along a straight side every row (or column) of the blurred image
// is the same, so a box long on a side keeps a small blurred box whose middle row (or column)
// stands for that whole side. `part` is the whole image when the box is long on no side.
struct ShadowParts {
  QImage part;
  int width = 0, height = 0;  // of the whole image
  int edge = 0;               // rows and columns [0, edge) and the last `edge` are the part's own
  bool wide = false, tall = false;  // columns (rows) [edge, width - edge) repeat the part's `edge`
  // Where a pixel of the whole image is in the part, along one side (`along_width`) or the other.
  int from(int i, bool along_width) const;
};
ShadowParts shadow_parts(int w, int h, Radius rad, int blur, QColor colour);
// The whole image the parts stand for, pixel for pixel the whole blur.
QImage whole_shadow(const ShadowParts& parts);
QImage shadow_image(int w, int h, Radius rad, int blur, QColor colour);

// Blends the rectangle `source` of the whole image `parts` stands for at device pixel (x, y),
// under the painter's clip, without making the whole image: the parts are drawn where they fall
// and a repeated row or column is stretched from its one pixel.
void blend_shadow(QPainter& painter, int x, int y, const ShadowParts& parts, QRect source);

}  // namespace toolkit::detail
