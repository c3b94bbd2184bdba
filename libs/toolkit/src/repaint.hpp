#pragma once
// Frames drawn into a target that keeps its pixels: the draw calls of a frame are noted, the
// window rectangles where they differ from the last frame painted make the damage, and only the
// calls that reach the damage are drawn, clipped to it.
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <toolkit/painter.hpp>
#include <toolkit/theme.hpp>

namespace toolkit {

class UserInterface;
struct Theme;

namespace detail {

// One call made on a Painter, as a frame's recording keeps it.
struct DrawOp {
  enum class Kind : std::uint8_t { Draw, Picture };
  Kind kind = Kind::Draw;
  // What the call draws, where and under which clip; two calls with the same identity draw
  // the same pixels (a picture's version aside). Unset for calls that cannot be compared.
  std::optional<std::uint64_t> identity;
  QRect window;  // every pixel the call may touch, in window coordinates
  // What the identity's address points to, held weakly: a paragraph or picture freed since
  // cannot be told from another made at its address.
  std::weak_ptr<const void> alive;
  // A picture's version when drawn, and where it went, for the rows a new version rewrote.
  std::uint64_t version = 0;
  Rect rect;
  QTransform transform;
  std::optional<QRectF> clip;  // a picture's clip when drawn, in window coordinates
  // Window pixels that a box filled with an opaque colour paints whole, so that nothing drawn
  // there before it shows: a rounded box as its width less the corners' and its height less
  // theirs. Empty for every other call.
  std::array<QRect, 2> opaque;
};

struct DrawList {
  std::vector<DrawOp> ops;
  std::vector<QRectF> clips;       // the open clips, in window coordinates
  std::vector<QTransform> frames;  // the transforms before each open translation
  QTransform transform;            // logical to window coordinates
  // While painting: the identities of calls that would draw only where an opaque picture drawn
  // after them covers the region painted. They are noted, never drawn.
  const std::unordered_set<std::uint64_t>* hidden = nullptr;
  // And those that would draw partly so: where each must still draw, in window pixels. `narrow`
  // is the last call's, while it is drawn.
  const std::unordered_map<std::uint64_t, QRegion>* narrowed = nullptr;
  const QRegion* narrow = nullptr;
};

// A hash of what a call draws, a word at a time.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  void add(float v);
  void add(const void* p) { add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
  void add(Color c);
  void add(Rect r);
  void add(const std::optional<Background>& b);
  void add(const Border& b);
  void add(const Shadow& s);
  void add(const Path& p);
};

// While a list is set, the painters over these caches note their calls there. With a region
// they draw the calls that reach it; without one they draw nothing.
void start_recording(DrawCaches& caches, DrawList* list, const QRegion* region);

// Notes a call, given every logical pixel it may touch; true when it is to be drawn. A call
// without `content` is damage in every frame it is in.
bool note(DrawList& list, DrawOp op, Rect reach, std::optional<std::uint64_t> content,
          const QRegion* region);
// The window pixels a box filled with an opaque colour covers whole, under the list's transform
// and clip: `radius` is the greatest of its corners'.
std::array<QRect, 2> opaque_box(const DrawList& list, Rect box, float radius);
// Whether the pixels the call just noted draws, of `region`, all lie within `inside`.
bool drawn_within(const DrawList& list, const QRegion& region, const std::array<QRect, 2>& inside);
void note_clip(DrawList& list, Rect bounds);
void note_pop_clip(DrawList& list);
// While alive, the painter draws only where the call just noted still shows (when it is shown in
// part).
class NarrowedClip {
 public:
  NarrowedClip(QPainter& painter, const DrawList* list);
  ~NarrowedClip();
  NarrowedClip(const NarrowedClip&) = delete;
  NarrowedClip& operator=(const NarrowedClip&) = delete;

 private:
  QPainter* painter_ = nullptr;
};
void note_translation(DrawList& list, Vector offset);
void note_pop_translation(DrawList& list);
// A paragraph drawn by its owner: while the list holds it, it is compared by address.
void draw_owned_text(Painter& painter, DrawCaches& caches,
                     const std::shared_ptr<const Paragraph>& paragraph, Rect box, TextAlign align,
                     Color color);
DrawList* recording_of(DrawCaches& caches);

// What a path may touch, its control points included, grown by `margin` on each side.
Rect path_bounds(const Path& path, float margin);
// What a paragraph's ink may touch when drawn aligned in the box.
Rect text_bounds(const Paragraph& paragraph, Rect box, TextAlign align);

// Where the calls of each element drawn in a recorded frame reached, by the element's place in
// the order of drawing: painting the same frame again, an element whose calls reach none of the
// region painted need not be drawn at all.
struct Reach {
  std::vector<QRect> rects;          // every window pixel its calls may touch
  std::vector<std::uint32_t> sizes;  // the elements drawn in its subtree, itself included
  std::vector<QRect> open;           // the elements being drawn, innermost last
  std::size_t scanned = 0;           // the calls already given to an open element
};

// The calls a kept subtree's last recording made, and what they were made from: while all of it
// is the same, the subtree's calls and where each of its elements reached are taken again as
// they are instead of walking it.
struct KeptDrawing {
  std::uint64_t layouts = 0;  // ResponsiveState::layouts when recorded
  std::uint64_t theme = 0;    // DrawContext::theme_epoch
  Point origin;
  std::optional<Point> cursor;
  Color text_color;
  Rect visible;
  Size viewport;
  float pixel_ratio = 0;
  std::vector<DrawOp> ops;           // window coordinates, as noted
  QTransform transform;              // the list's transform then
  std::optional<QRectF> clip;        // and its innermost clip
  std::vector<QRect> rects;          // Reach::rects of the subtree's elements, in order
  std::vector<std::uint32_t> sizes;  // and Reach::sizes
};

// The region grown to every window pixel that shares a device pixel with it: at a fractional
// `ratio` (device pixels per window pixel) a device pixel straddles two window pixels, and
// painting only the window pixels of a change would leave the device pixel half of the frame
// before (the window's last row and column among them).
QRegion whole_device_pixels(const QRegion& region, float ratio);

// The window pixels where two recordings may differ; `whole` when they cannot be compared.
// `ratio` is device pixels per window pixel.
QRegion damage(const DrawList& before, const DrawList& after, QRect whole, float ratio = 1);

// What painting `region` of a recorded frame can leave out, under the opaque pictures of the
// frame (those drawn pixel for pixel, every pixel of them in the region opaque) and its boxes
// filled with an opaque colour:
struct Covered {
  QRegion pictures;  // the window pixels the pictures and boxes cover wholly, within the region
  // The calls that draw in the region only where a picture or box drawn after them covers it.
  std::unordered_set<std::uint64_t> hidden;
  // The calls a picture or box drawn after them covers in part: the window pixels of the region
  // they still show in. A scrim over the window under an opaque sheet is drawn in the sheet's
  // rounded corners alone.
  std::unordered_map<std::uint64_t, QRegion> narrowed;
};
Covered covered(const DrawList& list, const QRegion& region, float ratio);

}  // namespace detail

// Keeps the last frame painted and prepares the next one against it.
class Repainter {
 public:
  struct Frame {
    detail::DrawList list;
    Color background;
    float scale = 1;
    float ratio = 1;  // device pixels per window pixel
    QSize size;       // of the window, in window pixels
  };

  // Records what the interface draws now, at `scale` in a window of `size` window pixels
  // that has `ratio` device pixels to each. Returns the region that differs from the frame
  // last painted, in whole device pixels: all of the window when none was, after `invalidate`, or
  // when the background, scale, ratio or size changed.
  QRegion prepare(UserInterface& ui, const Theme& theme, float scale, float ratio, QSize size);
  // Paints what the interface draws now into `painter`, clipped to `region` (in window
  // coordinates, grown to whole device pixels), drawing only the calls that reach the region, and
  // keeps it as the frame painted. The target must hold the last frame painted outside the region.
  // Returns what differs from that frame outside the region, still to be painted.
  QRegion paint(QPainter& painter, UserInterface& ui, const Theme& theme, float scale, float ratio,
                QSize size, const QRegion& region, PictureRenderer* pictures);
  // The next frame is compared with nothing: it is damaged whole.
  void invalidate() {
    shown_.reset();
    prepared_.reset();
  }

 private:
  // The frame `prepare` recorded, while the interface has not changed since.
  struct Prepared {
    Frame frame;
    detail::Reach reach;
    QRegion damage;
    std::uint64_t changes = 0;
    Theme theme;
  };
  static Frame frame(const Theme& theme, float scale, float ratio, QSize size);
  QRegion damage_from_shown(const Frame& next) const;
  std::optional<Frame> shown_;
  std::optional<Prepared> prepared_;
  std::size_t elements_ = 0;  // drawn in the last frame recorded
  // What a recording paints into, nothing being drawn: kept with its paint engine.
  QImage nowhere_{1, 1, QImage::Format_ARGB32_Premultiplied};
};

}  // namespace toolkit
