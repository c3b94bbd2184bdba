#pragma once
// Paths read from SVG path data: move, line, quadratic and cubic Bézier and
// close elements in absolute coordinates, and their exact bounding box.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_render::svg_path {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class Verb : std::uint8_t { Move, Line, Quad, Cubic, Close };

// `points` holds, by verb: Move and Line the end point in [0]; Quad the
// control point and the end point; Cubic two control points and the end
// point; Close nothing.
struct Element {
  Verb verb = Verb::Move;
  std::array<Point, 3> points{};
  friend bool operator==(const Element&, const Element&) = default;
};

// Every element is absolute; shorthand (H, V, S, T) and relative commands are
// resolved while reading. Each subpath starts with a Move.
struct Path {
  std::vector<Element> elements;
  friend bool operator==(const Path&, const Path&) = default;
};

struct Bounds {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

enum class PathErrorKind : std::uint8_t {
  BadNumber,           // a number was expected
  UnknownCommand,      // a letter that is no path command
  UnsupportedCommand,  // an elliptical arc, which nothing here needs
  NoMoveTo,            // drawing before the first move
};

struct PathError {
  PathErrorKind kind = PathErrorKind::BadNumber;
  std::size_t offset = 0;  // bytes into the path data
  friend bool operator==(const PathError&, const PathError&) = default;
};

std::string message(const PathError& error);

// Reads path data (commands M L H V C S Q T Z in either case). Empty data or
// data of white space only gives an empty path.
[[nodiscard]] std::expected<Path, PathError> parse(std::string_view data);

// The tight box of everything the path draws, curves' extremes included;
// none for a path without elements.
std::optional<Bounds> bounds(const Path& path);

}  // namespace vorlan_render::svg_path
