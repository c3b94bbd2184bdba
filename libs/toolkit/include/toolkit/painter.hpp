#pragma once
// The drawing interface of widgets, over QPainter. Coordinates are logical
// pixels; the host has already applied the interface scale.
#include <memory>
#include <optional>

#include <toolkit/geometry.hpp>
#include <toolkit/path.hpp>
#include <toolkit/picture.hpp>
#include <toolkit/style.hpp>
#include <toolkit/svg.hpp>
#include <toolkit/text.hpp>

class QPainter;

namespace toolkit {

// Rendered shadows and icons, kept between frames by whoever owns the painter.
class DrawCaches {
 public:
  DrawCaches();
  ~DrawCaches();
  DrawCaches(const DrawCaches&) = delete;
  DrawCaches& operator=(const DrawCaches&) = delete;
  struct Impl;
  Impl& impl() { return *impl_; }
  std::size_t shadow_count() const;
  std::size_t icon_count() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// A host that shows pictures its own way (a GPU host keeps a texture per picture
// key and uploads only the rows changed since it last saw the picture). Returning
// false leaves the picture to the raster path, so every host shows every picture.
// A picture whose bytes do not match its size reaches draw too: it must be
// refused (true, nothing drawn), never read.
class PictureRenderer {
 public:
  virtual ~PictureRenderer() = default;
  // device_bounds: where the picture lands, in device pixels of the target;
  // device_clip: the part of the target it may touch (the painter's clip).
  virtual bool draw(const Picture& picture, Rect device_bounds, Rect device_clip) = 0;
  // Layers that may hold pictures went undrawn this frame, hidden under another that covers
  // them: whatever the renderer keeps of pictures stays for the frame that shows them again.
  virtual void keep_undrawn() {}
};

class Painter {
 public:
  // pixel_ratio: device pixels per logical pixel (display ratio times interface scale),
  // used to render cached images sharply.
  Painter(QPainter& painter, DrawCaches& caches, float pixel_ratio);

  // A box with optional background, a border with per-corner radii and a shadow.
  void fill_quad(Rect bounds, const std::optional<Background>& background, const Border& border,
                 const Shadow& shadow = {});
  void fill_rect(Rect bounds, Color color);
  void fill(const Path& path, Color color);
  void stroke(const Path& path, const Stroke& stroke);
  // Lines aligned inside the box; spans without a colour take default_color.
  void draw_text(const Paragraph& paragraph, Rect box, TextAlign align, Color default_color);
  void draw_picture(const Picture& picture, Rect bounds);
  void draw_svg(const SvgSource& svg, Rect bounds, std::optional<Color> tint);

  // Clips and translations nest; every push is paired with a pop.
  void push_clip(Rect bounds);
  void pop_clip();
  void push_translation(Vector offset);
  void pop_translation();

  void set_picture_renderer(PictureRenderer* renderer) { pictures_ = renderer; }
  void keep_undrawn_pictures() {
    if (pictures_) pictures_->keep_undrawn();
  }
  float pixel_ratio() const { return pixel_ratio_; }
  QPainter& qpainter() { return painter_; }

 private:
  QPainter& painter_;
  DrawCaches& caches_;
  float pixel_ratio_;
  PictureRenderer* pictures_ = nullptr;
};

}  // namespace toolkit
