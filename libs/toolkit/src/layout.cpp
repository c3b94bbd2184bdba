// Layout: limits go down the tree, sizes come back up. Rows and columns share
// one flex routine over an axis.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "ink.hpp"
#include "memo_detail.hpp"
#include "ui_detail.hpp"

namespace toolkit {
namespace {

// The lower bound wins when the two cross: clampf(5, 10, 3) gives 10. std::clamp would be
// undefined there, and the padding and cap arithmetic below relies on the floor holding.
float clampf(float v, float lo, float hi) {
  return std::max(lo, std::min(v, hi));
}

// Fill takes the whole maximum and ignores both the minimum and the intrinsic size, unless the
// maximum is infinite; then it falls back to the clamped intrinsic size, so a filling element in
// unbounded room still ends up finite. A Fixed length is clamped too, so 500 in 0..300 becomes
// 300.
float resolve_axis(Length l, float min, float max, float intrinsic) {
  switch (l.kind) {
    case Length::Kind::Fill:
      return std::isinf(max) ? clampf(intrinsic, min, max) : max;
    case Length::Kind::Fixed:
      return clampf(l.value, min, max);
    case Length::Kind::Shrink:
      return clampf(intrinsic, min, max);
  }
  return intrinsic;
}

}  // namespace

// A fixed length collapses both bounds onto one value, so everything laid out inside sees the
// exact width. Fill and Shrink pass unchanged, since they can be settled only by resolve, once the
// intrinsic size is known.
Limits Limits::width(Length w) const {
  if (w.kind != Length::Kind::Fixed) return *this;
  Limits l = *this;
  l.min.width = l.max.width = clampf(w.value, min.width, max.width);
  return l;
}

Limits Limits::height(Length h) const {
  if (h.kind != Length::Kind::Fixed) return *this;
  Limits l = *this;
  l.min.height = l.max.height = clampf(h.value, min.height, max.height);
  return l;
}

// The cap never goes below the minimum: with 50..300, a cap of 20 gives 50..50. That keeps min <=
// max for whoever uses the result.
Limits Limits::max_width(float w) const {
  Limits l = *this;
  l.max.width = std::max(min.width, std::min(max.width, w));
  return l;
}

Limits Limits::max_height(float h) const {
  Limits l = *this;
  l.max.height = std::max(min.height, std::min(max.height, h));
  return l;
}

// Raises the minimum but stops at the maximum: in 0..100, asking for 150 gives 100..100. A request
// below the current minimum changes nothing.
Limits Limits::min_width(float w) const {
  Limits l = *this;
  l.min.width = clampf(std::max(min.width, w), 0, max.width);
  return l;
}

Limits Limits::min_height(float h) const {
  Limits l = *this;
  l.min.height = clampf(std::max(min.height, h), 0, max.height);
  return l;
}

// Every bound stops at zero, so padding wider than the room leaves no room rather than a negative
// one. An infinite maximum stays infinite after the subtraction, so an unbounded axis is still
// recognised as such by the children.
Limits Limits::shrink(const Padding& p) const {
  Limits l = *this;
  l.min.width = std::max(0.0f, min.width - p.horizontal());
  l.min.height = std::max(0.0f, min.height - p.vertical());
  l.max.width = std::max(0.0f, max.width - p.horizontal());
  l.max.height = std::max(0.0f, max.height - p.vertical());
  return l;
}

// The intrinsic size has to include the element's own padding, because these limits describe the
// outer box; flex, wrapping_row and padded add it before calling.
Size Limits::resolve(Length w, Length h, Size intrinsic) const {
  return {resolve_axis(w, min.width, max.width, intrinsic.width),
          resolve_axis(h, min.height, max.height, intrinsic.height)};
}

namespace detail {
namespace {}  // namespace

// An item larger than its space is pinned to the start and overflows at the far end, since the
// offset is never negative. In a space of 100, an item of 40 is put at 30 when centred and at 60
// at the end; an item of 120 is put at 0.
float align_offset(Align a, float space, float size) {
  switch (a) {
    case Align::Start:
      return 0;
    case Align::Center:
      return std::max(0.0f, (space - size) / 2);
    case Align::End:
      return std::max(0.0f, space - size);
  }
  return 0;
}

namespace {

enum class Axis { X, Y };

float main_of(Axis a, Size s) {
  return a == Axis::X ? s.width : s.height;
}
float cross_of(Axis a, Size s) {
  return a == Axis::X ? s.height : s.width;
}
// The inverse of main_of and cross_of: for Axis::Y, a main of 10 and a cross of 4 give a Size 4
// wide and 10 high. The three together let flex be written once, also for padding, whose
// horizontal and vertical sums are passed as a Size.
Size make_size(Axis a, float main, float cross) {
  return a == Axis::X ? Size{main, cross} : Size{cross, main};
}

Length main_length(Axis a, const Element& e) {
  return a == Axis::X ? width_of(e) : height_of(e);
}

struct FlexSpec {
  Axis axis;
  Length width;
  Length height;
  Padding padding;
  float spacing;
  Align cross_align;
};

// Works in three passes: children that do not fill are measured in order, filling children then
// share what is left by their factors, and last all are placed in element order. Sizes must be
// final before placing, as each position is the sum of the extents before it.
LayoutNode flex(const FlexSpec& f, const Element& e, Tree& tree, const Limits& limits,
                LayoutContext& cx) {
  const Axis ax = f.axis;
  const Limits outer = limits.width(f.width).height(f.height);
  const Limits inner = outer.shrink(f.padding);
  const std::size_t n = e.children.size();
  // The test for no children matters because n is unsigned: n - 1 would wrap to a huge count of
  // gaps.
  const float spacing_total = f.spacing * float(n > 0 ? n - 1 : 0);
  const float max_main = main_of(ax, inner.max);
  const float max_cross = cross_of(ax, inner.max);
  const bool cross_shrink = (ax == Axis::X ? f.height : f.width).kind == Length::Kind::Shrink;

  LayoutNode node;
  node.children.resize(n);
  // Main-axis extent taken by the children so far, without spacing or padding; both are added
  // where they are needed.
  float used = 0;
  float cross_extent = 0;
  unsigned total_factor = 0;
  bool any_fill = false;
  // Stores the result under the child's own index, so the passes may visit children out of order
  // while node.children still matches e.children and tree.children, which the lookup of previous
  // nodes depends on.
  auto take = [&](std::size_t i, const Limits& l) {
    node.children[i] = layout(e.children[i], tree.children[i], l, cx);
    const Size s = node.children[i].bounds.size();
    cross_extent = std::max(cross_extent, cross_of(ax, s));
    return s;
  };

  for (std::size_t i = 0; i < n; ++i) {
    const Length length = main_length(ax, e.children[i]);
    // In unbounded room there is no remainder to divide, so a filling child is measured here like
    // the others and gets its intrinsic size. The factors are summed in this pass because the
    // shares need the full total.
    if (length.is_fill() && !std::isinf(max_main)) {
      total_factor += length.fill_factor();
      any_fill = true;
      continue;
    }
    // Earlier children have first call on the room. With 300 in all, three children and a spacing
    // of 10, the gaps take 20; if the first child takes 100, the second is offered 180. Once the
    // room is used up, later children are offered zero.
    const float room = std::max(0.0f, max_main - spacing_total - used);
    const Size s = take(i, Limits{{}, make_size(ax, room, max_cross)});
    used += main_of(ax, s);
  }
  if (any_fill) {
    const float remaining = std::max(0.0f, max_main - spacing_total - used);
    float given = 0;
    unsigned seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Length length = main_length(ax, e.children[i]);
      if (!length.is_fill()) continue;
      // With 100 left and three factors of 1, the first two children get floor(33.3) = 33 and the
      // last gets 100 - 66 = 34. Testing for a zero factor first also prevents a division by zero
      // when all the factors are zero.
      const unsigned factor = length.fill_factor();
      seen += factor;
      // A zero portion gets no room; the last filling child with a portion gets
      // the rounding rest, so the shares add up exactly.
      const float share = factor == 0            ? 0.0f
                          : seen == total_factor ? remaining - given
                                                 : std::floor(remaining * factor / total_factor);
      given += share;
      // Minimum and maximum are both the share along the main axis, so the child is held to its
      // portion; across, it may be as thin as it likes. What is added to the used extent is the
      // size the child reports, not the share.
      const Size s = take(i, Limits{make_size(ax, share, 0), make_size(ax, share, max_cross)});
      used += main_of(ax, s);
    }
  }

  // A filling child makes its container fill (see the builders), so a
  // shrinking container is as thick as its thickest child.
  const float cross_space = cross_shrink || std::isinf(max_cross) ? cross_extent : max_cross;

  // The size the node would have if it shrank around its children. Two children of 100 and 50 in a
  // row with a spacing of 10 and a padding of 5 on each side give 150 + 10 + 10 = 170.
  const Size content = make_size(
      ax, used + spacing_total + main_of(ax, {f.padding.horizontal(), f.padding.vertical()}),
      cross_space + cross_of(ax, {f.padding.horizontal(), f.padding.vertical()}));
  const Size size = outer.resolve(f.width, f.height, content);
  // Measured from the resolved size, not from the content, so children are aligned in the
  // thickness the node really gets, for instance a fixed one larger than its thickest child.
  const float cross_room =
      cross_of(ax, size) - cross_of(ax, {f.padding.horizontal(), f.padding.vertical()});
  float cursor = ax == Axis::X ? f.padding.left : f.padding.top;
  const float cross_start = ax == Axis::X ? f.padding.top : f.padding.left;
  // Bounds are relative to the parent's corner: a node leaves layout at its own origin and whoever
  // holds it writes the position here. The spacing added after the last child has no effect, as
  // the node's size was settled above.
  for (auto& child : node.children) {
    const Size s = child.bounds.size();
    const float c = cross_start + align_offset(f.cross_align, cross_room, cross_of(ax, s));
    child.bounds.x = ax == Axis::X ? cursor : c;
    child.bounds.y = ax == Axis::X ? c : cursor;
    cursor += main_of(ax, s) + f.spacing;
  }
  node.bounds = {0, 0, size.width, size.height};
  return node;
}

// Fills lines from the left and starts a new one when the next child would pass the inner width.
// Horizontal places are known at once, but vertical ones must wait until the line is complete,
// because alignment needs the height of its tallest child. The same spacing separates children and
// lines.
LayoutNode wrapping_row(const RowProps& p, const Element& e, Tree& tree, const Limits& limits,
                        LayoutContext& cx) {
  const Limits outer = limits.width(p.width).height(p.height);
  const Limits inner = outer.shrink(p.padding);
  LayoutNode node;
  node.children.resize(e.children.size());
  float x = 0, y = 0, line_height = 0, widest = 0;
  std::size_t line_start = 0;
  // Gives the children from line_start up to end their vertical place. It must run before y,
  // line_height and line_start move on to the next line.
  auto finish_line = [&](std::size_t end) {
    for (std::size_t j = line_start; j < end; ++j) {
      auto& b = node.children[j].bounds;
      b.y = p.padding.top + y + align_offset(p.align_y, line_height, b.height);
    }
  };
  for (std::size_t i = 0; i < e.children.size(); ++i) {
    node.children[i] = layout(e.children[i], tree.children[i], inner.loose(), cx);
    auto& b = node.children[i].bounds;
    // The first child of a line stays on it even when it is too wide, otherwise an empty line
    // would come before it. With a width of 100, a spacing of 10 and three children of 40, the
    // third would start at 100 and end at 140, so it wraps. An infinite width never wraps.
    if (i > line_start && x + b.width > inner.max.width) {
      finish_line(i);
      y += line_height + p.spacing;
      x = 0;
      line_height = 0;
      line_start = i;
    }
    b.x = p.padding.left + x;
    x += b.width + p.spacing;
    // x already includes the gap after this child, which must not count towards the row's width.
    widest = std::max(widest, x - p.spacing);
    line_height = std::max(line_height, b.height);
  }
  // The loop closes a line only when another begins, so the last one is closed here. Without
  // children the range is empty.
  finish_line(e.children.size());
  const Size content{widest + p.padding.horizontal(), y + line_height + p.padding.vertical()};
  const Size size = outer.resolve(p.width, p.height, content);
  node.bounds = {0, 0, size.width, size.height};
  return node;
}

// One child inside padding, aligned in the space left: containers and buttons.
LayoutNode padded(const Element& e, Tree& tree, const Limits& outer, Length w, Length h,
                  const Padding& pad, Align ax, Align ay, LayoutContext& cx) {
  LayoutNode node;
  Size child_size;
  if (!e.children.empty()) {
    node.children.push_back(layout(e.children[0], tree.children[0], outer.shrink(pad).loose(), cx));
    child_size = node.children[0].bounds.size();
  }
  // The size has to be resolved before the child is placed, since alignment uses the final room. A
  // child of 60 centred in a width of 200 with a padding of 10 on each side starts at 10 + (180 -
  // 60) / 2 = 70.
  const Size size = outer.resolve(
      w, h, {child_size.width + pad.horizontal(), child_size.height + pad.vertical()});
  if (!node.children.empty()) {
    auto& b = node.children[0].bounds;
    b.x = pad.left + align_offset(ax, size.width - pad.horizontal(), b.width);
    b.y = pad.top + align_offset(ay, size.height - pad.vertical(), b.height);
  }
  node.bounds = {0, 0, size.width, size.height};
  return node;
}

// The first child in the same limits; the node takes its size.
LayoutNode wrap_first(const Element& e, Tree& tree, const Limits& limits, LayoutContext& cx) {
  LayoutNode node;
  if (e.children.empty()) return node;
  node.children.push_back(layout(e.children[0], tree.children[0], limits, cx));
  node.bounds = {0, 0, node.children[0].bounds.width, node.children[0].bounds.height};
  return node;
}

LayoutNode leaf(Size s) {
  LayoutNode node;
  node.bounds = {0, 0, s.width, s.height};
  return node;
}

// Whether two layouts place the same nodes at the same places with the same paragraphs, where
// the two roots stand aside.
bool same_below(const LayoutNode& a, const LayoutNode& b) {
  // The roots' own bounds are left out because their position depends on the parent; callers
  // compare the root sizes themselves. Paragraphs are compared by handle, not by their text.
  if (a.children.size() != b.children.size() || a.paragraph != b.paragraph) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (a.children[i].bounds != b.children[i].bounds || !same_below(a.children[i], b.children[i]))
      return false;
  return true;
}

// The node the element being laid out had in the last layout, if the walk alongside it found
// one.
LayoutNode* previous_node(const LayoutContext& cx) {
  // While an element is being laid out, the top of this stack is its own entry, which layout
  // pushes before it dispatches and pops afterwards.
  return cx.previous.empty() ? nullptr : cx.previous.back().node;
}

// A layout kept in a memo or a kept subtree given again: the nodes of the last layout at the same
// place when they are the same (the last layout is thrown away once this one is made), else a
// copy of the kept one.
LayoutNode taken_again(const LayoutNode& kept, LayoutNode* previous) {
  if (!previous || previous->bounds.size() != kept.bounds.size() || !same_below(*previous, kept))
    return kept;
  // Moving avoids copying the whole subtree, at the price of emptying that place in the last
  // layout, so it may be done only after the comparison has succeeded.
  LayoutNode node = std::move(*previous);
  // The old node still has the position its parent gave it last time, which the comparison does
  // not look at, so the kept bounds are put back.
  node.bounds = kept.bounds;
  return node;
}

// The content laid out as a custom widget's only child, unless the last layout of the same key
// was made in the same limits, viewport and text defaults.
LayoutNode memo_layout(const MemoWidget& memo, const Element& e, Tree& tree, const Limits& limits,
                       LayoutContext& cx) {
  // A cast to a reference throws std::bad_any_cast if the state is of another type, so the tree
  // must hold a MemoState before its memo is laid out.
  auto& s = std::any_cast<MemoState&>(tree.state);
  const Limits l = limits.width(memo.width()).height(memo.height());
  // Everything that can alter the result must be part of this test: a new input to layout that is
  // missing here would leave stale nodes on screen. Turning off reuse_memos forces a new layout
  // even when all the rest matches.
  if (cx.reuse_memos && s.laid_out == memo.key() && s.limits == l && s.viewport == cx.viewport &&
      s.text.family == cx.text.family && s.text.size == cx.text.size)
    return taken_again(s.node, previous_node(cx));
  LayoutNode node;
  if (!e.children.empty()) {
    node.children.push_back(layout(e.children[0], tree.children[0], l, cx));
    node.bounds = {0, 0, node.children[0].bounds.width, node.children[0].bounds.height};
  } else {
    const Size size = l.resolve(memo.width(), memo.height(), {});
    node.bounds = {0, 0, size.width, size.height};
  }
  s.laid_out = memo.key();
  s.limits = l;
  s.viewport = cx.viewport;
  s.text = cx.text;
  // A copy is kept, because the returned node is handed to the parent, which writes its position
  // into it.
  s.node = node;
  return node;
}

// A kept subtree in its place: its last layout while it is laid out in the same room, viewport
// and text defaults, the content being the same (its widgets' state asking for no new layout).
LayoutNode kept_layout(const std::shared_ptr<const Element>& content, Tree& tree,
                       const Limits& limits, LayoutContext& cx) {
  show_kept(tree, content);
  auto& s = std::any_cast<ResponsiveState&>(tree.state);
  // The limits must be equal, not merely large enough: a filling or wrapping child can change with
  // any difference in room.
  if (!(cx.reuse_memos && s.limits == limits && s.viewport == cx.viewport &&
        s.text.family == cx.text.family && s.text.size == cx.text.size)) {
    s.node = layout(*content, tree.children[0], limits, cx);
    // The content sits at the holder's corner. A fixed origin also lets its bounds be compared
    // with those in the previous layout below.
    s.node.bounds.x = s.node.bounds.y = 0;
    s.limits = limits;
    s.viewport = cx.viewport;
    s.text = cx.text;
    ++s.layouts;
  }
  // The node holding the content: the last layout's when its content's nodes are the same.
  const Rect bounds{0, 0, s.node.bounds.width, s.node.bounds.height};
  // The holder is reused only if it has a single child and that child matches in position, size
  // and everything below. Otherwise a new holder is built around a copy, so that the state keeps
  // its own node for the next pass.
  if (LayoutNode* previous = previous_node(cx);
      previous && previous->children.size() == 1 && previous->bounds.size() == bounds.size() &&
      previous->children[0].bounds == s.node.bounds && same_below(previous->children[0], s.node)) {
    LayoutNode node = std::move(*previous);
    node.bounds = bounds;
    return node;
  }
  LayoutNode node;
  node.bounds = bounds;
  node.children.push_back(s.node);
  return node;
}

}  // namespace

// Dispatches on the kind of element and recurses through the helpers above, which call back into
// it for each child. The returned node's position is for the caller to set. Around the dispatch it
// maintains the stack that pairs each tree node with its node in the last layout.
LayoutNode layout(const Element& e, Tree& tree, const Limits& limits, LayoutContext& cx) {
  // Children are indexed in step in the element and the tree, so the counts must agree. A
  // responsive node is exempt because its content is built during layout and does not appear among
  // the element's children.
  assert(tree.children.size() == e.children.size() ||
         std::holds_alternative<ResponsiveData>(e.props));
  // This node's place in the last layout: its parent's child of the same index.
  LayoutNode* previous = std::exchange(cx.previous_root, nullptr);
  // The previous root is consumed by the first call, so a nested call whose place is not found
  // ends up with null instead of the root's node.
  if (!cx.previous.empty()) {
    const auto& parent = cx.previous.back();
    if (parent.node && parent.tree) {
      // The child's index is worked out from its address within the parent's vector. Integers are
      // used because the tree may not lie in that vector at all; such an address fails the range
      // checks and finds no previous node. If a Tree took 64 bytes, an address 128 past the first
      // would be index 2.
      const auto first = reinterpret_cast<std::uintptr_t>(parent.tree->children.data());
      const auto at = reinterpret_cast<std::uintptr_t>(&tree);
      const std::size_t i = (at - first) / sizeof(Tree);
      if (at >= first && i < parent.tree->children.size() && i < parent.node->children.size())
        previous = &parent.node->children[i];
    }
  }
  // Pushed before the dispatch, since children look for their parent at the top of the stack and
  // the memo helpers look there for this very node.
  cx.previous.push_back({&tree, previous});
  LayoutNode laid = std::visit(
      Overloaded{
          [&](const ContainerProps& p) {
            // The order decides which limit wins. The fixed width is applied first and raises the
            // minimum, which the cap cannot undercut: in 0..300, a width of 200 with a cap of 100
            // stays 200.
            const Limits outer = limits.width(p.width)
                                     .height(p.height)
                                     .max_width(p.max_width)
                                     .max_height(p.max_height);
            return padded(e, tree, outer, p.width, p.height, p.padding, p.align_x, p.align_y, cx);
          },
          [&](const RowProps& p) {
            if (p.wrap) return wrapping_row(p, e, tree, limits, cx);
            return flex({Axis::X, p.width, p.height, p.padding, p.spacing, p.align_y}, e, tree,
                        limits, cx);
          },
          [&](const ColumnProps& p) {
            // Here the cap comes before the fixed width, which flex applies later, so the cap
            // wins: in 0..300, a width of 200 with a cap of 100 gives 100.
            return flex({Axis::Y, p.width, p.height, p.padding, p.spacing, p.align_x}, e, tree,
                        limits.max_width(p.max_width), cx);
          },
          [&](const StackProps& p) {
            const Limits outer = limits.width(p.width).height(p.height);
            LayoutNode node;
            node.children.resize(e.children.size());
            Size size = outer.resolve(p.width, p.height, {});
            if (!e.children.empty()) {
              // The first child alone determines the stack's size; the later ones are laid out
              // within that size and cannot enlarge it.
              node.children[0] = layout(e.children[0], tree.children[0], outer, cx);
              size = outer.resolve(p.width, p.height, node.children[0].bounds.size());
            }
            for (std::size_t i = 1; i < e.children.size(); ++i)
              node.children[i] = layout(e.children[i], tree.children[i], Limits::up_to(size), cx);
            node.bounds = {0, 0, size.width, size.height};
            return node;
          },
          [&](const SpaceProps& p) { return leaf(limits.resolve(p.width, p.height, {})); },
          [&](const TextData& d) {
            const Limits l = limits.width(d.props.width).height(d.props.height);
            // Without wrapping the paragraph is shaped in infinite width, so its lines stay whole
            // even where the box is narrower.
            TextSpec spec{d.spans,
                          d.props.font,
                          d.props.size.value_or(cx.text.size),
                          d.props.line_height,
                          d.props.wrapping,
                          d.props.wrapping == Wrapping::None ? kInfinity : l.max.width,
                          false,
                          d.props.base_pitch};
            auto paragraph = cx.paragraphs->shape(spec, cx.text.family);
            // The box holds the ink too; lines that would then pass the wrap
            // width are wrapped again in the room left beside the overhang.
            InkOverhang ink = ink_overhang(*paragraph);
            // With a limit of 200, a text 198 wide and 5 of overhang, the sum of 203 passes 200.5
            // and the text is shaped again in 195. The half pixel of tolerance keeps a rounding
            // difference from causing another wrap.
            if (ink.sides() > 0 && !std::isinf(spec.max_width) &&
                paragraph->size().width + ink.sides() > spec.max_width + 0.5f) {
              spec.max_width = std::max(0.0f, spec.max_width - ink.sides());
              paragraph = cx.paragraphs->shape(spec, cx.text.family);
              // Other line breaks put other letters at the line ends, so the overhang of the first
              // shaping no longer holds.
              ink = ink_overhang(*paragraph);
            }
            // Rounded up, so that the box is never a fraction narrower or lower than its lines.
            const Size natural{std::ceil(paragraph->size().width + ink.sides()),
                               std::ceil(paragraph->size().height)};
            LayoutNode node = leaf(l.resolve(d.props.width, d.props.height, natural));
            node.paragraph = std::move(paragraph);
            return node;
          },
          [&](const ButtonProps& p) {
            return padded(e, tree, limits.width(p.width).height(p.height), p.width, p.height,
                          p.padding, Align::Start, Align::Start, cx);
          },
          [&](const MouseAreaProps&) { return wrap_first(e, tree, limits, cx); },
          [&](const OpaqueProps&) { return wrap_first(e, tree, limits, cx); },
          [&](const HoverProps&) {
            LayoutNode node = wrap_first(e, tree, limits, cx);
            // The second child is fitted into the first one's size and does not change the node's
            // own bounds, so showing it moves nothing around it.
            if (e.children.size() > 1)
              node.children.push_back(
                  layout(e.children[1], tree.children[1], Limits::up_to(node.bounds.size()), cx));
            return node;
          },
          [&](const TooltipProps& p) {
            LayoutNode node = wrap_first(e, tree, limits, cx);
            if (e.children.size() > 1) {
              const Padding pad(p.padding);
              // The tip is limited by the viewport, less its padding, and not by the element it
              // belongs to. Its box is added as a child without enlarging node.bounds, so the
              // surrounding layout takes no account of it.
              LayoutNode tip = layout(e.children[1], tree.children[1],
                                      Limits::up_to(cx.viewport).shrink(pad), cx);
              tip.bounds.x = pad.left;
              tip.bounds.y = pad.top;
              LayoutNode box;  // the tip inside its padding; placed when drawn
              box.bounds = {0, 0, tip.bounds.width + pad.horizontal(),
                            tip.bounds.height + pad.vertical()};
              box.children.push_back(std::move(tip));
              node.children.push_back(std::move(box));
            }
            return node;
          },
          [&](const SwitchProps& p) {
            return leaf(limits.resolve(Shrink, Shrink, {p.size * 2, p.size}));
          },
          [&](const ScrollableProps& p) {
            const Limits l = limits.width(p.width).height(p.height);
            const bool horizontal = p.direction != ScrollDirection::Vertical;
            const bool vertical = p.direction != ScrollDirection::Horizontal;
            // Along a scrolled axis the child gets infinite room and so reports its full length; a
            // filling child there falls back to its intrinsic size.
            const Limits child_limits{
                {}, {horizontal ? kInfinity : l.max.width, vertical ? kInfinity : l.max.height}};
            LayoutNode node;
            if (!e.children.empty())
              node.children.push_back(layout(e.children[0], tree.children[0], child_limits, cx));
            Size content = node.children.empty() ? Size{} : node.children[0].bounds.size();
            Size size = l.resolve(p.width, p.height, content);
            // Content taller than the view gives up the bar's strip: lay it out again narrower.
            const float strip =
                std::max(p.scrollbar.width, p.scrollbar.scroller_width) + 2 * p.scrollbar.margin;
            // Applies to purely vertical scrolling, and only where the view is wider than the
            // strip, so the content is left some width.
            if (p.scrollbar.beside && vertical && !horizontal && content.height > size.height &&
                size.width > strip) {
              Limits narrower = child_limits;
              // Content that has room to spare keeps its width: with a maximum of 300, content of
              // 250 and a strip of 12, this gives 262 - 12 = 250. Content of 295 is cut to 300 -
              // 12 = 288. With an infinite maximum the content's own width results.
              narrower.max.width = std::min(l.max.width, content.width + strip) - strip;
              narrower.min.width = std::min(narrower.min.width, narrower.max.width);
              node.children[0] = layout(e.children[0], tree.children[0], narrower, cx);
              content = node.children[0].bounds.size();
              // The strip counts as part of the content's width, so a shrinking view grows to hold
              // the bar beside it. The height is resolved again because narrower content may have
              // become taller.
              size = l.resolve(p.width, p.height, {content.width + strip, content.height});
            }
            node.bounds = {0, 0, size.width, size.height};
            return node;
          },
          [&](const SvgData& d) {
            const Limits l = limits.width(d.props.width).height(d.props.height);
            // With both lengths fixed the intrinsic size has no influence on the result, so the
            // source need not be measured.
            const bool fixed = d.props.width.kind == Length::Kind::Fixed &&
                               d.props.height.kind == Length::Kind::Fixed;
            return leaf(
                l.resolve(d.props.width, d.props.height, fixed ? Size{} : svg_size(d.source)));
          },
          [&](const ImageData& d) {
            const Limits l = limits.width(d.props.width).height(d.props.height);
            const Size natural = d.picture.pixels ? Size{float(d.picture.pixels->width),
                                                         float(d.picture.pixels->height)}
                                                  : Size{};
            return leaf(l.resolve(d.props.width, d.props.height, natural));
          },
          [&](const CanvasData& d) {
            // A canvas has no natural size: a shrinking one collapses to the minimum of its
            // limits, so it needs a fixed or filling length to be seen.
            const Limits l = limits.width(d.props.width).height(d.props.height);
            return leaf(l.resolve(d.props.width, d.props.height, {}));
          },
          [&](const CustomData& d) {
            if (const MemoWidget* memo = memo_of(e)) return memo_layout(*memo, e, tree, limits, cx);
            // The widget receives limits already narrowed by its own lengths and lays out children
            // through the callback, which keeps them on the same path as built-in elements. An
            // index out of range throws from at().
            LayoutArgs args{tree, limits.width(d.widget->width()).height(d.widget->height()),
                            cx.text, [&](std::size_t i, const Limits& l) {
                              return layout(e.children.at(i), tree.children.at(i), l, cx);
                            }};
            LayoutNode node = d.widget->layout(args);
            // Any position the widget set on its root is discarded, since placing the node is up
            // to the parent.
            node.bounds.x = node.bounds.y = 0;
            return node;
          },
          [&](const ResponsiveData& d) {
            if (d.content) return kept_layout(d.content, tree, limits, cx);
            // Along an unbounded axis (a scrolled column, say) the content is offered all the
            // room it wants and the node takes the content's size.
            const bool open_w = !std::isfinite(limits.max.width);
            const bool open_h = !std::isfinite(limits.max.height);
            Size size = limits.resolve(Fill, Fill, {});
            if (open_w) size.width = kInfinity;
            if (open_h) size.height = kInfinity;
            // The view is called at every layout of this node, with the size it may use, before
            // anything in the content has been measured; an open axis is passed as infinity.
            auto built = std::make_shared<const Element>(d.view(size));
            auto* s = std::any_cast<ResponsiveState>(&tree.state);
            // The tree is made anew when there is no responsive state yet, when the state belonged
            // to kept content, or when there is not exactly one child. In the remaining case the
            // existing tree is reconciled with the new content instead of being replaced.
            if (!s || s->kept || tree.children.size() != 1) {
              tree.state = ResponsiveState{};
              s = std::any_cast<ResponsiveState>(&tree.state);
              tree.children = {make_tree(*built)};
            } else {
              reconcile(tree.children[0], *built);
            }
            LayoutNode node;
            node.children.push_back(layout(*built, tree.children[0], Limits::up_to(size), cx));
            const Rect& content = node.children.back().bounds;
            // Along an open axis the node could not keep the infinite size, so it takes the
            // content's extent, but at least the minimum of its limits.
            if (open_w) size.width = std::max(limits.min.width, content.width);
            if (open_h) size.height = std::max(limits.min.height, content.height);
            node.bounds = {0, 0, size.width, size.height};
            // The state takes shared ownership of the built element, which would otherwise end
            // with this call, so that responsive_content can hand it out later.
            s->content = std::move(built);
            return node;
          },
      },
      e.props);
  cx.previous.pop_back();
  // What the node hears follows what its layout built (a responsive node's content).
  if (!tree.children.empty()) hear(tree, e);
  return laid;
}

// Returns null if the node has another kind of state, does not have exactly one child, or has no
// content stored. The pointer is borrowed from the tree's state, so it must not be held across a
// layout that replaces the content.
const Element* responsive_content(const Tree& tree) {
  const auto* s = std::any_cast<ResponsiveState>(&tree.state);
  return s && tree.children.size() == 1 ? s->content.get() : nullptr;
}

}  // namespace detail

// The default for widgets without a layout of their own: without children the size comes from the
// widget's lengths alone, otherwise the node takes the first child's size. Further children are
// not laid out here, so a widget with several has to override this.
LayoutNode Widget::layout(LayoutArgs& args) const {
  if (args.tree.children.empty()) {
    LayoutNode node;
    const Size s = args.limits.resolve(width(), height(), {});
    node.bounds = {0, 0, s.width, s.height};
    return node;
  }
  LayoutNode node;
  node.children.push_back(args.layout_child(0, args.limits));
  node.bounds = {0, 0, node.children[0].bounds.width, node.children[0].bounds.height};
  return node;
}

}  // namespace toolkit
