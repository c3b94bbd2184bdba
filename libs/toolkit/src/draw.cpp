// Drawing an element tree with its layout. Tooltips and custom overlays are
// deferred to the top layer, drawn after everything else.
#include <algorithm>
#include <cmath>
#include <utility>

#include "ink.hpp"
#include "repaint.hpp"
#include "ui_detail.hpp"

namespace toolkit::detail {
namespace {

// The comparisons are strict, so rectangles that merely share an edge do not meet: a row ending at
// y = 100 is out of a view that starts at 100.
bool intersects(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Draws the children in order, so a later one paints over an earlier. `origin` is the parent's
// place in the window, less any scroll offset, since child bounds are relative to it.
void draw_children(const Element& e, const Tree& tree, const LayoutNode& node, Point origin,
                   Cursor cursor, Color tc, DrawContext& cx) {
  // The loop ends with the shorter of elements and layout nodes, but tree.children is indexed
  // unchecked: the tree must already be reconciled with these elements.
  for (std::size_t i = 0; i < e.children.size() && i < node.children.size(); ++i) {
    const Rect b = node.children[i].bounds.translated({origin.x, origin.y});
    // A child out of sight never reaches draw() and so takes no number in cx.drawn. A walk that
    // uses cx.skip must therefore meet the same visible rectangles as the recording that numbered
    // the elements.
    if (!intersects(b, cx.visible)) continue;
    draw(e.children[i], tree.children[i], node.children[i], origin, cursor, tc, cx);
  }
}

// Runs `f` with the painter clipped to `b` and both rectangles of the context narrowed alike:
// `visible` decides what is culled, `cut_clip` what the layout check counts as cut. Nested clips
// only shrink, so 0..300 narrowed by 100..400 leaves 100..300, and the saved values come back
// afterwards for the siblings.
template <class F>
void clipped(DrawContext& cx, Rect b, bool clip, F&& f) {
  if (!clip) return f();
  const Rect saved = cx.visible, saved_cut = cx.cut_clip;
  cx.visible = cx.visible.intersection(b);
  cx.cut_clip = cx.cut_clip.intersection(b);
  cx.painter->push_clip(b);
  f();
  cx.painter->pop_clip();
  cx.visible = saved;
  cx.cut_clip = saved_cut;
}

// Gives the tip's top-left corner in the window. For Top, an anchor at x = 100 and 40 wide has its
// centre at 120, so a tip 60 wide starts at 90, its bottom edge `gap` above the anchor.
Point tooltip_position(const TooltipProps& p, Rect anchor, Size tip, Cursor cursor, Size viewport) {
  Point at;
  switch (p.position) {
    case TooltipPosition::Top:
      at = {anchor.center().x - tip.width / 2, anchor.y - p.gap - tip.height};
      break;
    case TooltipPosition::Bottom:
      at = {anchor.center().x - tip.width / 2, anchor.bottom() + p.gap};
      break;
    case TooltipPosition::Left:
      at = {anchor.x - p.gap - tip.width, anchor.center().y - tip.height / 2};
      break;
    case TooltipPosition::Right:
      at = {anchor.right() + p.gap, anchor.center().y - tip.height / 2};
      break;
    case TooltipPosition::FollowCursor: {
      // Without a pointer position the tip is placed as if the pointer stood at the anchor's
      // centre.
      const Point c = cursor.position.value_or(anchor.center());
      at = {c.x - tip.width / 2, c.y - p.gap - tip.height};
      break;
    }
  }
  if (p.snap_within_window) {
    // The lower bound is applied last, so a tip wider than the window keeps its start in sight:
    // 500 in a window of 400 gives min(x, -100), then 0. std::clamp would not allow such crossed
    // bounds.
    at.x = std::max(0.0f, std::min(at.x, viewport.width - tip.width));
    at.y = std::max(0.0f, std::min(at.y, viewport.height - tip.height));
  }
  return at;
}

void draw_switch(const SwitchProps& p, Rect b, Cursor cursor, DrawContext& cx) {
  // The style is told the real value of `on` even when the switch is disabled; the knob's side
  // below is decided separately.
  SwitchStatus status{SwitchStatus::Kind::Active, p.on};
  if (!p.on_toggle)
    status.kind = SwitchStatus::Kind::Disabled;
  else if (cursor.is_over(b))
    status.kind = SwitchStatus::Kind::Hovered;
  const SwitchStyle s = p.style ? p.style(*cx.theme, status) : default_switch(*cx.theme, status);
  const float h = b.height;
  const float radius = s.radius.value_or(h / 2);
  cx.painter->fill_quad(b, s.track, Border{s.track_border_color, s.track_border_width, radius});
  const float pad = h * s.knob_padding_ratio;
  const float k = std::max(0.0f, h - 2 * pad);
  // A disabled switch shows its knob on the off side, whatever its value.
  const bool on = p.on && status.kind != SwitchStatus::Kind::Disabled;
  // With a height of 20 and a padding ratio of 0.1, the padding is 2 and the knob 16 across: it
  // starts 2 from the left when off and 18 from the right when on.
  const Rect knob{on ? b.right() - pad - k : b.x + pad, b.y + pad, k, k};
  // Taking the padding off the radius keeps the knob's corners concentric with the track's: 10 - 2
  // = 8, which makes the knob of 16 a circle.
  cx.painter->fill_quad(
      knob, s.knob, Border{s.knob_border_color, s.knob_border_width, std::max(0.0f, radius - pad)});
}

void draw_rail(const Rail& rail, const std::optional<Rect>& track, const std::optional<Rect>& thumb,
               DrawContext& cx) {
  // thumbs() leaves both unset when there is nothing to scroll on that axis, so no bar appears.
  // The thumb is painted after its track to lie on top.
  if (!track || !thumb) return;
  if (rail.background || rail.border.width > 0)
    cx.painter->fill_quad(*track, rail.background, rail.border);
  cx.painter->fill_quad(*thumb, rail.scroller.background, rail.scroller.border);
}

}  // namespace

// Turns the stored offset, measured from the anchored side, into one from the content's start.
// With content 1000 high in a view of 400, the most is 600: a stored 0 anchored at the end gives
// 600, and 800 once the content grows to 1200, so the view stays at the end.
Vector scroll_offset(const ScrollableProps& p, const ScrollState& s, Size bounds, Size content) {
  const float mx =
      p.direction == ScrollDirection::Vertical ? 0 : std::max(0.0f, content.width - bounds.width);
  const float my = p.direction == ScrollDirection::Horizontal
                       ? 0
                       : std::max(0.0f, content.height - bounds.height);
  const float x = p.anchor_x == Anchor::End ? mx - s.offset.x : s.offset.x;
  const float y = p.anchor_y == Anchor::End ? my - s.offset.y : s.offset.y;
  // The clamp comes after the conversion, so an offset stored when the content was longer is still
  // brought into range without changing the state.
  return {std::clamp(x, 0.0f, mx), std::clamp(y, 0.0f, my)};
}

// The inverse of scroll_offset: takes an offset from the content's start and stores it from the
// anchored side. With a range of 600 and an end anchor, 450 is stored as 150.
void set_scroll_offset(const ScrollableProps& p, ScrollState& s, Size bounds, Size content,
                       Vector a) {
  const float mx =
      p.direction == ScrollDirection::Vertical ? 0 : std::max(0.0f, content.width - bounds.width);
  const float my = p.direction == ScrollDirection::Horizontal
                       ? 0
                       : std::max(0.0f, content.height - bounds.height);
  // Clamped before it is turned round, so the stored value lies between 0 and the range as well.
  // An axis that does not scroll has a range of 0 and is reset to it.
  a = {std::clamp(a.x, 0.0f, mx), std::clamp(a.y, 0.0f, my)};
  s.offset = {p.anchor_x == Anchor::End ? mx - a.x : a.x,
              p.anchor_y == Anchor::End ? my - a.y : a.y};
}

Thumbs thumbs(const ScrollableProps& p, Rect b, Size content, Vector offset) {
  Thumbs t;
  const Scrollbar& sb = p.scrollbar;
  // The rail is as wide as the wider of track and thumb, and the thumb is centred across it.
  const float rail = std::max(sb.width, sb.scroller_width);
  // Requiring content larger than the view also keeps the divisors below above zero.
  if (p.direction != ScrollDirection::Horizontal && content.height > b.height && b.height > 0) {
    const Rect track{b.right() - rail - sb.margin, b.y, rail, b.height};
    // The thumb takes the same share of the rail as the view does of the content: 400 of 1000
    // gives 160. Very long content would give a sliver, so 16 is the least, or the whole rail if
    // that is shorter.
    const float h = std::max(std::min(b.height, 16.0f), b.height * b.height / content.height);
    // The offset's share of the scroll range is applied to the room left beside the thumb: 300 of
    // 600 moves a thumb of 160 in a rail of 400 down by 120.
    const float y = b.y + (b.height - h) * (offset.y / (content.height - b.height));
    t.vertical_rail = track;
    t.vertical = Rect{track.x + (rail - sb.scroller_width) / 2, y, sb.scroller_width, h};
  }
  if (p.direction != ScrollDirection::Vertical && content.width > b.width && b.width > 0) {
    const Rect track{b.x, b.bottom() - rail - sb.margin, b.width, rail};
    const float w = std::max(std::min(b.width, 16.0f), b.width * b.width / content.width);
    const float x = b.x + (b.width - w) * (offset.x / (content.width - b.width));
    t.horizontal_rail = track;
    t.horizontal = Rect{x, track.y + (rail - sb.scroller_width) / 2, w, sb.scroller_width};
  }
  return t;
}

namespace {

void draw_node(const Element& e, const Tree& tree, const LayoutNode& node, Point origin,
               Cursor cursor, Color tc, DrawContext& cx);

// The calls noted since the last flush belong to the innermost element being drawn.
void flush(Reach& r, const DrawList& list) {
  // With no element open, the calls are passed over and count towards no reach.
  if (!r.open.empty())
    for (std::size_t i = r.scanned; i < list.ops.size(); ++i)
      r.open.back() = r.open.back().united(list.ops[i].window);
  // Moved on in either case, so that no call is counted again for an element opened later.
  r.scanned = list.ops.size();
}

// Whether every picture a recording drew still has the pixels it drew.
bool pictures_current(const std::vector<DrawOp>& ops) {
  for (const DrawOp& op : ops) {
    if (op.kind != DrawOp::Kind::Picture) continue;
    // The operation does not keep the pixels alive: once they are gone, or their version has moved
    // on, the recording cannot be used again.
    const auto px = std::static_pointer_cast<const Pixels>(op.alive.lock());
    if (!px || px->version != op.version) return false;
  }
  return true;
}

// A kept subtree recorded: its calls and the reach of its elements as the last recording made
// them, when that was made of the same layout, theme, place, clip, pointer and text colour;
// else walked, and what it noted kept for the next frame (unless it deferred an overlay, which is
// drawn after the tree and could not be taken again with it).
void draw_kept(const ResponsiveState& s, const Tree& tree, const LayoutNode& node, Point at,
               Cursor cursor, Color tc, DrawContext& cx) {
  DrawList& list = *recording_of(*cx.recording);
  Reach& r = *cx.reach;
  const std::optional<QRectF> clip =
      list.clips.empty() ? std::nullopt : std::optional<QRectF>(list.clips.back());
  const float ratio = cx.painter->pixel_ratio();
  // The kept calls are taken over unchanged, with window positions and colours already worked out,
  // so a difference in just one of these values means walking the subtree again.
  if (const KeptDrawing* k = s.drawing.get();
      k && k->layouts == s.layouts && k->theme == cx.theme_epoch && k->origin == at &&
      k->cursor == cursor.position && k->text_color == tc && k->visible == cx.visible &&
      k->viewport == cx.viewport && k->pixel_ratio == ratio && k->transform == list.transform &&
      k->clip == clip && pictures_current(k->ops)) {
    // Calls still pending belong to the enclosing element and must be counted before the kept ones
    // are appended.
    flush(r, list);
    list.ops.insert(list.ops.end(), k->ops.begin(), k->ops.end());
    // Skips the copied calls, whose reach is added from the kept rectangles instead.
    r.scanned = list.ops.size();
    const std::size_t first = cx.drawn;
    // The subtree takes as many numbers as when it was walked, so the elements after it keep
    // theirs: from 12, five kept rectangles fill 12 to 16 and the next element is 17.
    cx.drawn += k->rects.size();
    if (r.rects.size() < cx.drawn) {
      r.rects.resize(cx.drawn);
      r.sizes.resize(cx.drawn);
    }
    std::ranges::copy(k->rects, r.rects.begin() + std::ptrdiff_t(first));
    // Sizes count elements from their own position, so they hold wherever the subtree's numbering
    // starts.
    std::ranges::copy(k->sizes, r.sizes.begin() + std::ptrdiff_t(first));
    // The first rectangle is that of the subtree's root and already includes those of its
    // descendants.
    if (!r.open.empty() && !k->rects.empty()) r.open.back() = r.open.back().united(k->rects[0]);
    return;
  }
  // Dropped before the walk, so that the early return for a deferred overlay leaves no outdated
  // recording behind.
  s.drawing.reset();
  // Marks where this subtree's elements, calls and overlays begin; what is added past the first
  // two marks is what gets kept.
  const std::size_t first = cx.drawn, from = list.ops.size(), overlays = cx.overlays.size();
  draw(*s.content, tree.children[0], node, at, cursor, tc, cx);
  if (cx.overlays.size() != overlays) return;
  auto k = std::make_shared<KeptDrawing>();
  k->layouts = s.layouts;
  k->theme = cx.theme_epoch;
  k->origin = at;
  k->cursor = cursor.position;
  k->text_color = tc;
  k->visible = cx.visible;
  k->viewport = cx.viewport;
  k->pixel_ratio = ratio;
  k->transform = list.transform;
  k->clip = clip;
  k->ops.assign(list.ops.begin() + std::ptrdiff_t(from), list.ops.end());
  k->rects.assign(r.rects.begin() + std::ptrdiff_t(first),
                  r.rects.begin() + std::ptrdiff_t(cx.drawn));
  k->sizes.assign(r.sizes.begin() + std::ptrdiff_t(first),
                  r.sizes.begin() + std::ptrdiff_t(cx.drawn));
  s.drawing = std::move(k);
}

}  // namespace

// Numbers the elements in the order they are drawn, parent before children, and works in one of
// three ways. With `skip` it leaves out subtrees whose recorded reach misses the region to
// repaint; with `reach` alone it records that reach; with neither it just draws. The numbers tie a
// repaint to its recording, so both must walk the same elements in the same order.
void draw(const Element& e, const Tree& tree, const LayoutNode& node, Point origin, Cursor cursor,
          Color tc, DrawContext& cx) {
  if (!cx.reach && !cx.skip) return draw_node(e, tree, node, origin, cursor, tc, cx);
  const std::size_t index = cx.drawn++;
  if (cx.skip) {
    // The recorded size includes the element itself, so number 7 with size 4 continues at 11. An
    // element past the end of the record has no known reach and is drawn.
    if (index < cx.skip->sizes.size() && !cx.region->intersects(cx.skip->rects[index])) {
      cx.drawn = index + cx.skip->sizes[index];
      return;
    }
    return draw_node(e, tree, node, origin, cursor, tc, cx);
  }
  Reach& r = *cx.reach;
  const DrawList& list = *recording_of(*cx.recording);
  // Calls made up to here are the parent's; they are counted before this element becomes the
  // innermost one.
  flush(r, list);
  r.open.emplace_back();
  const std::size_t overlays = cx.overlays.size();
  draw_node(e, tree, node, origin, cursor, tc, cx);
  flush(r, list);
  // Now holds this element's own calls united with the reach of its children. If an overlay was
  // deferred, the huge square below replaces it, so that a repaint anywhere in the window finds
  // the element.
  QRect reached = r.open.back();
  r.open.pop_back();
  // An overlay deferred here is drawn only if this element is.
  if (cx.overlays.size() != overlays) reached = QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21);
  // A parent's reach includes each child's, so skipping the parent cannot lose a child that needs
  // repainting.
  if (!r.open.empty()) r.open.back() = r.open.back().united(reached);
  // Children finish before their parent and may already have lengthened the arrays, so these are
  // only ever grown.
  if (r.rects.size() <= index) {
    r.rects.resize(index + 1);
    r.sizes.resize(index + 1);
  }
  r.rects[index] = reached;
  r.sizes[index] = std::uint32_t(cx.drawn - index);
}

namespace {

// Whether a layer of a stack `size` big hides all of it: through a kept subtree and an opaque
// layer, a box filled with an opaque colour, square-cornered, over the whole stack.
bool hides_stack(const Element& layer, const LayoutNode& node, Size size, const Theme& theme) {
  const Element* e = &layer;
  const LayoutNode* n = &node;
  // Measured from the stack's top-left, since a layer's bounds are relative to the stack.
  Point at = n->bounds.position();
  for (;;) {
    // Steps inwards through wrappers that paint nothing themselves, adding up their offsets, until
    // something else is found. A wrapper without a layout child also ends the walk, and then fails
    // the container test below.
    const auto* kept = std::get_if<ResponsiveData>(&e->props);
    const bool through = (kept && kept->content) || std::holds_alternative<OpaqueProps>(e->props);
    if (!through || n->children.empty()) break;
    e = kept && kept->content ? kept->content.get()
        : e->children.empty() ? nullptr
                              : &e->children[0];
    if (!e) return false;
    n = &n->children[0];
    at = {at.x + n->bounds.x, at.y + n->bounds.y};
  }
  const auto* box = std::get_if<ContainerProps>(&e->props);
  // The answer is no wherever full cover cannot be shown: a wrong yes would leave out layers that
  // can be seen.
  if (!box || !box->style) return false;
  const ContainerStyle s = box->style(theme);
  const auto* fill = s.background ? std::get_if<Color>(&*s.background) : nullptr;
  const Radius& r = s.border.radius;
  if (!fill || fill->a < 1 || r.top_left > 0 || r.top_right > 0 || r.bottom_right > 0 ||
      r.bottom_left > 0)
    return false;
  // Allows for rounding in layout: a box 799.995 wide still covers a stack of 800.
  constexpr float kSlack = 0.01f;
  return at.x <= kSlack && at.y <= kSlack && at.x + n->bounds.width >= size.width - kSlack &&
         at.y + n->bounds.height >= size.height - kSlack;
}

// Draws one element by its kind and hands its children on to draw(), passing down its window
// position, the pointer and the text colour. The painter state and context fields it changes for
// the children are put back before it returns, so siblings start from the same state.
void draw_node(const Element& e, const Tree& tree, const LayoutNode& node, Point origin,
               Cursor cursor, Color tc, DrawContext& cx) {
  const Rect b = node.bounds.translated({origin.x, origin.y});
  const Point at = b.position();
  Painter& painter = *cx.painter;
  std::visit(
      Overloaded{
          [&](const ContainerProps& p) {
            const ContainerStyle s = p.style ? p.style(*cx.theme) : ContainerStyle{};
            // A style with nothing to show makes no paint call.
            if (s.background || s.border.width > 0 || s.shadow.color.a > 0)
              painter.fill_quad(b, s.background, s.border, s.shadow);
            // Told before the children are drawn, and only for the part in sight.
            report_cover(cx, b.intersection(cx.visible), s.background);
            clipped(cx, b, p.clip, [&] {
              draw_children(e, tree, node, at, cursor, s.text_color.value_or(tc), cx);
            });
          },
          [&](const RowProps&) { draw_children(e, tree, node, at, cursor, tc, cx); },
          [&](const ColumnProps&) { draw_children(e, tree, node, at, cursor, tc, cx); },
          [&](const StackProps&) {
            // A layer sees the pointer only if no opaque layer above it covers it.
            std::vector<bool> covered(e.children.size(), false);
            bool above = false;
            // Goes from the top layer down, so covered[i] speaks of the layers above i and not of
            // i itself. Once one blocks the pointer, all those below are covered and blocks() is
            // not asked again.
            for (std::size_t i = e.children.size(); i-- > 0;) {
              covered[i] = above;
              if (!above && cursor.position)
                above =
                    blocks(e.children[i], tree.children[i], node.children[i], at, *cursor.position);
            }
            // The layers under one that hides the whole stack are not drawn: a screen over the
            // pages paints the window once, not the pages and then itself. The layout check
            // sees every layer as before.
            std::size_t from = 0;
            // Searches from the top and stops at the first layer that hides the stack. Layer 0 is
            // not tested, as nothing lies under it: with three layers, 2 and then 1 are tried.
            if (!cx.report)
              for (std::size_t i = e.children.size(); i-- > 1 && from == 0;)
                if (i < node.children.size() &&
                    hides_stack(e.children[i], node.children[i], b.size(), *cx.theme))
                  from = i;
            if (from > 0) painter.keep_undrawn_pictures();
            // A covered layer gets an empty cursor and so shows no hover.
            for (std::size_t i = from; i < e.children.size(); ++i)
              draw(e.children[i], tree.children[i], node.children[i], at,
                   covered[i] ? Cursor{} : cursor, tc, cx);
          },
          [&](const SpaceProps&) {},
          [&](const TextData& d) {
            if (!node.paragraph) return;
            const float h = node.paragraph->size().height;
            const float dy = align_offset(d.props.align_y, b.height, h);
            const Color color = d.props.color.value_or(tc);
            const InkOverhang ink = ink_overhang(*node.paragraph);
            // The box is narrowed by the room the ink needs beyond the text: with 2 on the left
            // and 3 in all, a box at x = 10 and 100 wide becomes one at 12 and 97 wide.
            const Rect at{b.x + ink.left, b.y + dy, std::max(0.0f, b.width - ink.sides()), h};
            // A recording outlives this call, so it is handed the shared paragraph and not just a
            // reference.
            if (cx.recording)
              draw_owned_text(painter, *cx.recording, node.paragraph, at, d.props.align_x, color);
            else
              painter.draw_text(*node.paragraph, at, d.props.align_x, color);
            // Text that is all but transparent is left out of the layout check.
            if (cx.report && color.a > 0.05f) {
              // The one colour its letters are drawn in: the element's, unless its spans have
              // their own, which they then share.
              std::optional<Color> letters = color;
              // A span without its own colour counts with the element's. Two red spans give red; a
              // red one followed by a plain one in black text gives no single colour, and the
              // search ends.
              bool first = true;
              for (const Span& span : d.spans) {
                const Color own = span.color.value_or(color);
                if (first) letters = own;
                if (!first && letters != own) letters.reset();
                first = false;
                if (!letters) break;
              }
              report_text(*cx.report, *node.paragraph, b, at, d.props.align_x, cx.cut_clip,
                          cx.visible, cx.view, cx.layer, letters);
            }
          },
          [&](const ButtonProps& p) {
            // The cast throws if the node holds another kind of state, so the tree must have been
            // reconciled with this element.
            const auto& state = std::any_cast<const ButtonState&>(tree.state);
            // Without an `on_press` the button stays disabled wherever the pointer is. A held
            // button looks pressed only while the pointer is over it.
            ButtonStatus status = ButtonStatus::Disabled;
            if (p.on_press)
              status = cursor.is_over(b)
                           ? (state.pressed ? ButtonStatus::Pressed : ButtonStatus::Hovered)
                           : ButtonStatus::Active;
            const ButtonStyle s =
                p.style ? p.style(*cx.theme, status) : default_button(*cx.theme, status);
            if (s.background || s.border.width > 0 || s.shadow.color.a > 0)
              painter.fill_quad(b, s.background, s.border, s.shadow);
            report_cover(cx, b.intersection(cx.visible), s.background);
            clipped(cx, b, p.clip,
                    [&] { draw_children(e, tree, node, at, cursor, s.text_color, cx); });
          },
          [&](const MouseAreaProps&) { draw_children(e, tree, node, at, cursor, tc, cx); },
          [&](const OpaqueProps& p) {
            // The layer's order and its `keeps_clear` apply to this subtree alone and are put back
            // for the siblings.
            const auto saved = std::exchange(cx.layer, report_order(cx));
            const bool saved_clear = std::exchange(cx.keeps_clear, p.keeps_clear);
            draw_children(e, tree, node, at, cursor, tc, cx);
            cx.layer = saved;
            cx.keeps_clear = saved_clear;
          },
          [&](const HoverProps&) {
            if (e.children.empty()) return;
            draw(e.children[0], tree.children[0], node.children[0], at, cursor, tc, cx);
            // The second child is drawn over the first, and only while the pointer is inside the
            // whole element.
            if (e.children.size() > 1 && cursor.is_over(b))
              draw(e.children[1], tree.children[1], node.children[1], at, cursor, tc, cx);
          },
          [&](const TooltipProps& p) {
            if (e.children.empty()) return;
            draw(e.children[0], tree.children[0], node.children[0], at, cursor, tc, cx);
            if (e.children.size() < 2 || !cursor.is_over(b)) return;
            // The tip's box; the tip's content is that box's own first child.
            const LayoutNode& box = node.children[1];
            const Point pos = tooltip_position(p, b, box.bounds.size(), cursor, cx.viewport);
            // The element, tree, layout and context are captured by reference, so they must
            // outlive the run of the overlays. The position is copied, being local to this call.
            cx.overlays.push_back({[&e, &tree, &box, &p, pos, &cx] {
              const ContainerStyle s = p.style ? p.style(*cx.theme) : default_tooltip(*cx.theme);
              const Rect r{pos.x, pos.y, box.bounds.width, box.bounds.height};
              cx.painter->fill_quad(r, s.background, s.border, s.shadow);
              report_cover(cx, r, s.background);
              const Rect saved = cx.visible;
              // The tip may lie outside what was visible around its anchor, so culling is widened
              // to the whole window while it is drawn.
              cx.visible = {0, 0, cx.viewport.width, cx.viewport.height};
              draw(e.children[1], tree.children[1], box.children[0], pos, Cursor{},
                   s.text_color.value_or(cx.theme->palette.text), cx);
              cx.visible = saved;
            }});
          },
          [&](const SwitchProps& p) { draw_switch(p, b, cursor, cx); },
          [&](const ScrollableProps& p) {
            const auto& state = std::any_cast<const ScrollState&>(tree.state);
            // Without a child the content is empty, which makes the scroll range 0 and leaves out
            // both bars.
            const Size content = node.children.empty() ? Size{} : node.children[0].bounds.size();
            const ScrollableStatus status = state.drag != ScrollState::Drag::None
                                                ? ScrollableStatus::Dragged
                                            : cursor.is_over(b) ? ScrollableStatus::Hovered
                                                                : ScrollableStatus::Active;
            const ScrollableStyle s =
                p.style ? p.style(*cx.theme, status) : default_scrollable(*cx.theme, status);
            if (s.container.background || s.container.border.width > 0)
              painter.fill_quad(b, s.container.background, s.container.border, s.container.shadow);
            const Vector off = scroll_offset(p, state, b.size(), content);
            report_cover(cx, b.intersection(cx.visible), s.container.background);
            std::size_t inner_view = 0;
            clipped(cx, b, true, [&] {
              // What scrolls out of the view is out of sight, not cut.
              const Rect saved_cut = cx.cut_clip;
              // Each scrollable gets a view number of its own, so the report can tell its content
              // from what lies outside.
              const std::size_t saved_view = std::exchange(cx.view, ++cx.views);
              inner_view = cx.view;
              cx.cut_clip = {-1e9f, -1e9f, 2e9f, 2e9f};
              // Rows scrolled out of the box still have positions in the window; without this, a
              // pointer outside the box could hover one of them.
              const Cursor inner = cursor.is_over(b) ? cursor : Cursor{};
              // Scrolling just shifts the children's origin: with the box at y = 50 and an offset
              // of 300, a row at 500 is drawn at 250.
              draw_children(e, tree, node, {at.x - off.x, at.y - off.y}, inner,
                            s.container.text_color.value_or(tc), cx);
              cx.cut_clip = saved_cut;
              cx.view = saved_view;
            });
            // Drawn after the content and outside its clip, so the bars lie over the rows.
            const Thumbs t = thumbs(p, b, content, off);
            draw_rail(s.vertical, t.vertical_rail, t.vertical, cx);
            draw_rail(s.horizontal, t.horizontal_rail, t.horizontal, cx);
            // A vertical bar that keeps no strip of its own runs over the rows' ends.
            if (t.vertical_rail && !p.scrollbar.beside)
              report_scroll_bar(cx, t.vertical_rail->intersection(cx.visible), inner_view);
          },
          [&](const SvgData& d) {
            const SvgStyle s = d.props.style ? d.props.style(*cx.theme) : SvgStyle{};
            painter.draw_svg(d.source, b, s.color);
            // An icon in its own colours is always reported; a tinted one only if the tint can be
            // seen.
            if (!s.color || s.color->a > 0.05f) report_icon(cx, b.intersection(cx.visible));
          },
          [&](const ImageData& d) { painter.draw_picture(d.picture, b); },
          [&](const CanvasData& d) {
            painter.push_translation({b.x, b.y});
            d.program->draw(tree.state, painter, *cx.theme, b, cursor);
            painter.pop_translation();
          },
          [&](const CustomData& d) {
            DrawArgs args{tree,
                          painter,
                          *cx.theme,
                          b,
                          cursor,
                          tc,
                          [&] { draw_children(e, tree, node, at, cursor, tc, cx); }};
            if (cx.report)
              args.report_text = [&cx](const Paragraph& p, Rect box, Rect at, TextAlign align,
                                       bool scrolls) {
                // Text that scrolls in its box counts as a view of its own with no cut edge; other
                // text is cut by its box and by the clips around it.
                const std::size_t view = scrolls ? ++cx.views : cx.view;
                const Rect clip =
                    scrolls ? Rect{-1e9f, -1e9f, 2e9f, 2e9f} : cx.cut_clip.intersection(box);
                report_text(*cx.report, p, box, at, align, clip, cx.visible.intersection(box), view,
                            cx.layer);
              };
            d.widget->draw(args);
            if (auto overlay = d.widget->overlay(tree, b)) {
              // The item is moved into the callback, which keeps its element alive until the
              // overlays run.
              cx.overlays.push_back({[overlay = std::move(*overlay), &cx] {
                // The tree is made afresh at each draw, so nothing in such an overlay keeps state
                // between frames.
                Tree t = make_tree(*overlay.element);
                const LayoutNode n =
                    layout(*overlay.element, t, Limits::up_to(cx.viewport), *cx.layout);
                draw(*overlay.element, t, n, overlay.position, Cursor{}, cx.theme->palette.text,
                     cx);
              }});
            }
          },
          [&](const ResponsiveData&) {
            const Element* content = responsive_content(tree);
            // Until the content has been built and laid out there is nothing to draw.
            if (!content || node.children.empty()) return;
            const auto& s = std::any_cast<const ResponsiveState&>(tree.state);
            // Recording a whole frame, nothing drawn: a kept subtree's calls may be taken again.
            if (s.kept && cx.reach && !cx.region && !cx.report && cx.recording)
              return draw_kept(s, tree, node.children[0], at, cursor, tc, cx);
            draw(*content, tree.children[0], node.children[0], at, cursor, tc, cx);
          },
      },
      e.props);
}

}  // namespace
}  // namespace toolkit::detail

namespace toolkit {
void Widget::draw(DrawArgs& args) const {
  // An empty function would throw when called, so it is tested first.
  if (args.draw_children) args.draw_children();
}
}  // namespace toolkit
