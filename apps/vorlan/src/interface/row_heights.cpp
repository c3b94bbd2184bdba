#include "interface/row_heights.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include <toolkit/text.hpp>
#include <toolkit/ui.hpp>

#include "interface/ui.hpp"

namespace vorlan::ui {
namespace {

constexpr std::size_t kLimit = 32768;
// The widths kept for one fitted row: a window dragged back and forth goes over a few.
constexpr std::size_t kSpans = 4;

// A height that holds from `narrowest` to `widest` pixels.
struct WidthSpan {
  float narrowest = 0;
  float widest = 0;
  float height = 0;
};

struct Measurer {
  // Laid out as the window lays it out: the interface's face and size by default.
  toolkit::UserInterface ui{toolkit::TextDefaults{std::string(kFigtree), 16}};
  std::unordered_map<std::string, float> heights;
  std::unordered_map<std::string, std::vector<WidthSpan>> fitted;
  std::size_t laid_out = 0;
};

Measurer& measurer() {
  thread_local Measurer m;
  return m;
}

float measure(Measurer& m, toolkit::Element e, float width) {
  m.ui.resize({width, 1.0e6f});
  m.ui.rebuild(toolkit::column(toolkit::elements(std::move(e)), {.width = toolkit::Fixed(width)}));
  const auto& root = m.ui.layout();
  return root.children.empty() ? 0 : root.children[0].bounds.height;
}

// How much narrower the row just laid out may be with its height unchanged: as much as its
// tightest text has to spare, when every text holds on its lines whole (none broken where the
// text itself does not break, none cut with "…") and no row of it wraps; else none. A box
// never narrows faster than the row, so a text with room to spare at this width keeps its lines
// down to that much narrower, and at every wider width.
struct Room {
  float spare = toolkit::kInfinity;
  bool fixed = false;
};
void room_of(const toolkit::Element& e, const toolkit::LayoutNode& node, Room& room) {
  if (const auto* r = std::get_if<toolkit::RowProps>(&e.props); r && r->wrap) room.fixed = true;
  if (node.paragraph) {
    const toolkit::Paragraph& p = *node.paragraph;
    const auto hard = std::size_t(std::ranges::count(p.text(), '\n'));
    if (p.lines().size() > hard + 1 || p.text().ends_with("…")) room.fixed = true;
    if (!std::isinf(p.wrap_width()))
      room.spare = std::min(room.spare, p.wrap_width() - p.size().width);
  }
  // A tooltip's tip stands over the row, laid out in the window's room: only what it is on counts.
  if (std::holds_alternative<toolkit::TooltipProps>(e.props)) {
    if (!e.children.empty() && !node.children.empty())
      room_of(e.children[0], node.children[0], room);
    return;
  }
  if (e.children.size() != node.children.size()) room.fixed = true;
  for (std::size_t i = 0; i < e.children.size() && i < node.children.size() && !room.fixed; ++i)
    room_of(e.children[i], node.children[i], room);
}

}  // namespace

float row_height(std::string key, float width, const std::function<toolkit::Element()>& build) {
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  Measurer& m = measurer();
  if (auto it = m.heights.find(key); it != m.heights.end()) return it->second;
  const float height = measure(m, build(), width);
  ++m.laid_out;
  if (m.heights.size() >= kLimit) m.heights.clear();
  m.heights.emplace(std::move(key), height);
  return height;
}

float fitted_row_height(std::string key, float width,
                        const std::function<toolkit::Element()>& build) {
  Measurer& m = measurer();
  auto it = m.fitted.find(key);
  if (it != m.fitted.end())
    for (const WidthSpan& s : it->second)
      if (s.narrowest <= width && width <= s.widest) return s.height;
  const float height = measure(m, build(), width);
  ++m.laid_out;
  Room room;
  const auto& root = m.ui.layout();
  const auto& tree = m.ui.root();
  if (root.children.empty() || tree.children.empty())
    room.fixed = true;
  else
    room_of(tree.children[0], root.children[0], room);
  // A pixel short of what the texts spare: a text's width is measured apart from its line.
  const WidthSpan span =
      room.fixed ? WidthSpan{width, width, height}
                 : WidthSpan{width - std::max(room.spare - 1, 0.0f), toolkit::kInfinity, height};
  if (it == m.fitted.end()) {
    if (m.fitted.size() >= kLimit) m.fitted.clear();
    it = m.fitted.emplace(std::move(key), std::vector<WidthSpan>{}).first;
  }
  auto& spans = it->second;
  if (spans.size() >= kSpans) spans.erase(spans.begin());
  spans.push_back(span);
  return height;
}

float laid_out_height(toolkit::Element e, float width) {
  return measure(measurer(), std::move(e), width);
}

std::size_t row_height_cache_size() {
  return measurer().heights.size() + measurer().fitted.size();
}

void forget_row_heights() {
  measurer().heights.clear();
  measurer().fitted.clear();
}

std::size_t rows_laid_out() {
  return measurer().laid_out;
}

}  // namespace vorlan::ui
