/*
 * Checks the SVG path parser and the bounding box taken from its result. Tables pair path text
 * with the exact elements expected, or with the error and its place, and a third table sends
 * parsed paths on to `bounds`. Small builders keep the expected elements short, and the printers
 * make a failed comparison readable.
 */
#include <vorlan_render/svg_path.hpp>

#include <gtest/gtest.h>

#include <ostream>

namespace vorlan_render::svg_path {

// The verb's numeric value indexes the letters, so their order must follow the enumerators of
// `Verb`; one added or moved there needs the same change here.
std::ostream& operator<<(std::ostream& out, const Element& e) {
  constexpr const char* kVerbs[] = {"M", "L", "Q", "C", "Z"};
  out << kVerbs[static_cast<int>(e.verb)];
  for (const Point& p : e.points) out << " " << p.x << "," << p.y;
  return out;
}
// GoogleTest finds `PrintTo` by argument-dependent lookup, so it stands in the namespace of the
// type it prints.
void PrintTo(const Path& path, std::ostream* out) {
  for (const Element& e : path.elements) *out << e << "; ";
}
void PrintTo(const PathError& error, std::ostream* out) {
  *out << message(error);
}

namespace {

Element move(double x, double y) {
  return {Verb::Move, {{{x, y}}}};
}
Element line(double x, double y) {
  return {Verb::Line, {{{x, y}}}};
}
Element quad(double cx, double cy, double x, double y) {
  return {Verb::Quad, {{{cx, cy}, {x, y}}}};
}
Element cubic(double ax, double ay, double bx, double by, double x, double y) {
  return {Verb::Cubic, {{{ax, ay}, {bx, by}, {x, y}}}};
}
Element close() {
  return {Verb::Close, {}};
}

struct Case {
  std::string_view data;
  std::vector<Element> elements;
};

// Smooth commands mirror the last control point about the current point: after Q1 2 3 4, T takes
// 2·(3,4) − (1,2) = (5,6), here also its end; after a cubic with second control (2,1) ending at
// (3,0), S starts with (4,−1).
TEST(SvgPath, Reads) {
  const Case cases[] = {
      {"", {}},
      {"  \n", {}},
      {"M1 2L3 4Z", {move(1, 2), line(3, 4), close()}},
      // Extra pairs after a move are lines, relative after a relative move.
      {"m1,2 3,4 5 6", {move(1, 2), line(4, 6), line(9, 12)}},
      {"M 10 10 H 20 V 30 h -5 v -5",
       {move(10, 10), line(20, 10), line(20, 30), line(15, 30), line(15, 25)}},
      // Numbers run together where the grammar allows.
      {"M1.5.5L-.5-1e1", {move(1.5, 0.5), line(-0.5, -10)}},
      {"M0 0Q1 2 3 4T5 6", {move(0, 0), quad(1, 2, 3, 4), quad(5, 6, 5, 6)}},
      {"M0 0q1 2 3 4", {move(0, 0), quad(1, 2, 3, 4)}},
      {"M0 0C1 1 2 1 3 0S5 -1 6 0",
       {move(0, 0), cubic(1, 1, 2, 1, 3, 0), cubic(4, -1, 5, -1, 6, 0)}},
      // S without a cubic before it takes the current point as its first control.
      {"M0 0 S1 1 2 0", {move(0, 0), cubic(0, 0, 1, 1, 2, 0)}},
      // Drawing after a close starts a new subpath at the old start.
      {"M1 1 L2 2 Z l1 0", {move(1, 1), line(2, 2), close(), move(1, 1), line(2, 1)}},
      {"M0 0 L1 1 z m1 1 l1 0", {move(0, 0), line(1, 1), close(), move(1, 1), line(2, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const auto path = parse(c.data);
    // A failure ends the whole test, so the dereference below never meets an error result.
    ASSERT_TRUE(path) << message(path.error());
    EXPECT_EQ(path->elements, c.elements);
  }
}

// The number is a byte offset from 0. Input that stops early is reported at its end: "M1 2 3"
// lacks a y at 6. A number out of range is reported where it starts.
TEST(SvgPath, Errors) {
  const std::pair<std::string_view, PathError> cases[] = {
      {"L1 2", {PathErrorKind::NoMoveTo, 0}},
      {"1 2", {PathErrorKind::NoMoveTo, 0}},
      {"M1", {PathErrorKind::BadNumber, 2}},
      {"M1 2 3", {PathErrorKind::BadNumber, 6}},
      {"M1 2 L", {PathErrorKind::BadNumber, 6}},
      {"M1 2 L x", {PathErrorKind::BadNumber, 7}},
      {"M1 2 A 1 1 0 0 1 3 4", {PathErrorKind::UnsupportedCommand, 5}},
      {"M1 2 K", {PathErrorKind::UnknownCommand, 5}},
      {"M1 2 Z 3 4", {PathErrorKind::UnknownCommand, 7}},
      {"M1e999 0", {PathErrorKind::BadNumber, 1}},
      {"M inf 0", {PathErrorKind::BadNumber, 2}},
      {"M1,,2", {PathErrorKind::BadNumber, 3}},
  };
  for (const auto& [data, error] : cases) {
    SCOPED_TRACE(data);
    const auto path = parse(data);
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), error);
    EXPECT_FALSE(message(path.error()).empty());
  }
}

// At t = 0.5 the quadratic reaches 10/2 = 5 and the cubic 10·3/4 = 7.5. A trailing move with
// nothing drawn still widens the box.
TEST(SvgPath, BoundsReachCurveExtremes) {
  const std::pair<std::string_view, Bounds> cases[] = {
      {"M0 0 L10 5", {0, 0, 10, 5}},
      // The curve's top lies between its control points and its ends.
      {"M0 0 Q5 10 10 0", {0, 0, 10, 5}},
      {"M0 0 C0 10 10 10 10 0", {0, 0, 10, 7.5}},
      // Control points far outside a curve do not widen its box.
      {"M0 0 C-10 0 20 0 10 0", {-2.07107, 0, 12.07107, 0}},
      {"M2 2 L3 3 Z M-1 -1", {-1, -1, 3, 3}},
  };
  for (const auto& [data, expected] : cases) {
    SCOPED_TRACE(data);
    const auto path = parse(data);
    ASSERT_TRUE(path);
    const auto box = bounds(*path);
    ASSERT_TRUE(box);
    // The tolerance covers expected values rounded to five decimals.
    EXPECT_NEAR(box->x0, expected.x0, 1e-3);
    EXPECT_NEAR(box->y0, expected.y0, 1e-3);
    EXPECT_NEAR(box->x1, expected.x1, 1e-3);
    EXPECT_NEAR(box->y1, expected.y1, 1e-3);
  }
  // A path without elements has no box at all, rather than an empty one at the origin.
  EXPECT_FALSE(bounds(Path{}));
}

}  // namespace
}  // namespace vorlan_render::svg_path
