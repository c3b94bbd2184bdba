// QPainter drawing: boxes with borders and cached blurred shadows, paths,
// paragraphs, pictures and tinted icons.
#include <toolkit/painter.hpp>

#include <QGlyphRun>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "picture_detail.hpp"
#include "repaint.hpp"
#include "shadow.hpp"
#include "text_detail.hpp"

namespace toolkit {

QColor to_qcolor(Color c) {
  auto ch = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return QColor::fromRgbF(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

namespace {

QPainterPath rounded(QRectF r, Radius rad) {
  const qreal lim = std::min(r.width(), r.height()) / 2;
  auto c = [&](float v) { return std::clamp(qreal(v), qreal(0), lim); };
  const qreal tl = c(rad.top_left), tr = c(rad.top_right), br = c(rad.bottom_right),
              bl = c(rad.bottom_left);
  QPainterPath p;
  if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
    p.addRect(r);
    return p;
  }
  p.moveTo(r.left() + tl, r.top());
  p.lineTo(r.right() - tr, r.top());
  if (tr > 0) p.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
  p.lineTo(r.right(), r.bottom() - br);
  if (br > 0) p.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
  p.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) p.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
  p.lineTo(r.left(), r.top() + tl);
  if (tl > 0) p.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
  p.closeSubpath();
  return p;
}

// Draws a blurred shadow over the logical rectangle `at`, but for the part of `hidden` (logical;
// empty for none) that a fill drawn next covers. At the device's own scale it is blended pixel for
// pixel at the nearest device pixel, from its parts; at any other its whole image is scaled.
void draw_shadow(QPainter& painter, const detail::ShadowParts& parts, std::optional<QImage>& whole,
                 QRectF at, QRectF hidden) {
  const QTransform to_device = painter.deviceTransform();
  const QRectF device = to_device.mapRect(at);
  if (!to_device.isInvertible() || to_device.isRotating() ||
      std::abs(device.width() - parts.width) > 0.5 ||
      std::abs(device.height() - parts.height) > 0.5) {
    if (!whole) whole = detail::whole_shadow(parts);
    painter.drawImage(at, *whole);
    return;
  }
  const int x = int(std::lround(device.x())), y = int(std::lround(device.y()));
  const QRect image(0, 0, parts.width, parts.height);
  QRect inner;
  if (!hidden.isEmpty()) {
    const QRectF h = to_device.mapRect(hidden);
    const int x0 = int(std::ceil(h.left())) - x, y0 = int(std::ceil(h.top())) - y;
    const int x1 = int(std::floor(h.right())) - x, y1 = int(std::floor(h.bottom())) - y;
    inner = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).intersected(image);
  }
  painter.save();
  painter.setWorldTransform(to_device.inverted() * painter.worldTransform());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const int w = parts.width, h = parts.height;
  if (inner.isEmpty()) {
    detail::blend_shadow(painter, x, y, parts, image);
  } else {
    detail::blend_shadow(painter, x, y, parts, QRect(0, 0, w, inner.top()));
    detail::blend_shadow(painter, x, y, parts,
                         QRect(0, inner.bottom() + 1, w, h - inner.bottom() - 1));
    detail::blend_shadow(painter, x, y, parts, QRect(0, inner.top(), inner.left(), inner.height()));
    detail::blend_shadow(
        painter, x, y, parts,
        QRect(inner.right() + 1, inner.top(), w - inner.right() - 1, inner.height()));
  }
  painter.restore();
}

QBrush brush_of(const Background& bg, QRectF r) {
  if (auto* c = std::get_if<Color>(&bg)) return QBrush(to_qcolor(*c));
  const auto& g = std::get<Gradient>(bg);
  // The gradient line runs through the centre at the angle, long enough to
  // reach the corners, as CSS linear gradients do.
  const QPointF centre = r.center();
  const double dx = std::cos(g.angle), dy = -std::sin(g.angle);
  const double half = std::abs(r.width() / 2 * dx) + std::abs(r.height() / 2 * dy);
  QLinearGradient lg(centre - QPointF(dx, dy) * half, centre + QPointF(dx, dy) * half);
  for (const auto& s : g.stops) lg.setColorAt(std::clamp(s.offset, 0.0f, 1.0f), to_qcolor(s.color));
  return QBrush(lg);
}

// Three box blurs approximate a Gaussian; on the alpha channel only.
void blur_alpha(QImage& img, int radius) {
  if (radius < 1) return;
  const int w = img.width(), h = img.height();
  std::vector<int> a(std::size_t(w) * h), tmp(a.size());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) a[std::size_t(y) * w + x] = qAlpha(line[x]);
  }
  const int r = std::max(1, radius / 3);
  // Every value is an alpha, and so every window's sum at most 255 times its width: each mean is
  // read from a table rather than divided for.
  const int width = 2 * r + 1;
  std::vector<int> mean(std::size_t(255 * width + 1));
  for (std::size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = int(sum) / width;
  // One box blur of `n` values `stride` apart, from `src` into `dst`: the running sum of the
  // window around each value, the ends repeated.
  const auto run = [r, &mean](const int* src, int* dst, int n, std::size_t stride) {
    const auto at = [&](int i) { return src[std::size_t(i) * stride]; };
    int sum = 0;
    for (int i = -r; i <= r; ++i) sum += at(std::clamp(i, 0, n - 1));
    for (int i = 0; i < n; ++i) {
      dst[std::size_t(i) * stride] = mean[std::size_t(sum)];
      sum += at(std::min(i + r + 1, n - 1)) - at(std::max(i - r, 0));
    }
  };
  auto pass = [&](std::vector<int>& src, std::vector<int>& dst, bool horizontal) {
    if (horizontal) {
      for (int j = 0; j < h; ++j)
        run(src.data() + std::size_t(j) * w, dst.data() + std::size_t(j) * w, w, 1);
    } else {
      for (int j = 0; j < w; ++j) run(src.data() + j, dst.data() + j, h, std::size_t(w));
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(a, tmp, true);
    pass(tmp, a, false);
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int alpha = a[std::size_t(y) * w + x];
      line[x] = qRgba(alpha, alpha, alpha, alpha);  // premultiplied white; tinted when drawn
    }
  }
}

}  // namespace

namespace detail {

QImage blurred_box(int w, int h, Radius rad, int blur, QColor colour) {
  const int margin = blur + 1;
  QImage img(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rounded(QRectF(margin, margin, w, h), rad), Qt::white);
  }
  blur_alpha(img, blur);
  {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), colour);
  }
  return img;
}

int ShadowParts::from(int i, bool along_width) const {
  const bool long_side = along_width ? wide : tall;
  if (!long_side) return i;
  const int n = along_width ? width : height;
  const int small = along_width ? part.width() : part.height();
  return i < edge ? i : i >= n - edge ? i - (n - small) : edge;
}

ShadowParts shadow_parts(int w, int h, Radius rad, int blur, QColor colour) {
  const int margin = blur + 1;
  const int reach = 3 * std::max(1, blur / 3);  // how far the three box blurs spread a pixel
  const float corner =
      std::max({rad.top_left, rad.top_right, rad.bottom_right, rad.bottom_left, 0.0f});
  ShadowParts out;
  // Columns [0, edge) hold the corner, its antialiased rim and the blur's reach beyond it.
  out.edge = margin + int(std::ceil(corner)) + reach + 2;
  const int small = 2 * out.edge + 1;
  out.width = w + 2 * margin;
  out.height = h + 2 * margin;
  out.wide = out.width > 2 * small;
  out.tall = out.height > 2 * small;
  const int part_w = out.wide ? small : out.width, part_h = out.tall ? small : out.height;
  out.part = blurred_box(part_w - 2 * margin, part_h - 2 * margin, rad, blur, colour);
  return out;
}

QImage whole_shadow(const ShadowParts& parts) {
  if (!parts.wide && !parts.tall) return parts.part;
  QImage img(parts.width, parts.height, QImage::Format_ARGB32_Premultiplied);
  const int edge = parts.edge, small = parts.part.width(), w = parts.width;
  for (int y = 0; y < parts.height; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(parts.part.constScanLine(parts.from(y, false)));
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    if (!parts.wide) {
      std::copy(in, in + w, out);
      continue;
    }
    std::copy(in, in + edge, out);
    std::fill(out + edge, out + w - edge, in[edge]);
    std::copy(in + edge + 1, in + small, out + w - edge);
  }
  return img;
}

QImage shadow_image(int w, int h, Radius rad, int blur, QColor colour) {
  return whole_shadow(shadow_parts(w, h, rad, blur, colour));
}

void blend_shadow(QPainter& painter, int x, int y, const ShadowParts& parts, QRect source) {
  source &= QRect(0, 0, parts.width, parts.height);
  if (source.isEmpty()) return;
  // The runs of a side: the part's own pixels before and after a repeated middle.
  struct Run {
    int start, end;  // in the whole image
    bool repeated;
  };
  const auto runs = [&parts](bool along_width) {
    const int n = along_width ? parts.width : parts.height;
    std::vector<Run> out;
    if (!(along_width ? parts.wide : parts.tall)) {
      out.push_back({0, n, false});
    } else {
      out.push_back({0, parts.edge, false});
      out.push_back({parts.edge, n - parts.edge, true});
      out.push_back({n - parts.edge, n, false});
    }
    return out;
  };
  const auto columns = runs(true), rows = runs(false);
  const auto draw = [&](QRect wanted) {
    for (const Run& row : rows) {
      const int y0 = std::max(row.start, wanted.top()), y1 = std::min(row.end, wanted.bottom() + 1);
      if (y0 >= y1) continue;
      for (const Run& column : columns) {
        const int x0 = std::max(column.start, wanted.left());
        const int x1 = std::min(column.end, wanted.right() + 1);
        if (x0 >= x1) continue;
        const QRect from(parts.from(x0, true), parts.from(y0, false), column.repeated ? 1 : x1 - x0,
                         row.repeated ? 1 : y1 - y0);
        const QRect to(x + x0, y + y0, x1 - x0, y1 - y0);
        if (from.size() == to.size())
          painter.drawImage(to.topLeft(), parts.part, from);
        else
          painter.drawImage(QRectF(to), parts.part, QRectF(from));  // one pixel stretched
      }
    }
  };
  // A plain blend, a rectangle of the clip at a time, since Qt blends an image through a clip of
  // many rectangles by sampling it, spread over its thread pool.
  const QRegion clip = painter.hasClipping() ? painter.clipRegion() : QRegion();
  if (clip.rectCount() <= 1) return draw(source);
  const QRect target = source.translated(x, y);
  for (const QRect& piece : clip) {
    const QRect reached = piece.intersected(target);
    if (reached.isEmpty()) continue;
    painter.save();
    painter.setClipRect(reached);
    draw(reached.translated(-x, -y));
    painter.restore();
  }
}

}  // namespace detail

struct DrawCaches::Impl {
  // Size, corner radii and blur in device pixels, then the colour: a shadow is blurred and
  // tinted once, not on every frame.
  using ShadowKey = std::tuple<int, int, int, int, int, int, int, QRgb>;
  struct Shadow {
    detail::ShadowParts parts;
    std::optional<QImage> whole;  // made only for a painter not at the device's scale
  };
  std::map<ShadowKey, Shadow> shadows;
  std::size_t shadow_bytes = 0;  // held by `shadows`, kept under kShadowBytes
  using IconKey = std::tuple<std::uint64_t, int, int, QRgb, bool>;
  std::map<IconKey, QImage> icons;
  std::map<std::uint64_t, std::unique_ptr<QSvgRenderer>> renderers;
  std::unordered_map<std::uint64_t, std::uint64_t> refused;  // picture key -> version logged
  detail::DrawList* recording = nullptr;                     // set: the calls are noted there
  const QRegion* drawn = nullptr;  // with a recording, what is drawn; unset, nothing

  QSvgRenderer& renderer(const SvgSource& s) {
    auto& r = renderers[s.hash];
    if (!r)
      r = std::make_unique<QSvgRenderer>(
          QByteArray::fromStdString(s.data ? *s.data : std::string()));
    return *r;
  }
};

DrawCaches::DrawCaches() : impl_(std::make_unique<Impl>()) {}
DrawCaches::~DrawCaches() = default;
std::size_t DrawCaches::shadow_count() const {
  return impl_->shadows.size();
}
std::size_t DrawCaches::icon_count() const {
  return impl_->icons.size();
}

Painter::Painter(QPainter& painter, DrawCaches& caches, float pixel_ratio)
    : painter_(painter), caches_(caches), pixel_ratio_(pixel_ratio) {
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

void Painter::fill_quad(Rect b, const std::optional<Background>& background, const Border& border,
                        const Shadow& shadow) {
  // An opaque colour hides what lies under the box but for its rounded corners.
  const auto* fill = background ? std::get_if<Color>(&*background) : nullptr;
  const Color* opaque = fill && fill->a >= 1 ? fill : nullptr;
  const float radius = std::max({border.radius.top_left, border.radius.top_right,
                                 border.radius.bottom_right, border.radius.bottom_left, 0.0f});
  if (auto* list = caches_.impl().recording) {
    Rect reach = b;
    if (shadow.color.a > 0 && (background || border.width > 0)) {
      const float m = std::max(0.0f, shadow.blur) + 2;
      const float x0 = std::min(b.x, b.x + shadow.offset.x - m);
      const float y0 = std::min(b.y, b.y + shadow.offset.y - m);
      const float x1 = std::max(b.right(), b.right() + shadow.offset.x + m);
      const float y1 = std::max(b.bottom(), b.bottom() + shadow.offset.y + m);
      reach = {x0, y0, x1 - x0, y1 - y0};
    }
    detail::Hasher h;
    h.add(std::uint64_t{1}), h.add(b), h.add(background), h.add(border), h.add(shadow);
    detail::DrawOp op;
    std::array<QRect, 2> inside;
    if (opaque) {
      op.opaque = detail::opaque_box(*list, b, radius);
      const float w = std::max(0.0f, border.width);
      inside =
          detail::opaque_box(*list, {b.x + w, b.y + w, b.width - 2 * w, b.height - 2 * w}, radius);
    }
    if (!detail::note(*list, std::move(op), reach, h.h, caches_.impl().drawn)) return;
    // Painting only within its edge and its border (a list's rows on an opaque sheet), the box
    // shows its colour alone: neither its shadow nor its rounded outline need be drawn.
    if (detail::drawn_within(*list, *caches_.impl().drawn, inside)) {
      const detail::NarrowedClip narrowed(painter_, list);
      painter_.fillRect(QRectF(b.x, b.y, b.width, b.height), to_qcolor(*opaque));
      return;
    }
  }
  const detail::NarrowedClip narrowed(painter_, caches_.impl().recording);
  const QRectF r(b.x, b.y, b.width, b.height);
  if (shadow.color.a > 0 && (background || border.width > 0)) {
    // A rounded rectangle blurred once per size, radius, blur and ratio; drawn tinted.
    const float blur = std::max(0.0f, shadow.blur);
    const float ratio = pixel_ratio_;
    auto q = [&](float v) { return int(std::lround(v * ratio)); };
    auto& cache = caches_.impl().shadows;
    const DrawCaches::Impl::ShadowKey key{q(b.width),
                                          q(b.height),
                                          q(border.radius.top_left),
                                          q(border.radius.top_right),
                                          q(border.radius.bottom_right),
                                          q(border.radius.bottom_left),
                                          q(blur),
                                          to_qcolor(shadow.color).rgba()};
    auto it = cache.find(key);
    if (it == cache.end()) {
      // A shadow drawn at another scale than the device's keeps its whole image, page-sized for a
      // page: the cache is bounded by its bytes.
      constexpr std::size_t kShadowBytes = std::size_t(64) << 20;
      if (cache.size() > 512 || caches_.impl().shadow_bytes > kShadowBytes) {
        cache.clear();
        caches_.impl().shadow_bytes = 0;
      }
      const Radius rad{border.radius.top_left * ratio, border.radius.top_right * ratio,
                       border.radius.bottom_right * ratio, border.radius.bottom_left * ratio};
      DrawCaches::Impl::Shadow made{
          detail::shadow_parts(q(b.width), q(b.height), rad, q(blur), to_qcolor(shadow.color)),
          std::nullopt};
      caches_.impl().shadow_bytes += std::size_t(made.parts.part.sizeInBytes());
      it = cache.emplace(key, std::move(made)).first;
    }
    DrawCaches::Impl::Shadow& tinted = it->second;
    const float margin = float(q(blur) + 1) / ratio;
    const QRectF at(b.x + shadow.offset.x - margin, b.y + shadow.offset.y - margin,
                    float(tinted.parts.width) / ratio, float(tinted.parts.height) / ratio);
    // An opaque fill hides the shadow under the box, but for its rounded corners.
    QRectF hidden;
    if (opaque) hidden = r.adjusted(radius + 1, radius + 1, -radius - 1, -radius - 1);
    const bool had_whole = tinted.whole.has_value();
    draw_shadow(painter_, tinted.parts, tinted.whole, at, hidden);
    if (!had_whole && tinted.whole)
      caches_.impl().shadow_bytes += std::size_t(tinted.whole->sizeInBytes());
  }
  if (fill && radius <= 0) {
    // A plain rectangle of one colour is filled as one: Qt fills a path's rows in spans, a page
    // card's in parallel over its thread pool.
    painter_.fillRect(r, to_qcolor(*fill));
  } else if (background) {
    const QPainterPath path = rounded(r, border.radius);
    painter_.fillPath(path, brush_of(*background, r));
  }
  if (border.width > 0 && border.color.a > 0) {
    const qreal w = border.width;
    const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    Radius rad = border.radius;
    rad = {std::max(0.0f, rad.top_left - float(w) / 2),
           std::max(0.0f, rad.top_right - float(w) / 2),
           std::max(0.0f, rad.bottom_right - float(w) / 2),
           std::max(0.0f, rad.bottom_left - float(w) / 2)};
    painter_.strokePath(rounded(inner, rad), QPen(to_qcolor(border.color), w));
  }
}

void Painter::fill_rect(Rect b, Color c) {
  if (auto* list = caches_.impl().recording) {
    detail::Hasher h;
    h.add(std::uint64_t{2}), h.add(b), h.add(c);
    detail::DrawOp op;
    if (c.a >= 1) op.opaque = detail::opaque_box(*list, b, 0);
    if (!detail::note(*list, std::move(op), b, h.h, caches_.impl().drawn)) return;
  }
  const detail::NarrowedClip narrowed(painter_, caches_.impl().recording);
  painter_.fillRect(QRectF(b.x, b.y, b.width, b.height), to_qcolor(c));
}

namespace {
QPainterPath to_qpath(const Path& path) {
  QPainterPath q;
  for (const auto& s : path.segments()) {
    switch (s.verb) {
      case Path::Verb::Move:
        q.moveTo(s.p[0].x, s.p[0].y);
        break;
      case Path::Verb::Line:
        q.lineTo(s.p[0].x, s.p[0].y);
        break;
      case Path::Verb::Quad:
        q.quadTo(s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y);
        break;
      case Path::Verb::Cubic:
        q.cubicTo(s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
        break;
      case Path::Verb::Close:
        q.closeSubpath();
        break;
    }
  }
  return q;
}
}  // namespace

void Painter::fill(const Path& path, Color color) {
  if (auto* list = caches_.impl().recording) {
    detail::Hasher h;
    h.add(std::uint64_t{3}), h.add(path), h.add(color);
    if (!detail::note(*list, {}, detail::path_bounds(path, 1), h.h, caches_.impl().drawn)) return;
  }
  const detail::NarrowedClip narrowed(painter_, caches_.impl().recording);
  painter_.fillPath(to_qpath(path), to_qcolor(color));
}

void Painter::stroke(const Path& path, const Stroke& s) {
  if (auto* list = caches_.impl().recording) {
    detail::Hasher h;
    h.add(std::uint64_t{4}), h.add(path), h.add(s.color), h.add(s.width),
        h.add(std::uint64_t(s.cap));
    // Joins and caps reach past the line by a few of its widths at most.
    const Rect reach = detail::path_bounds(path, 2 * s.width + 1);
    if (!detail::note(*list, {}, reach, h.h, caches_.impl().drawn)) return;
  }
  const detail::NarrowedClip narrowed(painter_, caches_.impl().recording);
  QPen pen(to_qcolor(s.color), s.width);
  pen.setCapStyle(s.cap == LineCap::Round    ? Qt::RoundCap
                  : s.cap == LineCap::Square ? Qt::SquareCap
                                             : Qt::FlatCap);
  painter_.strokePath(to_qpath(path), pen);
}

void Painter::draw_text(const Paragraph& paragraph, Rect box, TextAlign align, Color color) {
  // A paragraph the painter does not hold may be freed and another made at its address: such
  // a call is never taken for the same as an earlier one.
  if (auto* list = caches_.impl().recording;
      list && !detail::note(*list, {}, detail::text_bounds(paragraph, box, align), std::nullopt,
                            caches_.impl().drawn))
    return;
  painter_.setPen(to_qcolor(color));
  const QTextLayout& layout = paragraph.impl().layout;
  const float k = paragraph.impl().scale;
  if (k != 1) {
    painter_.save();
    painter_.translate(box.x, box.y);
    painter_.scale(1 / k, 1 / k);
  }
  const auto& colors = paragraph.colors();
  const QColor pen = to_qcolor(color);
  for (std::size_t i = 0; i < paragraph.lines().size(); ++i) {
    const float dx = paragraph.line_offset(i, box.width, align);
    const QPointF at = k != 1 ? QPointF(dx * k, 0) : QPointF(box.x + dx, box.y);
    const QTextLine line = layout.lineAt(int(i));
    if (colors.empty()) {
      line.draw(&painter_, at);
      continue;
    }
    // The line's pieces each in its colour, the text between the runs in the pen's.
    const TextLine& bytes = paragraph.lines()[i];
    const auto piece = [&](std::size_t from, std::size_t to, const QColor& ink) {
      from = std::max(from, bytes.start), to = std::min(to, bytes.end);
      if (from >= to) return;
      const auto a = paragraph.map().to_utf16(from), b = paragraph.map().to_utf16(to);
      painter_.setPen(ink);
      for (const QGlyphRun& run : line.glyphRuns(int(a), int(b - a)))
        painter_.drawGlyphRun(at, run);
    };
    std::size_t done = bytes.start;
    for (const ColorRun& run : colors) {
      if (run.end <= bytes.start) continue;
      if (run.start >= bytes.end) break;
      piece(done, run.start, pen);
      piece(run.start, run.end, to_qcolor(run.color));
      done = std::max(done, run.end);
    }
    piece(done, bytes.end, pen);
  }
  if (k != 1) painter_.restore();
}

namespace detail {
bool refuse_picture(std::unordered_map<std::uint64_t, std::uint64_t>& warned,
                    const Picture& picture) {
  if (picture.is_valid()) return false;
  const std::uint64_t version = picture.pixels ? picture.pixels->version : 0;
  auto [it, added] = warned.try_emplace(picture.key, version);
  if (added || it->second != version) {
    it->second = version;
    if (warned.size() > 4096) warned.clear();
    if (picture.pixels)
      qWarning("toolkit: picture %llu refused: %zu bytes for %u x %u pixels",
               static_cast<unsigned long long>(picture.key), picture.pixels->rgba.size(),
               picture.pixels->width, picture.pixels->height);
    else
      qWarning("toolkit: picture %llu refused: no pixels",
               static_cast<unsigned long long>(picture.key));
  }
  return true;
}

PicturePlace place_picture(std::uint32_t width, std::uint32_t height, double x, double y, double w,
                           double h) {
  // A thousandth of a pixel of rounding noise does not count as touching a pixel.
  constexpr double kNoise = 1e-3;
  PicturePlace p;
  if (!(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(x + w) ||
      !std::isfinite(y + h) || std::abs(x) > 1e8 || std::abs(y) > 1e8 || w > 1e8 || h > 1e8)
    return p;
  p.x0 = int(std::floor(x + kNoise));
  p.y0 = int(std::floor(y + kNoise));
  p.x1 = std::max(p.x0 + 1, int(std::ceil(x + w - kNoise)));
  p.y1 = std::max(p.y0 + 1, int(std::ceil(y + h - kNoise)));
  // The bounds rounded up, as a picture made for them is sized; a hundredth of a pixel of
  // slack either way for the single-precision sums that sized it.
  const auto fits = [](std::uint32_t side, double length) {
    return double(side) > length - 0.01 && double(side) < length + 1.01;
  };
  p.one_to_one = fits(width, w) && fits(height, h);
  if (p.one_to_one) {
    // Never short of the picture itself: it is drawn whole, and at most one edge column and
    // one edge row repeat beyond it.
    p.x1 = std::max(p.x1, p.x0 + int(width));
    p.y1 = std::max(p.y1, p.y0 + int(height));
  }
  return p;
}

}  // namespace detail

void Painter::draw_picture(const Picture& picture, Rect b) {
  if (auto* list = caches_.impl().recording) {
    detail::DrawOp op;
    op.kind = detail::DrawOp::Kind::Picture;
    detail::Hasher h;
    h.add(std::uint64_t{5}), h.add(b), h.add(picture.key), h.add(picture.pixels.get());
    if (picture.pixels) {
      op.alive = picture.pixels;
      op.version = picture.pixels->version;
    }
    op.rect = b;
    if (!detail::note(*list, std::move(op), b, h.h, caches_.impl().drawn)) return;
  }
  const detail::NarrowedClip narrowed(painter_, caches_.impl().recording);
  if (pictures_ && picture.pixels) {
    auto rect = [](QRectF r) {
      return Rect{float(r.x()), float(r.y()), float(r.width()), float(r.height())};
    };
    const QRectF device = painter_.transform().mapRect(QRectF(b.x, b.y, b.width, b.height));
    const QRectF clip = painter_.hasClipping()
                            ? painter_.transform().mapRect(painter_.clipBoundingRect())
                            : QRectF(0, 0, painter_.device()->width(), painter_.device()->height());
    if (pictures_->draw(picture, rect(device), rect(clip))) return;
  }
  if (detail::refuse_picture(caches_.impl().refused, picture)) return;
  const Pixels& px = *picture.pixels;
  if (px.width == 0 || px.height == 0) return;
  // Wraps the shared rows without copying; they outlive this call.
  const QImage img(px.rgba.data(), int(px.width), int(px.height), int(px.width) * 4,
                   detail::qimage_format(px.format));
  // Drawn in device pixels: the world transform is undone, the clip stays as it was set.
  const QTransform to_device = painter_.deviceTransform();
  if (!to_device.isInvertible() || to_device.isRotating()) {
    painter_.drawImage(QRectF(b.x, b.y, b.width, b.height), img);
    return;
  }
  const QRectF device = to_device.mapRect(QRectF(b.x, b.y, b.width, b.height));
  const detail::PicturePlace at = detail::place_picture(px.width, px.height, device.x(), device.y(),
                                                        device.width(), device.height());
  if (at.is_empty()) return;
  painter_.save();
  painter_.setWorldTransform(to_device.inverted() * painter_.worldTransform());
  if (!at.one_to_one) {
    painter_.drawImage(QRect(at.x0, at.y0, at.x1 - at.x0, at.y1 - at.y0), img);
    painter_.restore();
    return;
  }
  // Pixel for pixel; the edge column and row the bounds reach past it copy the picture's edge.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const int w = int(px.width), h = int(px.height);
  const int right = at.x1 - at.x0 - w, below = at.y1 - at.y0 - h;
  painter_.drawImage(QPoint(at.x0, at.y0), img);
  if (right > 0) painter_.drawImage(QRect(at.x0 + w, at.y0, right, h), img, QRect(w - 1, 0, 1, h));
  if (below > 0) painter_.drawImage(QRect(at.x0, at.y0 + h, w, below), img, QRect(0, h - 1, w, 1));
  if (right > 0 && below > 0)
    painter_.drawImage(QRect(at.x0 + w, at.y0 + h, right, below), img, QRect(w - 1, h - 1, 1, 1));
  painter_.restore();
}

void Painter::draw_svg(const SvgSource& svg, Rect b, std::optional<Color> tint) {
  if (auto* list = caches_.impl().recording) {
    detail::Hasher h;
    h.add(std::uint64_t{6}), h.add(b), h.add(svg.hash), h.add(svg.data.get()),
        h.add(std::uint64_t(bool(tint)));
    if (tint) h.add(*tint);
    detail::DrawOp op;
    op.alive = svg.data;
    if (!detail::note(*list, std::move(op), b, h.h, caches_.impl().drawn)) return;
  }
  const detail::NarrowedClip narrowed(painter_, caches_.impl().recording);
  if (!svg.data || b.width <= 0 || b.height <= 0) return;
  auto& impl = caches_.impl();
  const int w = int(std::ceil(b.width * pixel_ratio_)), h = int(std::ceil(b.height * pixel_ratio_));
  const DrawCaches::Impl::IconKey key{svg.hash, w, h, tint ? to_qcolor(*tint).rgba() : 0,
                                      bool(tint)};
  auto it = impl.icons.find(key);
  if (it == impl.icons.end()) {
    if (impl.icons.size() > 1024) impl.icons.clear();
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      QSvgRenderer& r = impl.renderer(svg);
      // Keeps the drawing's aspect ratio, centred in the box.
      const QSizeF natural = r.defaultSize().isEmpty() ? QSizeF(w, h) : QSizeF(r.defaultSize());
      const qreal scale = std::min(w / natural.width(), h / natural.height());
      const QSizeF s = natural * scale;
      r.render(&p, QRectF((w - s.width()) / 2, (h - s.height()) / 2, s.width(), s.height()));
      if (tint) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), to_qcolor(*tint));
      }
    }
    it = impl.icons.emplace(key, std::move(img)).first;
  }
  painter_.drawImage(QRectF(b.x, b.y, b.width, b.height), it->second);
}

void Painter::push_clip(Rect b) {
  if (auto* list = caches_.impl().recording) {
    detail::note_clip(*list, b);
    if (!caches_.impl().drawn) return;
  }
  painter_.save();
  painter_.setClipRect(QRectF(b.x, b.y, b.width, b.height), Qt::IntersectClip);
}
void Painter::pop_clip() {
  if (auto* list = caches_.impl().recording) {
    detail::note_pop_clip(*list);
    if (!caches_.impl().drawn) return;
  }
  painter_.restore();
}
void Painter::push_translation(Vector v) {
  if (auto* list = caches_.impl().recording) {
    detail::note_translation(*list, v);
    if (!caches_.impl().drawn) return;
  }
  painter_.save();
  painter_.translate(v.x, v.y);
}
void Painter::pop_translation() {
  if (auto* list = caches_.impl().recording) {
    detail::note_pop_translation(*list);
    if (!caches_.impl().drawn) return;
  }
  painter_.restore();
}

namespace detail {

void start_recording(DrawCaches& caches, DrawList* list, const QRegion* region) {
  caches.impl().recording = list;
  caches.impl().drawn = region;
}

DrawList* recording_of(DrawCaches& caches) {
  return caches.impl().recording;
}

void draw_owned_text(Painter& painter, DrawCaches& caches,
                     const std::shared_ptr<const Paragraph>& paragraph, Rect box, TextAlign align,
                     Color color) {
  auto& impl = caches.impl();
  if (!impl.recording) return painter.draw_text(*paragraph, box, align, color);
  Hasher h;
  h.add(std::uint64_t{7}), h.add(paragraph.get()), h.add(box), h.add(std::uint64_t(align)),
      h.add(color);
  DrawOp op;
  op.alive = paragraph;
  if (!note(*impl.recording, std::move(op), text_bounds(*paragraph, box, align), h.h, impl.drawn))
    return;
  const NarrowedClip narrowed(painter.qpainter(), impl.recording);
  // Drawn without noting it again.
  DrawList* list = std::exchange(impl.recording, nullptr);
  painter.draw_text(*paragraph, box, align, color);
  impl.recording = list;
}

}  // namespace detail

}  // namespace toolkit
