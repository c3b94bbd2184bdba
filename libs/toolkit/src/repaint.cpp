// Noting a frame's draw calls, the damage between two frames, and painting only the damage.
#include "repaint.hpp"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_map>

#include <toolkit/ui.hpp>

#include "picture_detail.hpp"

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

// Where a picture's call puts it on the device pixel grid (`ratio` device pixels a window pixel),
// when it is drawn there pixel for pixel; none when it is scaled.
std::optional<PicturePlace> exact_place(const DrawOp& op, const Pixels& px, float ratio) {
  if (!(ratio > 0) || op.transform.isRotating() || px.width == 0 || px.height == 0)
    return std::nullopt;
  const QRectF w =
      op.transform.mapRect(QRectF(op.rect.x, op.rect.y, op.rect.width, op.rect.height));
  const PicturePlace at = place_picture(px.width, px.height, w.x() * ratio, w.y() * ratio,
                                        w.width() * ratio, w.height() * ratio);
  if (at.is_empty() || !at.one_to_one) return std::nullopt;
  return at;
}

// The window pixels that touch the device pixels [x0, x1) x [y0, y1), and those that touch no
// other.
QRect window_outer(int x0, int y0, int x1, int y1, float ratio) {
  const int a = int(std::floor(x0 / ratio)), b = int(std::floor(y0 / ratio));
  const int c = int(std::ceil(x1 / ratio)), d = int(std::ceil(y1 / ratio));
  return QRect(QPoint(a, b), QPoint(c - 1, d - 1));
}
QRect window_inner(int x0, int y0, int x1, int y1, float ratio) {
  const int a = int(std::ceil(x0 / ratio)), b = int(std::ceil(y0 / ratio));
  const int c = int(std::floor(x1 / ratio)), d = int(std::floor(y1 / ratio));
  if (c <= a || d <= b) return {};
  return QRect(QPoint(a, b), QPoint(c - 1, d - 1));
}

// The window rows of a picture's rectangle that the pixels' changes since `version` rewrote;
// all of it when the history does not reach back that far.
QRect changed_rows(const DrawOp& op, std::uint64_t version, float ratio) {
  const auto held = std::static_pointer_cast<const Pixels>(op.alive.lock());
  const Pixels* px = held.get();
  if (!px || px->height == 0 || version < px->floor || version > px->version) return op.window;
  // Drawn pixel for pixel, a row of the picture is a row of the device, and the last repeats
  // into the row the bounds reach past it, if any.
  const auto exact = exact_place(op, *px, ratio);
  QRect rows;
  for (const RowRange& r : px->history) {
    if (r.version <= version) continue;
    if (exact) {
      const int top = exact->y0 + int(std::min(r.start, px->height));
      const int bottom = r.end >= px->height ? exact->y1 : exact->y0 + int(r.end);
      if (bottom > top) rows = rows.united(window_outer(exact->x0, top, exact->x1, bottom, ratio));
      continue;
    }
    const float row = op.rect.height / float(px->height);
    // Two rows more on each side: smooth scaling blends neighbouring rows.
    const float top = op.rect.y + row * float(r.start) - 2 * row;
    const float bottom = op.rect.y + row * float(r.end) + 2 * row;
    const QRectF band = op.transform.mapRect(QRectF(op.rect.x, top, op.rect.width, bottom - top))
                            .adjusted(-1, -1, 1, 1);
    rows = rows.united(window_rect(band));
  }
  return rows.intersected(op.window);
}

// Whether each of the `n` pixels at `p` has every bit of `alpha` set: sixteen pixels a step, in
// vector words, as a page's band is as many pixels as the frame paints.
bool all_opaque(const std::uint8_t* p, std::size_t n, std::uint32_t alpha) {
  using Words = std::uint32_t __attribute__((vector_size(16)));
  Words a = ~Words{}, b = a, c = a, d = a;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Words w[4];
    std::memcpy(w, p + i * 4, sizeof w);
    a &= w[0], b &= w[1], c &= w[2], d &= w[3];
  }
  a &= b & c & d;
  std::uint32_t all = a[0] & a[1] & a[2] & a[3];
  for (; i < n; ++i) {
    std::uint32_t w;
    std::memcpy(&w, p + i * 4, sizeof w);
    all &= w;
  }
  return (all & alpha) == alpha;
}

// Whether every device pixel that the window pixels `r` touch, of a picture placed at `at`, is
// opaque.
bool opaque_under(const Pixels& px, const PicturePlace& at, QRect r, float ratio) {
  const int dx0 = std::max(at.x0, int(std::floor(float(r.left()) * ratio)));
  const int dy0 = std::max(at.y0, int(std::floor(float(r.top()) * ratio)));
  const int dx1 = std::min(at.x1, int(std::ceil(float(r.right() + 1) * ratio)));
  const int dy1 = std::min(at.y1, int(std::ceil(float(r.bottom() + 1) * ratio)));
  if (dx1 <= dx0 || dy1 <= dy0) return true;
  // The column and the row past the picture repeat its edge.
  const int w = int(px.width), h = int(px.height);
  const int c0 = std::min(dx0 - at.x0, w - 1), c1 = std::min(dx1 - at.x0, w);
  const int r0 = std::min(dy0 - at.y0, h - 1), r1 = std::min(dy1 - at.y0, h);
  // The alpha is a word's top byte in Cairo's order, and the fourth byte in the other.
  const std::uint32_t alpha =
      px.format == PixelFormat::Argb32Premultiplied || std::endian::native == std::endian::little
          ? 0xFF000000u
          : 0x000000FFu;
  for (int y = r0; y < r1; ++y) {
    const std::uint8_t* row = px.rgba.data() + (std::size_t(y) * px.width + std::size_t(c0)) * 4;
    if (!all_opaque(row, std::size_t(c1 - c0), alpha)) return false;
  }
  return true;
}

// The window pixels of `region` that a picture's call covers with opaque pixels of its own.
QRegion opaque_cover(const DrawOp& op, const QRegion& region, float ratio) {
  const auto held = std::static_pointer_cast<const Pixels>(op.alive.lock());
  if (!held || held->rgba.size() != std::size_t(held->width) * held->height * 4) return {};
  const auto at = exact_place(op, *held, ratio);
  if (!at) return {};
  QRect cover = window_inner(at->x0, at->y0, at->x1, at->y1, ratio);
  if (op.clip) {
    const QRectF c = *op.clip;
    cover = cover.intersected(window_inner(
        int(std::ceil(c.left() * ratio)), int(std::ceil(c.top() * ratio)),
        int(std::floor(c.right() * ratio)), int(std::floor(c.bottom() * ratio)), ratio));
  }
  QRegion out;
  for (const QRect& r : region.intersected(cover))
    if (opaque_under(*held, *at, r, ratio)) out += r;
  return out;
}

// At most `most` rectangles covering all of `rects`: from the top down, of each rectangle and the
// few after it, the pair whose union adds the least area is merged, until few enough are left.
// The rows of a list that all changed keep the gaps between their columns out of the damage.
std::vector<QRect> merged(std::vector<QRect> rects, std::size_t most) {
  std::ranges::sort(rects, [](const QRect& a, const QRect& b) {
    return std::tuple(a.top(), a.left(), a.bottom(), a.right()) <
           std::tuple(b.top(), b.left(), b.bottom(), b.right());
  });
  // A call kept in place but changed is damage twice, as the old call and the new.
  rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
  const auto area = [](const QRect& r) { return std::int64_t(r.width()) * r.height(); };
  constexpr std::size_t kAhead = 8;
  while (rects.size() > most) {
    std::size_t best = 0, with = 1;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i + 1 < rects.size(); ++i)
      for (std::size_t j = i + 1; j < std::min(rects.size(), i + 1 + kAhead); ++j) {
        const std::int64_t added =
            area(rects[i].united(rects[j])) - area(rects[i]) - area(rects[j]);
        if (added < least) least = added, best = i, with = j;
      }
    rects[best] = rects[best].united(rects[with]);
    rects.erase(rects.begin() + std::ptrdiff_t(with));
  }
  return rects;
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
  if (op.kind == DrawOp::Kind::Picture) {
    op.transform = list.transform;
    if (!list.clips.empty()) op.clip = list.clips.back();
  }
  const bool drawn = region && region->intersects(op.window) &&
                     !(list.hidden && op.identity && list.hidden->contains(*op.identity));
  list.narrow = nullptr;
  if (drawn && list.narrowed && op.identity)
    if (auto it = list.narrowed->find(*op.identity); it != list.narrowed->end())
      list.narrow = &it->second;
  list.ops.push_back(std::move(op));
  return drawn;
}

std::array<QRect, 2> opaque_box(const DrawList& list, Rect b, float radius) {
  if (list.transform.isRotating()) return {};
  const auto inner = [&](float x, float y, float w, float h) {
    if (!(w > 0) || !(h > 0)) return QRect();
    QRectF r = list.transform.mapRect(QRectF(x, y, w, h));
    if (!list.clips.empty()) r = r.intersected(list.clips.back());
    // A pixel in on each side: the antialiased edge, a clip Qt rounds to whole pixels, a device
    // pixel that two window pixels share.
    const int x0 = int(std::ceil(r.left())) + 1, y0 = int(std::ceil(r.top())) + 1;
    const int x1 = int(std::floor(r.right())) - 1, y1 = int(std::floor(r.bottom())) - 1;
    if (x1 <= x0 || y1 <= y0) return QRect();
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
  };
  const float r = std::max(radius, 0.0f);
  return {inner(b.x + r, b.y, b.width - 2 * r, b.height),
          inner(b.x, b.y + r, b.width, b.height - 2 * r)};
}

bool drawn_within(const DrawList& list, const QRegion& region, const std::array<QRect, 2>& inside) {
  if (list.ops.empty() || (inside[0].isEmpty() && inside[1].isEmpty())) return false;
  QRegion drawn = (list.narrow ? *list.narrow : region).intersected(list.ops.back().window);
  for (const QRect& r : inside)
    if (!r.isEmpty()) drawn = drawn.subtracted(r);
  return drawn.isEmpty();
}

NarrowedClip::NarrowedClip(QPainter& painter, const DrawList* list) {
  if (!list || !list->narrow) return;
  painter_ = &painter;
  painter.save();
  // The region is in window pixels: set with the world transform undone, then the transform
  // put back; the clip stays where it was set.
  const QTransform world = painter.worldTransform();
  painter.setWorldTransform(QTransform());
  painter.setClipRegion(*list->narrow, Qt::IntersectClip);
  painter.setWorldTransform(world);
}
NarrowedClip::~NarrowedClip() {
  if (painter_) painter_->restore();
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

QRegion whole_device_pixels(const QRegion& region, float ratio) {
  if (!(ratio > 0) || ratio == std::floor(ratio)) return region;
  // A thousandth of a pixel of rounding noise does not count as touching a pixel.
  constexpr double kNoise = 1e-3;
  const double r = ratio;
  QRegion out;
  for (const QRect& w : region) {
    const double dx0 = std::floor(w.left() * r + kNoise), dy0 = std::floor(w.top() * r + kNoise);
    const double dx1 = std::ceil((w.right() + 1) * r - kNoise);
    const double dy1 = std::ceil((w.bottom() + 1) * r - kNoise);
    const int x0 = int(std::floor(dx0 / r + kNoise)), y0 = int(std::floor(dy0 / r + kNoise));
    const int x1 = int(std::ceil(dx1 / r - kNoise)), y1 = int(std::ceil(dy1 / r - kNoise));
    out += QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
  }
  return out;
}

QRegion damage(const DrawList& before, const DrawList& after, QRect whole, float ratio) {
  std::vector<QRect> rects;
  auto add = [&](QRect r) {
    r = r.intersected(whole);
    if (!r.isEmpty()) rects.push_back(r);
  };
  // An address freed since may hold something else now.
  const std::weak_ptr<const void> none;
  const auto addressed = [&](const DrawOp& op) {
    return op.alive.owner_before(none) || none.owner_before(op.alive);
  };
  // Each call is matched with the first earlier call of its identity that no call before it
  // took. Two frames mostly make the same calls in the same order, so the earlier calls are
  // walked along with the later ones, those passed by kept aside; once the walk has looked at
  // more calls than a map of the earlier ones costs, the calls left are found by the map.
  const std::size_t n = before.ops.size();
  std::vector<std::size_t> passed;  // the earlier calls the walk left unmatched, in order
  std::size_t next = 0;             // the earlier calls from here on are all unmatched
  std::size_t budget = 8 * n + 64;  // calls the walk may still look at: a look costs a fraction
                                    // of a call put in the map
  std::unordered_multimap<std::uint64_t, std::size_t> earlier;
  std::vector<bool> matched;  // once the map is made
  bool mapped = false;
  const auto make_map = [&] {
    mapped = true;
    matched.assign(n, true);
    earlier.reserve(passed.size() + (n - next));
    for (const std::size_t i : passed) matched[i] = false;
    for (std::size_t i = next; i < n; ++i) matched[i] = false;
    for (std::size_t i = 0; i < n; ++i)
      if (!matched[i] && before.ops[i].identity) earlier.emplace(*before.ops[i].identity, i);
  };
  // The walk's answer: the first unmatched earlier call of the identity, if any; nullopt when
  // its budget ran out. `at` is its place among those passed, or passed.size() past them.
  const auto walk = [&](std::uint64_t id,
                        std::size_t& at) -> std::optional<std::optional<std::size_t>> {
    for (at = 0; at < passed.size(); ++at) {
      if (budget == 0) return std::nullopt;
      --budget;
      if (before.ops[passed[at]].identity == id) return passed[at];
    }
    for (std::size_t i = next; i < n; ++i) {
      if (budget == 0) return std::nullopt;
      --budget;
      if (before.ops[i].identity == id) return i;
    }
    return std::optional<std::size_t>{};
  };
  std::size_t last = 0;
  bool any = false;
  for (const DrawOp& op : after.ops) {
    if (!op.identity) {
      add(op.window);
      continue;
    }
    std::optional<std::size_t> found;
    std::size_t at = 0;
    if (!mapped) {
      if (auto walked = walk(*op.identity, at))
        found = *walked;
      else
        make_map();
    }
    if (mapped) {
      auto [lo, hi] = earlier.equal_range(*op.identity);
      for (auto it = lo; it != hi; ++it)
        if (!matched[it->second] && (!found || it->second < *found)) found = it->second;
    }
    const DrawOp* old = found ? &before.ops[*found] : nullptr;
    if (old && addressed(op) && old->alive.expired()) old = nullptr;
    if (!old) {
      add(op.window);
      continue;
    }
    if (mapped) {
      matched[*found] = true;
    } else if (at < passed.size()) {
      passed.erase(passed.begin() + std::ptrdiff_t(at));
    } else {
      for (std::size_t i = next; i < *found; ++i) passed.push_back(i);
      next = *found + 1;
    }
    // Calls kept but drawn in another order may cover each other the other way round.
    if (any && *found < last) return QRegion(whole);
    last = *found;
    any = true;
    if (op.kind == DrawOp::Kind::Picture && op.version != old->version)
      add(changed_rows(op, old->version, ratio));
  }
  if (mapped) {
    for (std::size_t i = 0; i < n; ++i)
      if (!matched[i]) add(before.ops[i].window);
  } else {
    for (const std::size_t i : passed) add(before.ops[i].window);
    for (std::size_t i = next; i < n; ++i) add(before.ops[i].window);
  }
  if (rects.empty()) return {};
  // Many small rectangles cost more to clip to than the area they save: past so many, the
  // neighbours whose union adds the least area are merged, and past many more, all are one.
  constexpr std::size_t kMostRects = 48, kMostMerged = 192;
  if (rects.size() > kMostMerged) {
    QRect all;
    for (const QRect& r : rects) all = all.united(r);
    return QRegion(all);
  }
  if (rects.size() > kMostRects) rects = merged(std::move(rects), kMostRects);
  QRegion region;
  for (const QRect& r : rects) region += r;
  return region;
}

Covered covered(const DrawList& list, const QRegion& region, float ratio) {
  Covered out;
  if (region.isEmpty() || !(ratio > 0)) return out;
  // From the last call back: `after` is what the pictures and boxes drawn after a call cover. An
  // identity is hidden when each of its calls is: any one drawing elsewhere draws them all.
  QRegion after;
  struct Shown {
    QRegion where;       // the pixels of the region its covered calls still show in
    bool whole = false;  // one of its calls is covered nowhere: all of them are drawn as they are
  };
  std::unordered_map<std::uint64_t, Shown> under;
  for (std::size_t i = list.ops.size(); i-- > 0;) {
    const DrawOp& op = list.ops[i];
    if (!region.intersects(op.window)) continue;
    if (op.identity) {
      Shown& s = under[*op.identity];
      if (!s.whole) {
        if (!after.intersects(op.window)) {
          s.whole = true;
        } else {
          const QRegion reached = region.intersected(op.window);
          const QRegion shows = reached.subtracted(after);
          if (shows == reached)
            s.whole = true;
          else
            s.where += shows;
        }
      }
    }
    if (op.kind == DrawOp::Kind::Picture) after += opaque_cover(op, region, ratio);
    for (const QRect& box : op.opaque)
      if (!box.isEmpty() && region.intersects(box)) after += region.intersected(box);
  }
  for (auto& [identity, shown] : under) {
    if (shown.whole) continue;
    if (shown.where.isEmpty())
      out.hidden.insert(identity);
    else
      out.narrowed.emplace(identity, std::move(shown.where));
  }
  out.pictures = std::move(after);
  return out;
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
    return detail::whole_device_pixels(QRegion(whole), next.ratio);
  return detail::whole_device_pixels(detail::damage(shown_->list, next.list, whole, next.ratio),
                                     next.ratio);
}

QRegion Repainter::prepare(UserInterface& ui, const Theme& theme, float scale, float ratio,
                           QSize size) {
  Frame next = frame(theme, scale, ratio, size);
  // As many calls and elements as the last frame's, most often.
  if (shown_) next.list.ops.reserve(shown_->list.ops.size() + 16);
  detail::Reach reach;
  reach.rects.reserve(elements_ + 16);
  reach.sizes.reserve(elements_ + 16);
  QPainter qp(&nowhere_);
  Painter p(qp, ui.caches(), ratio * scale);
  detail::start_recording(ui.caches(), &next.list, nullptr);
  ui.draw_reaching(p, theme, &reach, nullptr, nullptr);
  detail::start_recording(ui.caches(), nullptr, nullptr);
  elements_ = reach.rects.size();
  QRegion damage = damage_from_shown(next);
  prepared_ = Prepared{std::move(next), std::move(reach), damage, ui.changes(), theme};
  return damage;
}

QRegion Repainter::paint(QPainter& painter, UserInterface& ui, const Theme& theme, float scale,
                         float ratio, QSize size, const QRegion& asked, PictureRenderer* pictures) {
  const QRegion region = detail::whole_device_pixels(asked, ratio);
  Frame next = frame(theme, scale, ratio, size);
  // The frame prepared is the one drawn now when nothing changed since; any other painted in
  // part is recorded now. Over a recording only the elements that reach the region are drawn,
  // and the recording is kept as the frame painted.
  std::optional<Prepared> prepared = std::exchange(prepared_, std::nullopt);
  const bool same = prepared && prepared->changes == ui.changes() && prepared->theme == theme &&
                    prepared->frame.background == next.background &&
                    prepared->frame.scale == next.scale && prepared->frame.ratio == next.ratio &&
                    prepared->frame.size == next.size;
  // Recording a frame costs a walk of the whole interface, which painting part of the window
  // saves many times over; painting all of it, it would not.
  if (!same && !region.contains(QRect(QPoint(0, 0), size))) {
    prepare(ui, theme, scale, ratio, size);
    prepared = std::exchange(prepared_, std::nullopt);
  } else if (!same) {
    prepared.reset();
  }
  // Drawn in software over a recording, what an opaque picture covers is painted by the picture
  // alone: neither the background nor the calls drawn only under it are.
  std::optional<detail::Covered> under;
  if (prepared && !pictures) under = detail::covered(prepared->frame.list, region, ratio);
  painter.save();
  painter.setClipRegion(region, Qt::IntersectClip);
  const QColor background = to_qcolor(theme.palette.background);
  for (const QRect& r : under ? region.subtracted(under->pictures) : region)
    painter.fillRect(r, background);
  painter.scale(scale, scale);
  {
    Painter p(painter, ui.caches(), ratio * scale);
    p.set_picture_renderer(pictures);
    // Over a recording, noted again only to tell which calls reach the region; else recorded.
    next.list.hidden = under ? &under->hidden : nullptr;
    next.list.narrowed = under ? &under->narrowed : nullptr;
    detail::start_recording(ui.caches(), &next.list, &region);
    if (prepared)
      ui.draw_reaching(p, theme, nullptr, &prepared->reach, &region);
    else
      ui.draw(p, theme);
    detail::start_recording(ui.caches(), nullptr, nullptr);
  }
  painter.restore();
  const QRegion owed =
      prepared ? prepared->damage.subtracted(region) : damage_from_shown(next).subtracted(region);
  Frame shown = prepared ? std::move(prepared->frame) : std::move(next);
  shown.list.hidden = nullptr;
  shown.list.narrowed = nullptr;
  shown.list.narrow = nullptr;
  shown.list.clips = {};
  shown.list.frames = {};
  shown_ = std::move(shown);
  return owed;
}

}  // namespace toolkit
