#pragma once
// Shared by the raster and GPU picture paths.
#include <QImage>
#include <cstdint>
#include <unordered_map>

#include <toolkit/picture.hpp>

namespace toolkit::detail {

// The QImage format that reads a picture's bytes as they are.
inline QImage::Format qimage_format(PixelFormat format) {
  return format == PixelFormat::Argb32Premultiplied ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGBA8888;
}

// True when the picture cannot be read: no pixels, or bytes that do not match
// width x height x 4. Logs it, once per key and version in `warned`.
bool refuse_picture(std::unordered_map<std::uint64_t, std::uint64_t>& warned,
                    const Picture& picture);

// Where a picture of width x height pixels lands on the device pixel grid when its bounds are
// `x, y, w, h` device pixels: the half-open pixel rectangle [x0, x1) x [y0, y1), every pixel the
// bounds touch, so that none is left to what lies under the picture.
//
// A picture made at the size of its bounds (a page rastered at the screen's ratio is the bounds
// rounded up) is `one_to_one`: its pixel (0, 0) lands on (x0, y0) and every pixel on one of the
// device, unscaled; the column and the row the bounds touch beyond it, if any, repeat its edge.
// A picture of another size is scaled over the whole rectangle.
struct PicturePlace {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool one_to_one = false;
  bool is_empty() const { return x1 <= x0 || y1 <= y0; }
};
PicturePlace place_picture(std::uint32_t width, std::uint32_t height, double x, double y, double w,
                           double h);

}  // namespace toolkit::detail
