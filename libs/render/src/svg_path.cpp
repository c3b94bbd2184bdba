/*
 * Turns SVG path data into a list of absolute Move, Line, Quad, Cubic and Close elements, and
 * computes the box such a list covers. The parser walks the text once with a Reader that holds the
 * byte position; each command and its numbers go through apply, which resolves relative
 * coordinates and shorthand forms against the Builder's state. H, V, S and T thus become plain
 * lines and curves. The first failure ends parsing with a byte offset and no partial path. The
 * bounds follow the curves themselves, not their control points.
 */
#include <vorlan_render/svg_path.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorlan_render::svg_path {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

struct Reader {
  std::string_view data;
  std::size_t at = 0;

  void skip_space() {
    while (at < data.size() && is_space(data[at])) ++at;
  }
  // White space with at most one comma in it.
  void skip_separator() {
    skip_space();
    if (at < data.size() && data[at] == ',') {
      ++at;
      skip_space();
    }
  }
  // Tells only that a number may start here: a lone "-" passes, then fails in number(), which
  // parse reports as BadNumber.
  bool at_number() const {
    if (at >= data.size()) return false;
    const char c = data[at];
    return is_digit(c) || c == '.' || c == '-' || c == '+';
  }
  // Scans the extent of one number by hand, then has from_chars convert exactly that span. A
  // number ends at the first character that can't belong to it, so "10-5" gives 10 and -5, and
  // "1.5.5" gives 1.5 and .5. On failure the position has moved past leading space at most.
  std::optional<double> number() {
    skip_space();
    std::size_t i = at;
    if (i < data.size() && (data[i] == '+' || data[i] == '-')) ++i;
    const std::size_t mantissa = i;
    while (i < data.size() && is_digit(data[i])) ++i;
    bool digits = i > mantissa;
    if (i < data.size() && data[i] == '.') {
      ++i;
      const std::size_t fraction = i;
      while (i < data.size() && is_digit(data[i])) ++i;
      digits = digits || i > fraction;
    }
    if (!digits) return std::nullopt;
    if (i < data.size() && (data[i] == 'e' || data[i] == 'E')) {
      std::size_t e = i + 1;
      if (e < data.size() && (data[e] == '+' || data[e] == '-')) ++e;
      const std::size_t exponent = e;
      while (e < data.size() && is_digit(data[e])) ++e;
      if (e > exponent) i = e;  // else the "e" starts something else
    }
    std::size_t begin = at;
    if (data[begin] == '+') ++begin;  // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(data.data() + begin, data.data() + i, value);
    if (error != std::errc() || end != data.data() + i || !std::isfinite(value))
      return std::nullopt;
    at = i;
    // Eating the separator here lets parse look straight at the next number or letter. A second
    // comma stays in place and makes the next read fail.
    skip_separator();
    return value;
  }
};

// Parse tests for A and Z itself, so there a zero means an unknown letter. The largest count, 6,
// is the size of parse's args array.
int argument_count(char upper) {
  switch (upper) {
    case 'M':
    case 'L':
    case 'T':
      return 2;
    case 'H':
    case 'V':
      return 1;
    case 'Q':
    case 'S':
      return 4;
    case 'C':
      return 6;
    default:
      return 0;
  }
}

struct Builder {
  Path path;
  Point current;
  Point start;
  // Stays true after a Close, since drawing may go on from the subpath's start.
  bool open = false;    // a subpath has begun
  bool closed = false;  // the last element was a Close
  Point last_control;   // second control point of the last C or S, or control of Q or T
  char last_upper = 0;  // the last command, as upper case

  // After Z the pen is back at the subpath's start and may draw on without an M. The Move is added
  // only then, so "M0 0 L5 0 Z L9 9" gives Move, Line, Close, Move to 0,0 and Line.
  void ensure_open() {
    if (closed) {
      path.elements.push_back({Verb::Move, {start}});
      closed = false;
    }
  }
  void move(Point p) {
    path.elements.push_back({Verb::Move, {p}});
    current = start = p;
    open = true;
    closed = false;
  }
  void line(Point p) {
    ensure_open();
    path.elements.push_back({Verb::Line, {p}});
    current = p;
  }
  void quad(Point c, Point p) {
    ensure_open();
    path.elements.push_back({Verb::Quad, {c, p}});
    last_control = c;
    current = p;
  }
  void cubic(Point c1, Point c2, Point p) {
    ensure_open();
    path.elements.push_back({Verb::Cubic, {c1, c2, p}});
    last_control = c2;
    current = p;
  }
  void close() {
    // A repeated Z adds no second Close.
    if (!closed) path.elements.push_back({Verb::Close, {}});
    current = start;
    closed = true;
  }
  // Mirrors the last control point through the current point: current 10,0 and control 8,4 give
  // 12,-4. After a command of another kind last_control is stale or unset, so the current point
  // stands in.
  Point reflected(char upper_kinds_a, char upper_kinds_b) const {
    if (last_upper == upper_kinds_a || last_upper == upper_kinds_b)
      return {2 * current.x - last_control.x, 2 * current.y - last_control.y};
    return current;
  }
};

void apply(Builder& b, char command, const double* a) {
  const bool relative = command >= 'a' && command <= 'z';
  const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
  // Copied before the Builder moves, so every pair of a relative curve counts from the command's
  // starting point. Absolute commands count from 0,0.
  const Point base = relative ? b.current : Point{};
  auto at = [&](int i) { return Point{base.x + a[i], base.y + a[i + 1]}; };
  switch (upper) {
    case 'M':
      b.move(at(0));
      break;
    case 'L':
      b.line(at(0));
      break;
    case 'H':
      // H and V carry one number, so at(), which reads a pair, can't serve; the other coordinate
      // stays where the pen is.
      b.line({base.x + a[0], b.current.y});
      break;
    case 'V':
      b.line({b.current.x, (relative ? b.current.y : 0) + a[0]});
      break;
    case 'Q':
      b.quad(at(0), at(2));
      break;
    case 'T':
      b.quad(b.reflected('Q', 'T'), at(0));
      break;
    case 'C':
      b.cubic(at(0), at(2), at(4));
      break;
    case 'S':
      b.cubic(b.reflected('C', 'S'), at(0), at(2));
      break;
    default:
      break;
  }
  // Set after the switch, because reflected() must still see the previous command.
  b.last_upper = upper;
}

// The parameters in 0 < t < 1 where a + b t + c t² has a root.
int roots(double a, double b, double c, double out[2]) {
  // At most two roots are kept, which fits out. The ends t = 0 and t = 1 are dropped because
  // bounds includes a curve's end points anyway.
  int n = 0;
  auto keep = [&](double t) {
    if (t > 0 && t < 1) out[n++] = t;
  };
  // With c near zero the formula below would divide by almost nothing, so the linear root is
  // taken. Quads come this way on purpose, passing c = 0.
  if (std::abs(c) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-a / b);
    return n;
  }
  const double disc = b * b - 4 * c * a;
  if (disc < 0) return 0;
  const double root = std::sqrt(disc);
  keep((-b + root) / (2 * c));
  keep((-b - root) / (2 * c));
  return n;
}

void include(Bounds& box, Point p) {
  box.x0 = std::min(box.x0, p.x);
  box.y0 = std::min(box.y0, p.y);
  box.x1 = std::max(box.x1, p.x);
  box.y1 = std::max(box.y1, p.y);
}

}  // namespace

std::string message(const PathError& error) {
  const std::string at = " at byte " + std::to_string(error.offset);
  switch (error.kind) {
    case PathErrorKind::BadNumber:
      return "path data: a number was expected" + at;
    case PathErrorKind::UnknownCommand:
      return "path data: unknown command" + at;
    case PathErrorKind::UnsupportedCommand:
      return "path data: arcs are not supported" + at;
    case PathErrorKind::NoMoveTo:
      return "path data: a path must begin with a move" + at;
  }
  return "path data: unreadable" + at;
}

// Each pass reads an optional command letter and one full set of its numbers, so "L1 1 2 2" runs
// apply twice. Empty or blank data gives an empty path, not an error.
std::expected<Path, PathError> parse(std::string_view data) {
  Reader r{data};
  Builder b;
  r.skip_space();
  char command = 0;
  while (r.at < data.size()) {
    const char c = data[r.at];
    if (!r.at_number()) {
      const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      if (upper == 'A') return std::unexpected(PathError{PathErrorKind::UnsupportedCommand, r.at});
      if (upper != 'Z' && argument_count(upper) == 0)
        return std::unexpected(PathError{PathErrorKind::UnknownCommand, r.at});
      // Until the first M every other known command is refused, so a non-empty result starts with
      // a Move, whose point bounds reads first.
      if (!b.open && upper != 'M') return std::unexpected(PathError{PathErrorKind::NoMoveTo, r.at});
      ++r.at;
      r.skip_space();
      if (upper == 'Z') {
        b.close();
        b.last_upper = 'Z';
        command = 0;
        continue;
      }
      command = c;
    } else if (command == 0) {
      // Numbers after Z, or before any command.
      return std::unexpected(
          PathError{b.open ? PathErrorKind::UnknownCommand : PathErrorKind::NoMoveTo, r.at});
    }
    const char upper = (command >= 'a') ? static_cast<char>(command - 'a' + 'A') : command;
    const int count = argument_count(upper);
    double args[6] = {};
    for (int i = 0; i < count; ++i) {
      const std::size_t offset = r.at;
      const auto value = r.number();
      if (!value) return std::unexpected(PathError{PathErrorKind::BadNumber, offset});
      args[i] = *value;
    }
    apply(b, command, args);
    // Further pairs after a move are lines.
    if (upper == 'M') command = command == 'm' ? 'l' : 'L';
  }
  return std::move(b.path);
}

// Grows a box from the first point. A curve adds its end point and the points where its derivative
// in x or y is zero, as its extremes can lie nowhere else.
std::optional<Bounds> bounds(const Path& path) {
  if (path.elements.empty()) return std::nullopt;
  const Point first = path.elements.front().points[0];
  Bounds box{first.x, first.y, first.x, first.y};
  Point current = first;
  Point start = first;
  for (const Element& e : path.elements) {
    switch (e.verb) {
      case Verb::Move:
        current = start = e.points[0];
        include(box, current);
        break;
      case Verb::Line:
        current = e.points[0];
        include(box, current);
        break;
      case Verb::Quad: {
        const Point p0 = current, p1 = e.points[0], p2 = e.points[1];
        include(box, p2);
        for (int axis = 0; axis < 2; ++axis) {
          auto v = [axis](Point p) { return axis == 0 ? p.x : p.y; };
          // B'(t)/2 = (p1 - p0) + t (p0 - 2 p1 + p2)
          double t[2];
          // With x values 0, 10, 0 this is roots(10, -20, 0), so t = 0.5 and x = 5: the box stops
          // well short of the control point.
          const int n = roots(v(p1) - v(p0), v(p0) - 2 * v(p1) + v(p2), 0, t);
          for (int i = 0; i < n; ++i) {
            const double u = 1 - t[i];
            include(box, {u * u * p0.x + 2 * u * t[i] * p1.x + t[i] * t[i] * p2.x,
                          u * u * p0.y + 2 * u * t[i] * p1.y + t[i] * t[i] * p2.y});
          }
        }
        current = p2;
        break;
      }
      case Verb::Cubic: {
        const Point p0 = current, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
        include(box, p3);
        for (int axis = 0; axis < 2; ++axis) {
          auto v = [axis](Point p) { return axis == 0 ? p.x : p.y; };
          // B'(t)/3 = a + b t + c t²
          const double a = v(p1) - v(p0);
          const double bb = 2 * (v(p2) - 2 * v(p1) + v(p0));
          const double c = v(p3) - 3 * v(p2) + 3 * v(p1) - v(p0);
          double t[2];
          // With x values 0, 10, 10, 0 the terms are 10, -20 and 0, giving t = 0.5 and x = 7.5.
          const int n = roots(a, bb, c, t);
          for (int i = 0; i < n; ++i) {
            const double s = t[i], u = 1 - s;
            const double w0 = u * u * u, w1 = 3 * u * u * s, w2 = 3 * u * s * s, w3 = s * s * s;
            include(box, {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                          w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
          }
        }
        current = p3;
        break;
      }
      case Verb::Close:
        current = start;
        break;
    }
  }
  return box;
}

}  // namespace vorlan_render::svg_path
