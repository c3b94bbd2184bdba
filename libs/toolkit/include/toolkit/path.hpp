/*
 * Keeps an outline as an ordered list of verbs with points; building calls chain on the returned
 * path, and Stroke holds the line's look apart from the shape.
 */
#pragma once
// Vector paths for canvases and custom widgets, in logical pixels.
#include <cstdint>
#include <vector>

#include <toolkit/geometry.hpp>
#include <toolkit/style.hpp>

namespace toolkit {

class Path {
 public:
  enum class Verb : std::uint8_t { Move, Line, Quad, Cubic, Close };
  struct Segment {
    Verb verb = Verb::Move;
    // Sized for a cubic's two controls and end; other verbs need fewer.
    Point p[3];
  };

  Path& move_to(Point p);
  Path& line_to(Point p);
  Path& quad_to(Point control, Point to);
  Path& cubic_to(Point c1, Point c2, Point to);
  Path& close();
  Path& rect(Rect r);
  Path& rounded_rect(Rect r, Radius radius);
  Path& circle(Point center, float radius);

  // Refers to the path's own vector, so further building can invalidate iterators into it.
  const std::vector<Segment>& segments() const { return segments_; }
  bool empty() const { return segments_.empty(); }

 private:
  std::vector<Segment> segments_;
};

enum class LineCap : std::uint8_t { Butt, Round, Square };

struct Stroke {
  Color color = Color::kBlack;
  float width = 1;
  LineCap cap = LineCap::Butt;
};

}  // namespace toolkit
