// Noting a frame's draw calls, the damage between two frames, and painting only the damage.
#include "repaint.hpp"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include <toolkit/ui.hpp>

namespace toolkit {
QColor to_qcolor(Color c);  // painter.cpp
}

namespace toolkit::detail {

void Hasher::add(float v) {
  add(std::uint64_t(std::bit_cast<std::uint32_t>(v)));
}
void Hasher::add(Color c) {
  add(c.r), add(c.g), add(c.b), add(c.a);
}
void Hasher::add(Rect r) {
  add(r.x), add(r.y), add(r.width), add(r.height);
}
void Hasher::add(const std::optional<Background>& b) {
  if (!b) return add(std::uint64_t{0});
  if (const auto* c = std::get_if<Color>(&*b)) return add(std::uint64_t{1}), add(*c);
  const auto& g = std::get<Gradient>(*b);
  add(std::uint64_t{2}), add(g.angle);
  for (const auto& s : g.stops) add(s.offset), add(s.color);
}
void Hasher::add(const Border& b) {
  add(b.color), add(b.width);
  add(b.radius.top_left), add(b.radius.top_right), add(b.radius.bottom_right);
  add(b.radius.bottom_left);
}
void Hasher::add(const Shadow& s) {
  add(s.color), add(s.offset.x), add(s.offset.y), add(s.blur);
}
void Hasher::add(const Path& path) {
  for (const auto& s : path.segments()) {
    add(std::uint64_t(s.verb));
    for (const auto& p : s.p) add(p.x), add(p.y);
  }
}

namespace {

QRect window_rect(const QRectF& r) {
  if (r.isEmpty()) return {};
  const int x0 = int(std::floor(r.left())), y0 = int(std::floor(r.top()));
  const int x1 = int(std::ceil(r.right())), y1 = int(std::ceil(r.bottom()));
  return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// The window rows of a picture's rectangle that the pixels' changes since `version` rewrote;
// all of it when the history does not reach back that far.
QRect changed_rows(const DrawOp& op, std::uint64_t version) {
  const auto held = std::static_pointer_cast<const Pixels>(op.alive.lock());
  const Pixels* px = held.get();
  if (!px || px->height == 0 || version < px->floor || version > px->version) return op.window;
  QRect rows;
  for (const RowRange& r : px->history) {
    if (r.version <= version) continue;
    const float row = op.rect.height / float(px->height);
    // Two rows more on each side: smooth scaling blends neighbouring rows.
    const float top = op.rect.y + row * float(r.start) - 2 * row;
    const float bottom = op.rect.y + row * float(r.end) + 2 * row;
    const QRectF band = op.transform.mapRect(QRectF(op.rect.x, top, op.rect.width, bottom - top))
                            .adjusted(-1, -1, 1, 1);
    rows = rows.united(window_rect(band).intersected(op.window));
  }
  return rows;
}

}  // namespace

bool note(DrawList& list, DrawOp op, Rect reach, std::optional<std::uint64_t> content,
          const QRegion* region) {
  QRectF r = list.transform.mapRect(QRectF(reach.x, reach.y, reach.width, reach.height));
  r.adjust(-1, -1, 1, 1);  // antialiased edges
  if (!list.clips.empty()) r = r.intersected(list.clips.back());
  op.window = window_rect(r);
  if (op.window.isEmpty()) return false;  // clipped away: it draws nothing
  if (content) {
    Hasher h;
    h.add(*content);
    const QTransform& t = list.transform;
    h.add(float(t.m11())), h.add(float(t.m22())), h.add(float(t.m12())), h.add(float(t.m21()));
    h.add(float(t.dx())), h.add(float(t.dy()));
    if (!list.clips.empty()) {
      const QRectF& c = list.clips.back();
      h.add(float(c.x())), h.add(float(c.y())), h.add(float(c.width())), h.add(float(c.height()));
    }
    op.identity = h.h;
  }
  if (op.kind == DrawOp::Kind::Picture) op.transform = list.transform;
  const bool drawn = region && region->intersects(op.window);
  list.ops.push_back(std::move(op));
  return drawn;
}

void note_clip(DrawList& list, Rect b) {
  QRectF r = list.transform.mapRect(QRectF(b.x, b.y, b.width, b.height));
  if (!list.clips.empty()) r = r.intersected(list.clips.back());
  list.clips.push_back(r);
}
void note_pop_clip(DrawList& list) {
  if (!list.clips.empty()) list.clips.pop_back();
}
void note_translation(DrawList& list, Vector v) {
  list.frames.push_back(list.transform);
  list.transform.translate(v.x, v.y);
}
void note_pop_translation(DrawList& list) {
  if (list.frames.empty()) return;
  list.transform = list.frames.back();
  list.frames.pop_back();
}

Rect path_bounds(const Path& path, float margin) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const auto& s : path.segments()) {
    const int n = s.verb == Path::Verb::Close   ? 0
                  : s.verb == Path::Verb::Quad  ? 2
                  : s.verb == Path::Verb::Cubic ? 3
                                                : 1;
    for (int i = 0; i < n; ++i) {
      x0 = std::min(x0, s.p[i].x), y0 = std::min(y0, s.p[i].y);
      x1 = std::max(x1, s.p[i].x), y1 = std::max(y1, s.p[i].y);
    }
  }
  if (x0 > x1) return {};
  return {x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
}

Rect text_bounds(const Paragraph& paragraph, Rect box, TextAlign align) {
  // Glyphs overhang their advances (italics, marks above and below, joined scripts): a line's
  // height on every side covers them.
  float x0 = box.x, y0 = box.y, x1 = box.right(), y1 = box.bottom();
  const auto& lines = paragraph.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    const float m = std::max(4.0f, l.height);
    const float x = box.x + paragraph.line_offset(i, box.width, align);
    x0 = std::min(x0, x - m), x1 = std::max(x1, x + l.width + m);
    y0 = std::min(y0, box.y + l.top - m), y1 = std::max(y1, box.y + l.top + l.height + m);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

QRegion damage(const DrawList& before, const DrawList& after, QRect whole) {
  std::vector<QRect> rects;
  auto add = [&](QRect r) {
    r = r.intersected(whole);
    if (!r.isEmpty()) rects.push_back(r);
  };
  // The earlier calls by identity, in order; each matched at most once.
  std::unordered_multimap<std::uint64_t, std::size_t> earlier;
  earlier.reserve(before.ops.size());
  for (std::size_t i = before.ops.size(); i-- > 0;)
    if (before.ops[i].identity) earlier.emplace(*before.ops[i].identity, i);
  std::vector<bool> matched(before.ops.size(), false);
  std::size_t last = 0;
  bool any = false;
  for (const DrawOp& op : after.ops) {
    if (!op.identity) {
      add(op.window);
      continue;
    }
    // The first unmatched earlier call with this identity.
    std::optional<std::size_t> found;
    auto [lo, hi] = earlier.equal_range(*op.identity);
    for (auto it = lo; it != hi; ++it)
      if (!matched[it->second] && (!found || it->second < *found)) found = it->second;
    const DrawOp* old = found ? &before.ops[*found] : nullptr;
    // An address freed since may hold something else now.
    const std::weak_ptr<const void> none;
    const bool addressed = op.alive.owner_before(none) || none.owner_before(op.alive);
    if (old && addressed && old->alive.expired()) old = nullptr;
    if (!old) {
      add(op.window);
      continue;
    }
    matched[*found] = true;
    // Calls kept but drawn in another order may cover each other the other way round.
    if (any && *found < last) return QRegion(whole);
    last = *found;
    any = true;
    if (op.kind == DrawOp::Kind::Picture && op.version != old->version)
      add(changed_rows(op, old->version));
  }
  for (std::size_t i = 0; i < before.ops.size(); ++i)
    if (!matched[i]) add(before.ops[i].window);
  if (rects.empty()) return {};
  // Many small rectangles cost more to clip to than the area they save.
  constexpr std::size_t kMostRects = 48;
  if (rects.size() > kMostRects) {
    QRect all;
    for (const QRect& r : rects) all = all.united(r);
    return QRegion(all);
  }
  QRegion region;
  for (const QRect& r : rects) region += r;
  return region;
}

}  // namespace toolkit::detail

namespace toolkit {

Repainter::Frame Repainter::frame(const Theme& theme, float scale, float ratio, QSize size) {
  Frame f;
  f.background = theme.palette.background;
  f.scale = scale;
  f.ratio = ratio;
  f.size = size;
  f.list.transform = QTransform::fromScale(scale, scale);
  return f;
}

QRegion Repainter::damage_from_shown(const Frame& next) const {
  const QRect whole(QPoint(0, 0), next.size);
  if (!shown_ || shown_->background != next.background || shown_->scale != next.scale ||
      shown_->ratio != next.ratio || shown_->size != next.size)
    return QRegion(whole);
  return detail::damage(shown_->list, next.list, whole);
}

QRegion Repainter::prepare(UserInterface& ui, const Theme& theme, float scale, float ratio,
                           QSize size) {
  Frame next = frame(theme, scale, ratio, size);
  QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter qp(&nowhere);
  Painter p(qp, ui.caches(), ratio * scale);
  detail::Reach reach;
  detail::start_recording(ui.caches(), &next.list, nullptr);
  ui.draw_reaching(p, theme, &reach, nullptr, nullptr);
  detail::start_recording(ui.caches(), nullptr, nullptr);
  QRegion damage = damage_from_shown(next);
  prepared_ = Prepared{std::move(next), std::move(reach), damage, ui.changes(), theme};
  return damage;
}

QRegion Repainter::paint(QPainter& painter, UserInterface& ui, const Theme& theme, float scale,
                         float ratio, QSize size, const QRegion& region,
                         PictureRenderer* pictures) {
  Frame next = frame(theme, scale, ratio, size);
  // The frame prepared is the one drawn now when nothing changed since: only the elements that
  // reach the region are drawn, and it is kept as the frame painted.
  std::optional<Prepared> prepared = std::exchange(prepared_, std::nullopt);
  const bool same = prepared && prepared->changes == ui.changes() && prepared->theme == theme &&
                    prepared->frame.background == next.background &&
                    prepared->frame.scale == next.scale && prepared->frame.ratio == next.ratio &&
                    prepared->frame.size == next.size;
  painter.save();
  painter.setClipRegion(region, Qt::IntersectClip);
  const QColor background = to_qcolor(theme.palette.background);
  for (const QRect& r : region) painter.fillRect(r, background);
  painter.scale(scale, scale);
  {
    Painter p(painter, ui.caches(), ratio * scale);
    p.set_picture_renderer(pictures);
    detail::start_recording(ui.caches(), &next.list, &region);
    if (same)
      ui.draw_reaching(p, theme, nullptr, &prepared->reach, &region);
    else
      ui.draw(p, theme);
    detail::start_recording(ui.caches(), nullptr, nullptr);
  }
  painter.restore();
  if (same) {
    next = std::move(prepared->frame);
    next.list.clips = {};
    next.list.frames = {};
    shown_ = std::move(next);
    return prepared->damage.subtracted(region);
  }
  const QRegion owed = damage_from_shown(next).subtracted(region);
  next.list.clips = {};
  next.list.frames = {};
  shown_ = std::move(next);
  return owed;
}

}  // namespace toolkit
