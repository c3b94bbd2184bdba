// Caret and selection geometry of a text area.
#include "interface/text_area/geometry.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "interface/field/value.hpp"

namespace vorlan::area::geometry {
namespace {

// How many graphemes of the line start in [from, to).
std::size_t graphemes_between(const std::string& line, std::size_t from, std::size_t to) {
  std::size_t n = 0, at = 0;
  // `at` is the byte offset of the current grapheme, summed from the sizes before it. A grapheme
  // counts by its first byte, so one that starts before `to` and runs past it still counts.
  for (const auto& g : field::value::graphemes_of(line)) {
    if (at >= from && at < to) ++n;
    at += g.size();
  }
  return n;
}

}  // namespace

Geometry selection_in(const toolkit::TextEditor& buffer, float width, bool rtl) {
  if (const auto sel = buffer.selection()) {
    const auto [start, end] = *sel;
    std::vector<toolkit::Rect> rects;
    for (const toolkit::VisualLine& run : buffer.visual_lines(start.line, end.line)) {
      // Only the first and last lines of the selection are cut. A line between them takes 0 and
      // the largest size, so all its clusters pass the test below.
      const std::size_t from = run.line == start.line ? start.byte : 0;
      const std::size_t to =
          run.line == end.line ? end.byte : std::numeric_limits<std::size_t>::max();
      // A cluster that overlaps the range is taken whole. In a line of mixed direction the chosen
      // clusters can lie apart, so their spans are merged into several rectangles rather than one
      // from first to last.
      std::vector<std::pair<float, float>> spans;
      for (const auto& g : run.clusters)
        if (g.start < to && g.end > from) spans.emplace_back(g.x, g.x + g.width);
      for (const auto& [l, r] : toolkit::merge_spans(std::move(spans), 0.5f))
        rects.push_back({l, run.top, r - l, run.height});
    }
    return rects;
  }
  const toolkit::TextPosition at = buffer.cursor();
  std::optional<Caret> found;
  for (const toolkit::VisualLine& run : buffer.visual_lines(at.line, at.line)) {
    bool inside = false;
    for (const auto& g : run.clusters) {
      if (g.start <= at.byte && at.byte < g.end) {
        const std::string& line = buffer.line_text(run.line);
        // A cluster can hold several graphemes, as a ligature does, so the caret goes a
        // proportional way into it. With 3 graphemes, a width of 30 and the caret before the
        // third, `d` is 20: x is g.x + 20 left to right, g.x + 10 right to left.
        const std::size_t t = graphemes_between(line, g.start, g.end);
        const std::size_t n = graphemes_between(line, g.start, at.byte);
        const float d = t == 0 ? 0 : float(n) / float(t) * g.width;
        found = Caret{g.rtl ? g.x + g.width - d : g.x + d, run.top};
        inside = true;
        break;
      }
    }
    if (inside) break;
    // No cluster of this row contains the caret, so try the trailing edge of one that ends there.
    // The search goes on: at a soft wrap the same byte may start a cluster on the next row, and
    // that position replaces this one.
    const auto ends = std::find_if(run.clusters.begin(), run.clusters.end(),
                                   [&](const toolkit::Cluster& g) { return g.end == at.byte; });
    if (ends != run.clusters.end()) {
      found = Caret{ends->rtl ? ends->x : ends->x + ends->width, run.top};
    } else if (run.clusters.empty() && !found) {
      found = Caret{rtl || run.rtl ? width : 0, run.top};
    }
  }
  Caret c = found.value_or(Caret{rtl ? width : 0, 0});
  // The upper bound leaves room for the caret, drawn one pixel wide. Widths below 1 are handled
  // apart because std::clamp needs its low bound not above its high one.
  c.x = width < 1 ? 0 : std::clamp(c.x, 0.0f, width - 1);
  return c;
}

}  // namespace vorlan::area::geometry
