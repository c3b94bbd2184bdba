#pragma once
// Pictures as OpenGL textures: one texture per picture key kept between
// frames, refreshed by uploading only the rows changed since the texture last
// received the picture, and dropped after a frame that did not draw its key.
// Every call but the constructor needs the renderer's GL context current.
#include <cstdint>
#include <memory>

#include <toolkit/painter.hpp>

class QPainter;

namespace toolkit {

// Counts since the renderer was made; tests and benchmarks read differences.
struct PictureStats {
  std::uint64_t rows_uploaded = 0;  // rows written into textures
  std::uint64_t whole_uploads = 0;  // textures filled from row 0 to the last
  std::uint64_t range_uploads = 0;  // history ranges written
  std::uint64_t refused = 0;        // pictures whose bytes do not match their size
  std::uint64_t drawn = 0;          // pictures drawn by the GPU
  std::size_t textures = 0;         // textures kept now
};

class GlPictureRenderer final : public PictureRenderer {
 public:
  GlPictureRenderer();
  ~GlPictureRenderer() override;
  GlPictureRenderer(const GlPictureRenderer&) = delete;
  GlPictureRenderer& operator=(const GlPictureRenderer&) = delete;

  // Starts a frame into the bound framebuffer of target_width x target_height
  // device pixels. device_ratio: device pixels per unit of the bounds given to
  // draw. painter: the QPainter drawing the same frame, if any, so that the
  // pictures are drawn between its own drawing in order.
  void begin_frame(QPainter* painter, int target_width, int target_height, float device_ratio);
  // False when the picture is left to the raster path: no usable GL pipeline,
  // a picture larger than the largest texture. A refused picture (bytes not
  // matching its size) is logged and draws nothing.
  bool draw(const Picture& picture, Rect device_bounds, Rect device_clip) override;
  // Keeps, when this frame ends, the textures of the keys the last frame no screen hid drew.
  void keep_undrawn() override;
  // Releases the textures of keys not drawn since begin_frame, unless keep_undrawn was called.
  void end_frame();
  // Releases every GL object; call before the context goes away.
  void release();

  PictureStats stats() const;
  // False once the shaders failed to build in this context.
  bool is_usable() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace toolkit
