// Small value types: pictures, paths, SVG sources, events, click counting and
// the subscription diff.
#include <toolkit/event.hpp>
#include <toolkit/path.hpp>
#include <toolkit/picture.hpp>
#include <toolkit/subscription.hpp>
#include <toolkit/svg.hpp>

#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include <toolkit/geometry.hpp>

namespace toolkit {

// Builds the toolkit's small values from plain arguments and keeps nothing between calls. Pictures
// and SVG sources hold their bytes behind a shared pointer, with a 64-bit key or hash beside it.
// Path methods append segments and return the path itself, so compound shapes are chains of the
// basic verbs. The rest are pure functions: event tests, a key code lookup, a click count derived
// from the previous click, and the lists that turn one set of subscriptions into another.
Picture Picture::from_rgba(std::uint32_t width, std::uint32_t height,
                           std::vector<std::uint8_t> rgba, std::uint64_t key) {
  return from_bytes(width, height, std::move(rgba), PixelFormat::Rgba, key);
}

Picture Picture::from_bytes(std::uint32_t width, std::uint32_t height,
                            std::vector<std::uint8_t> bytes, PixelFormat format,
                            std::uint64_t key) {
  auto px = std::make_shared<Pixels>();
  px->width = width;
  px->height = height;
  px->rgba = std::move(bytes);
  px->format = format;
  // Version and floor start equal, so there is no earlier state to compare with: changed_rows
  // gives the whole rectangle for any older version.
  px->version = px->floor = 1;
  return Picture{key, std::move(px)};
}

Path& Path::move_to(Point p) {
  segments_.push_back({Verb::Move, {p}});
  return *this;
}
Path& Path::line_to(Point p) {
  segments_.push_back({Verb::Line, {p}});
  return *this;
}
Path& Path::quad_to(Point c, Point to) {
  segments_.push_back({Verb::Quad, {c, to}});
  return *this;
}
Path& Path::cubic_to(Point c1, Point c2, Point to) {
  segments_.push_back({Verb::Cubic, {c1, c2, to}});
  return *this;
}
Path& Path::close() {
  segments_.push_back({Verb::Close, {}});
  return *this;
}

Path& Path::rect(Rect r) {
  return move_to({r.x, r.y})
      .line_to({r.right(), r.y})
      .line_to({r.right(), r.bottom()})
      .line_to({r.x, r.bottom()})
      .close();
}

Path& Path::rounded_rect(Rect r, Radius rad) {
  // No radius may pass half the shorter side, so neighbouring corners cannot overlap: in a 100 by
  // 40 rectangle a radius of 30 becomes 20.
  const float lim = std::min(r.width, r.height) / 2;
  auto c = [&](float v) { return std::clamp(v, 0.0f, lim); };
  const float tl = c(rad.top_left), tr = c(rad.top_right), br = c(rad.bottom_right),
              bl = c(rad.bottom_left);
  constexpr float k = 0.5523f;  // cubic approximation of a quarter circle
  move_to({r.x + tl, r.y}).line_to({r.right() - tr, r.y});
  // With a radius of 10 the control points sit 5.523 from the arc's ends, towards the corner. A
  // zero radius skips the curve, and the two edges meet in a sharp corner.
  if (tr > 0)
    cubic_to({r.right() - tr + tr * k, r.y}, {r.right(), r.y + tr - tr * k}, {r.right(), r.y + tr});
  line_to({r.right(), r.bottom() - br});
  if (br > 0)
    cubic_to({r.right(), r.bottom() - br + br * k}, {r.right() - br + br * k, r.bottom()},
             {r.right() - br, r.bottom()});
  line_to({r.x + bl, r.bottom()});
  if (bl > 0)
    cubic_to({r.x + bl - bl * k, r.bottom()}, {r.x, r.bottom() - bl + bl * k},
             {r.x, r.bottom() - bl});
  line_to({r.x, r.y + tl});
  if (tl > 0) cubic_to({r.x, r.y + tl - tl * k}, {r.x + tl - tl * k, r.y}, {r.x + tl, r.y});
  return close();
}

Path& Path::circle(Point c, float radius) {
  // The radius is half the square's side, so the clamp leaves it whole and the straight edges
  // between the arcs have no length.
  return rounded_rect({c.x - radius, c.y - radius, 2 * radius, 2 * radius}, Radius(radius));
}

SvgSource SvgSource::from_memory(std::string bytes) {
  std::uint64_t h = 1469598103934665603ull;
  // Unsigned bytes keep values above 0x7F from being sign-extended into the hash. This must run
  // before the string is moved away below.
  for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
  return SvgSource{std::make_shared<const std::string>(std::move(bytes)), h};
}

namespace detail {
Size svg_size(const SvgSource& source) {
  if (!source.data) return {};
  QSvgRenderer r(QByteArray::fromStdString(*source.data));
  const QSize s = r.defaultSize();
  return {float(s.width()), float(s.height())};
}
}  // namespace detail

// Input method events belong to neither this group nor the key group.
bool is_pointer_event(const Event& e) {
  return std::holds_alternative<event::PointerPressed>(e) ||
         std::holds_alternative<event::PointerMoved>(e) ||
         std::holds_alternative<event::PointerReleased>(e) ||
         std::holds_alternative<event::PointerLeft>(e) ||
         std::holds_alternative<event::WheelScrolled>(e);
}

bool is_key_event(const Event& e) {
  return std::holds_alternative<event::KeyPressed>(e) ||
         std::holds_alternative<event::KeyReleased>(e) ||
         std::holds_alternative<event::ModifiersChanged>(e);
}

std::optional<char> latin_of_key_code(std::uint32_t code) {
  // X key codes of the US layout's character keys, row by row.
  static constexpr struct {
    std::uint32_t first;
    const char* keys;
  } kRows[] = {
      {10, "1234567890-="}, {24, "qwertyuiop[]"}, {38, "asdfghjkl;'`"}, {51, "\\zxcvbnm,./"}};
  for (const auto& row : kRows) {
    const std::uint32_t n = std::uint32_t(std::char_traits<char>::length(row.keys));
    // The upper bound keeps codes in the gaps between rows, such as 22 or 36, from reading past a
    // row. Code 26 is offset 2 in the row starting at 24, which gives 'e'.
    if (code >= row.first && code < row.first + n) return row.keys[code - row.first];
  }
  if (code == 65) return ' ';
  return std::nullopt;
}

Click Click::next(const std::optional<Click>& previous, Point position, MouseButton button,
                  Instant now) {
  int count = 1;
  if (previous && previous->button == button && now - previous->at < kInterval &&
      std::hypot(position.x - previous->position.x, position.y - previous->position.y) <
          kDistance) {
    // Quick clicks count 1, 2, 3 and then 1 again.
    count = previous->count % 3 + 1;
  }
  // The new position and time are stored, so the next click is measured from this one and not from
  // the first of the series.
  return Click{now, position, button, count};
}

// Running A, B and wanted B, C, C gives start C and stop A. Start keeps the wanted order and drops
// repeats.
SubscriptionDiff diff_subscriptions(const std::vector<Identity>& running,
                                    const std::vector<Identity>& wanted) {
  SubscriptionDiff d;
  for (const auto& w : wanted)
    if (std::find(running.begin(), running.end(), w) == running.end() &&
        std::find(d.start.begin(), d.start.end(), w) == d.start.end())
      d.start.push_back(w);
  for (const auto& r : running)
    if (std::find(wanted.begin(), wanted.end(), r) == wanted.end()) d.stop.push_back(r);
  return d;
}

}  // namespace toolkit
