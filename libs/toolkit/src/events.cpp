// Event routing, pointer interaction, operations and opaque-layer hit tests.
// Every child of a row, column or container sees every event (so a focused
// field hears the press elsewhere that unfocuses it); a stack offers an event
// from its top layer down and stops at the first that captures it.
#include <cmath>

#include "ui_detail.hpp"

namespace toolkit::detail {
namespace {

Status merge(Status a, Status b) {
  return a == Status::Captured || b == Status::Captured ? Status::Captured : Status::Ignored;
}

// Does not stop at a capture: if the first of three children captures, the other two still get the
// event and the result is Captured. The loop ends at the shorter of the element and layout lists,
// while tree.children must reach at least as far.
Status update_children(const Element& e, Tree& tree, const LayoutNode& node, Point origin,
                       const Event& event, Cursor cursor, UpdateContext& cx) {
  Status s = Status::Ignored;
  for (std::size_t i = 0; i < e.children.size() && i < node.children.size(); ++i)
    s = merge(s,
              update(e.children[i], tree.children[i], node.children[i], origin, event, cursor, cx));
  return s;
}

// Only a move carries a position here. Other events give nullopt, so a scrollbar drag ignores
// them.
std::optional<Point> pointer_position(const Event& event) {
  if (auto* m = std::get_if<event::PointerMoved>(&event)) return m->position;
  return std::nullopt;
}

bool is_left_press(const Event& e) {
  auto* p = std::get_if<event::PointerPressed>(&e);
  return p && p->button == MouseButton::Left;
}
bool is_left_release(const Event& e) {
  auto* p = std::get_if<event::PointerReleased>(&e);
  return p && p->button == MouseButton::Left;
}

// A left press the widget captured holds the pointer for it until the left button is released.
void hold_pointer(Tree& tree, const Event& event, bool captured, UpdateContext& cx) {
  // Only a captured press starts a hold. It marks both this widget's tree node, which later events
  // consult, and cx.took_hold, which tells the caller of update that a hold began.
  if (is_left_press(event) && captured) tree.holds_pointer = cx.took_hold = true;
  // Runs after the widget has handled the event, so the release itself is still delivered with the
  // held pointer. The hold ends whether or not the release was captured.
  if (is_left_release(event)) tree.holds_pointer = false;
}

// Hover events only track entering and leaving and are never captured, so other areas can track
// them too. The remaining events count only while the cursor is over the area.
Status update_mouse_area(const MouseAreaProps& p, MouseAreaState& s, Rect b, const Event& event,
                         Cursor cursor, Shell& shell) {
  const bool over = cursor.is_over(b);
  if (std::holds_alternative<event::PointerMoved>(event) ||
      std::holds_alternative<event::PointerLeft>(event) ||
      std::holds_alternative<event::HoverRefresh>(event)) {
    // Messages go out on a change only, so moving about inside the area publishes on_enter once.
    // HoverRefresh runs the same comparison, so the hover state can change without a pointer move.
    if (over != s.hovered) {
      s.hovered = over;
      if (over && p.on_enter) shell.publish(*p.on_enter);
      if (!over && p.on_exit) shell.publish(*p.on_exit);
    }
    // The position is reported relative to the area's corner: with the area at (100, 50) and the
    // pointer at (130, 70) the handler gets (30, 20). Dereferencing the position relies on is_over
    // being false for a cursor without one.
    if (over && p.on_move && std::holds_alternative<event::PointerMoved>(event))
      shell.publish(p.on_move(Point{cursor.position->x - b.x, cursor.position->y - b.y}));
    return Status::Ignored;
  }
  if (!over) return Status::Ignored;
  Status status = Status::Ignored;
  // The event is captured only if there is a message for it. An area without on_press therefore
  // lets a press go on to whatever lies behind.
  auto send = [&](const std::optional<std::any>& m) {
    if (!m) return;
    shell.publish(*m);
    status = Status::Captured;
  };
  if (auto* press = std::get_if<event::PointerPressed>(&event)) {
    if (press->button == MouseButton::Left) {
      send(p.on_press);
      // A double click publishes on_press first and on_double_click after it. A third click in a
      // row publishes only on_press.
      if (press->clicks == 2) send(p.on_double_click);
    } else if (press->button == MouseButton::Right) {
      send(p.on_right_press);
    }
  } else if (is_left_release(event)) {
    // Needs no earlier press on this area: a left button pressed elsewhere and let go here counts
    // too.
    send(p.on_release);
  }
  return status;
}

// Handles a running scrollbar drag, then a press on a rail, then the content, then the viewport
// report and last the wheel. The earlier steps return when they take the event, so a press on a
// bar does not reach the content under it.
Status update_scrollable(const ScrollableProps& p, const Element& e, Tree& tree,
                         const LayoutNode& node, Rect b, const Event& event, Cursor cursor,
                         UpdateContext& cx) {
  // The reference cast throws std::bad_any_cast if the state belongs to another kind of element,
  // so the tree must already match the element tree.
  auto& state = std::any_cast<ScrollState&>(tree.state);
  const Size content = node.children.empty() ? Size{} : node.children[0].bounds.size();
  const Vector off = scroll_offset(p, state, b.size(), content);
  const Thumbs t = thumbs(p, b, content, off);
  // Reads the offset back and compares it with the one at entry, so a request that moves nothing,
  // such as scrolling on at the end, does not mark cx.scrolled.
  auto scroll_to = [&](Vector abs) {
    set_scroll_offset(p, state, b.size(), content, abs);
    if (scroll_offset(p, state, b.size(), content) != off) cx.scrolled = true;
  };

  // The scrollbars come before the content.
  if (state.drag != ScrollState::Drag::None) {
    // Takes the position from the event and not from the cursor, so the drag goes on when the
    // pointer leaves the scrollable or the cursor was hidden from it.
    if (auto pos = pointer_position(event)) {
      if (state.drag == ScrollState::Drag::Vertical && t.vertical) {
        // Room is how far the thumb can travel. With a rail at 0 of height 200, a thumb of 50,
        // grab 0.5 and the pointer at 100, room is 150 and frac is (100 - 25) / 150 = 0.5. Content
        // of 800 in a view of 200 then scrolls to 0.5 * 600 = 300. A thumb as long as its rail
        // gives 0 instead of dividing by zero.
        const float room = t.vertical_rail->height - t.vertical->height;
        const float frac =
            room > 0 ? (pos->y - t.vertical_rail->y - state.grab * t.vertical->height) / room : 0;
        scroll_to({off.x, std::clamp(frac, 0.0f, 1.0f) * (content.height - b.height)});
      } else if (state.drag == ScrollState::Drag::Horizontal && t.horizontal) {
        const float room = t.horizontal_rail->width - t.horizontal->width;
        const float frac =
            room > 0 ? (pos->x - t.horizontal_rail->x - state.grab * t.horizontal->width) / room
                     : 0;
        scroll_to({std::clamp(frac, 0.0f, 1.0f) * (content.width - b.width), off.y});
      }
      // Each move during a drag is captured, even if the dragged bar is no longer there, so the
      // content does not react to it.
      return Status::Captured;
    }
    // Only the left release ends the drag. Events that are neither moves nor left releases fall
    // through to the content as usual.
    if (is_left_release(event)) {
      state.drag = ScrollState::Drag::None;
      return Status::Captured;
    }
  }
  if (is_left_press(event) && cursor.position) {
    const Point c = *cursor.position;
    auto grab = [&](const std::optional<Rect>& rail, const std::optional<Rect>& thumb,
                    bool vertical) {
      // Testing the rail and then dereferencing the thumb relies on thumbs setting both or neither
      // for an axis.
      if (!rail || !rail->contains(c)) return false;
      if (!thumb->contains(c)) {
        // A press on the rail centres the thumb there, then drags it.
        const float room = vertical ? rail->height - thumb->height : rail->width - thumb->width;
        // Subtracting half the thumb puts its middle under the pointer: pressing at 100 on a rail
        // of 200 with a thumb of 50 gives (100 - 25) / 150 = 0.5. Near the rail's ends the
        // fraction leaves the range 0 to 1 and is clamped below.
        const float frac = room > 0 ? ((vertical ? c.y - rail->y : c.x - rail->x) -
                                       (vertical ? thumb->height : thumb->width) / 2) /
                                          room
                                    : 0;
        const float f = std::clamp(frac, 0.0f, 1.0f);
        scroll_to(vertical ? Vector{off.x, f * (content.height - b.height)}
                           : Vector{f * (content.width - b.width), off.y});
        // Matches the centring above, so the next move at the same spot computes the same offset
        // and the thumb does not jump.
        state.grab = 0.5f;
      } else {
        // Stored as a fraction of the thumb's length, not a distance: 10 into a thumb of 40 is
        // 0.25. The drag code multiplies it by the current length, so the grip stays in proportion
        // if the thumb is resized.
        state.grab = vertical ? (c.y - thumb->y) / thumb->height : (c.x - thumb->x) / thumb->width;
      }
      state.drag = vertical ? ScrollState::Drag::Vertical : ScrollState::Drag::Horizontal;
      return true;
    };
    // The vertical bar is tried first and short-circuits the other, so where the rails overlap
    // only a vertical drag starts.
    if (grab(t.vertical_rail, t.vertical, true) || grab(t.horizontal_rail, t.horizontal, false))
      return Status::Captured;
  }

  // Outside the view the content still gets the event but no cursor. Parts scrolled out of sight
  // then cannot be hit, while hovered widgets can still notice the pointer leaving.
  const Cursor inner = cursor.is_over(b) ? cursor : Cursor{};
  Status status = Status::Ignored;
  // The content's origin moves back by the scroll offset: a view at y 100 scrolled by 30 puts the
  // content at 70. The cursor stays in absolute coordinates.
  if (!e.children.empty())
    status = update(e.children[0], tree.children[0], node.children[0], {b.x - off.x, b.y - off.y},
                    event, inner, cx);

  // Reports wait for HoverRefresh, so several scroll steps before it give one report. The offset
  // is read again here because the content has just been updated and the value from entry may be
  // old.
  if (std::holds_alternative<event::HoverRefresh>(event) && p.on_scroll) {
    const Vector now = scroll_offset(p, state, b.size(), content);
    // The largest possible offsets, used to scale the position to 0 to 1: offset 300 with content
    // 800 in a view of 200 gives 300 / 600 = 0.5. If the content fits, the maximum is 0 and so is
    // the scaled value.
    const float mx = std::max(0.0f, content.width - b.width),
                my = std::max(0.0f, content.height - b.height);
    const Viewport vp{now, {mx > 0 ? now.x / mx : 0, my > 0 ? now.y / my : 0}, b, content};
    if (state.notified != vp) {
      // Remembered before the handler runs, so a handler that returns no message is not asked
      // again about the same viewport. Bounds and content size are part of the comparison, so a
      // resize is reported too.
      state.notified = vp;
      // A handler that gives no message lets the report pass: nothing is published, so the
      // application is not updated (nor its view built again) for what it does not read.
      if (std::any m = p.on_scroll(vp); m.has_value()) cx.shell->publish(std::move(m));
    }
  }
  // Content that captured the wheel, such as a nested scrollable, keeps this one from scrolling as
  // well.
  if (status == Status::Captured) return status;
  if (auto* wheel = std::get_if<event::WheelScrolled>(&event); wheel && cursor.is_over(b)) {
    // A delta in lines is multiplied by 60 and any other unit is used as it is. As the delta is
    // subtracted from the offset, one line of +1 takes an offset of 100 to 40.
    const float unit = wheel->unit == event::WheelScrolled::Unit::Lines ? 60.0f : 1.0f;
    Vector d{wheel->delta.x * unit, wheel->delta.y * unit};
    // A vertical wheel moves a horizontal-only scrollable sideways.
    if (p.direction == ScrollDirection::Horizontal && d.x == 0) d = {d.y, 0};
    scroll_to({off.x - d.x, off.y - d.y});
    // Captured even if the offset could not change, so an outer scrollable does not start moving
    // when this one reaches its end.
    return Status::Captured;
  }
  return Status::Ignored;
}

// An event reaching a kept subtree may change the state of its widgets, and so what they draw:
// the recording kept is dropped. The hover refresh changes only what none of the toolkit's own
// kinds draws (what a mouse area or a scrollable last reported), so it spares a subtree without
// widgets of other kinds.
void disturb(Tree& tree, const Event& event) {
  // Without a kept recording there is nothing to drop. With one, tree.hears decides whether a
  // hover refresh may leave it in place.
  auto& s = std::any_cast<ResponsiveState&>(tree.state);
  if (!s.drawing) return;
  if (std::holds_alternative<event::HoverRefresh>(event) && (tree.hears & kHearsOther) == 0) return;
  s.drawing.reset();
}

}  // namespace

// Gives the bit that update looks for in tree.hears to skip subtrees. Pointer events give 0, which
// turns the skipping off.
std::uint8_t heard_as(const Event& event) {
  if (is_pointer_event(event)) return 0;
  return std::holds_alternative<event::HoverRefresh>(event) ? kHearsHover : kHearsOther;
}

Status update(const Element& e, Tree& tree, const LayoutNode& node, Point origin,
              const Event& event, Cursor cursor, UpdateContext& cx) {
  // A subtree none of whose bits match is left out entirely, which also spares the recordings kept
  // inside it. Needs of 0 visits everything.
  if (cx.needs != 0 && (tree.hears & cx.needs) == 0) return Status::Ignored;
  // Layout bounds are relative to the parent, so the origin is added on the way down: bounds at
  // (5, 5) under origin (10, 20) give (15, 25), which becomes the origin for the children.
  const Rect b = node.bounds.translated({origin.x, origin.y});
  const Point at = b.position();
  Shell& shell = *cx.shell;
  return std::visit(
      Overloaded{
          [&](const ContainerProps&) {
            return update_children(e, tree, node, at, event, cursor, cx);
          },
          [&](const RowProps&) { return update_children(e, tree, node, at, event, cursor, cx); },
          [&](const ColumnProps&) { return update_children(e, tree, node, at, event, cursor, cx); },
          [&](const StackProps&) {
            Cursor c = cursor;
            // Counts down from the last layer, which is the top one: with three layers i takes 2,
            // 1 and 0. Each layer needs its own tree and layout node at the same index.
            for (std::size_t i = e.children.size(); i-- > 0;) {
              if (update(e.children[i], tree.children[i], node.children[i], at, event, c, cx) ==
                  Status::Captured)
                return Status::Captured;
              // Below a layer that blocks this point the cursor is hidden but the event still goes
              // on, so lower layers can end a hover or lose focus without being hit through the
              // layer above.
              if (c.position &&
                  blocks(e.children[i], tree.children[i], node.children[i], at, *c.position))
                c = Cursor{};
            }
            return Status::Ignored;
          },
          [&](const SpaceProps&) { return Status::Ignored; },
          [&](const TextData&) { return Status::Ignored; },
          [&](const ButtonProps& p) {
            // The content goes first, so a button nested inside this one takes the press for
            // itself.
            if (update_children(e, tree, node, at, event, cursor, cx) == Status::Captured)
              return Status::Captured;
            auto& state = std::any_cast<ButtonState&>(tree.state);
            // A button without a message is disabled. Clearing the flag means that losing on_press
            // in the middle of a press cannot lead to a click if the message comes back before the
            // release.
            if (!p.on_press) {
              state.pressed = false;
              return Status::Ignored;
            }
            if (is_left_press(event) && cursor.is_over(b)) {
              state.pressed = true;
              return Status::Captured;
            }
            // A click needs both ends: the press arms the button and the release publishes only if
            // still over it. Releasing outside cancels the click but is captured all the same.
            if (is_left_release(event) && state.pressed) {
              state.pressed = false;
              if (cursor.is_over(b)) shell.publish(*p.on_press);
              return Status::Captured;
            }
            return Status::Ignored;
          },
          [&](const MouseAreaProps& p) {
            if (update_children(e, tree, node, at, event, cursor, cx) == Status::Captured)
              return Status::Captured;
            return update_mouse_area(p, std::any_cast<MouseAreaState&>(tree.state), b, event,
                                     cursor, shell);
          },
          [&](const OpaqueProps&) {
            const Status s = update_children(e, tree, node, at, event, cursor, cx);
            // Presses and wheel turns over the area stop here even if the content ignored them.
            // Keyboard events, HoverRefresh and PointerLeft pass on.
            if (s == Status::Captured) return s;
            // While a widget below holds the pointer its drag and release pass through.
            const bool pointer =
                std::holds_alternative<event::PointerPressed>(event) ||
                std::holds_alternative<event::WheelScrolled>(event) ||
                (!cx.held && (std::holds_alternative<event::PointerReleased>(event) ||
                              std::holds_alternative<event::PointerMoved>(event)));
            return pointer && cursor.is_over(b) ? Status::Captured : Status::Ignored;
          },
          [&](const HoverProps&) {
            if (e.children.empty()) return Status::Ignored;
            // The overlay takes part only while the cursor is over the whole element, and goes
            // before the base. What it does not capture still reaches the base.
            if (e.children.size() > 1 && cursor.is_over(b) &&
                update(e.children[1], tree.children[1], node.children[1], at, event, cursor, cx) ==
                    Status::Captured)
              return Status::Captured;
            return update(e.children[0], tree.children[0], node.children[0], at, event, cursor, cx);
          },
          [&](const TooltipProps&) {
            if (e.children.empty()) return Status::Ignored;
            return update(e.children[0], tree.children[0], node.children[0], at, event, cursor, cx);
          },
          [&](const SwitchProps& p) {
            if (p.on_toggle && is_left_press(event) && cursor.is_over(b)) {
              // Publishes the opposite of the current value without storing it. The switch looks
              // changed only once the application builds a new element with the new value of on.
              shell.publish(p.on_toggle(!p.on));
              return Status::Captured;
            }
            return Status::Ignored;
          },
          [&](const ScrollableProps& p) {
            return update_scrollable(p, e, tree, node, b, event, cursor, cx);
          },
          [&](const SvgData&) { return Status::Ignored; },
          [&](const ImageData&) { return Status::Ignored; },
          [&](const CanvasData& d) {
            // A layer above or a scrollable may have emptied the cursor on the way down. While
            // this widget holds the pointer it gets cx.pointer instead, so a drag goes on outside
            // its bounds.
            const Cursor seen = tree.holds_pointer ? cx.pointer : cursor;
            auto action = d.program->update_at(tree.state, event, b, seen, shell.now());
            const bool captured = action && action->capture;
            hold_pointer(tree, event, captured, cx);
            if (!action) return Status::Ignored;
            // Publishing and capturing are independent: an action may carry a message and still
            // let the event go on to others.
            if (action->message) shell.publish(std::move(*action->message));
            return captured ? Status::Captured : Status::Ignored;
          },
          [&](const CustomData& d) {
            const Cursor seen = tree.holds_pointer ? cx.pointer : cursor;
            // Children come before the widget and share its view of the pointer during a hold. If
            // one of them captures the event, the widget's own update is not called.
            if (update_children(e, tree, node, at, event, seen, cx) == Status::Captured)
              return Status::Captured;
            UpdateArgs args{tree, event, b, seen, shell};
            const Status status = d.widget->update(args);
            hold_pointer(tree, event, status == Status::Captured, cx);
            return status;
          },
          [&](const ResponsiveData&) {
            // The content lives in the tree and not in e.children, with its state and layout at
            // index 0. Until it exists there is nothing to route to.
            const Element* content = responsive_content(tree);
            if (!content || node.children.empty()) return Status::Ignored;
            // Runs before the content is asked, so the recording goes even if every widget then
            // ignores the event.
            disturb(tree, event);
            return update(*content, tree.children[0], node.children[0], at, event, cursor, cx);
          },
      },
      e.props);
}

// Finds the pointer shape by the first answer other than None. None means no opinion and lets the
// search go on, while Idle is an answer and ends it.
Interaction interaction(const Element& e, const Tree& tree, const LayoutNode& node, Point origin,
                        Cursor cursor) {
  const Rect b = node.bounds.translated({origin.x, origin.y});
  const Point at = b.position();
  auto children = [&](Point o, Cursor c) {
    for (std::size_t i = 0; i < e.children.size() && i < node.children.size(); ++i)
      if (auto r = interaction(e.children[i], tree.children[i], node.children[i], o, c);
          r != Interaction::None)
        return r;
    return Interaction::None;
  };
  // Without a position nothing can be hovered. Returning here is also what lets the code below
  // dereference cursor.position.
  if (!cursor.position) return Interaction::None;
  return std::visit(
      Overloaded{
          [&](const StackProps&) {
            for (std::size_t i = e.children.size(); i-- > 0;) {
              if (auto r =
                      interaction(e.children[i], tree.children[i], node.children[i], at, cursor);
                  r != Interaction::None)
                return r;
              // Idle instead of None stops the search, so a button under an opaque layer does not
              // show its pointer shape through it.
              if (blocks(e.children[i], tree.children[i], node.children[i], at, *cursor.position))
                return Interaction::Idle;
            }
            return Interaction::None;
          },
          [&](const ButtonProps& p) {
            if (auto r = children(at, cursor); r != Interaction::None) return r;
            return p.on_press && cursor.is_over(b) ? Interaction::Pointer : Interaction::None;
          },
          [&](const MouseAreaProps& p) {
            if (auto r = children(at, cursor); r != Interaction::None) return r;
            return cursor.is_over(b) ? p.interaction : Interaction::None;
          },
          [&](const OpaqueProps&) {
            if (auto r = children(at, cursor); r != Interaction::None) return r;
            return cursor.is_over(b) ? Interaction::Idle : Interaction::None;
          },
          [&](const HoverProps&) {
            // Same order as in update: the overlay decides first, and the base is asked only if
            // the overlay has no opinion.
            if (e.children.size() > 1 && cursor.is_over(b))
              if (auto r =
                      interaction(e.children[1], tree.children[1], node.children[1], at, cursor);
                  r != Interaction::None)
                return r;
            return e.children.empty()
                       ? Interaction::None
                       : interaction(e.children[0], tree.children[0], node.children[0], at, cursor);
          },
          [&](const TooltipProps&) {
            return e.children.empty()
                       ? Interaction::None
                       : interaction(e.children[0], tree.children[0], node.children[0], at, cursor);
          },
          [&](const SwitchProps& p) {
            return p.on_toggle && cursor.is_over(b) ? Interaction::Pointer : Interaction::None;
          },
          [&](const ScrollableProps& p) {
            if (!cursor.is_over(b)) return Interaction::None;
            const auto& state = std::any_cast<const ScrollState&>(tree.state);
            const Size content = node.children.empty() ? Size{} : node.children[0].bounds.size();
            const Vector off = scroll_offset(p, state, b.size(), content);
            const Thumbs t = thumbs(p, b, content, off);
            // Over a rail the content is not asked, in line with update_scrollable, where a press
            // there goes to the scrollbar.
            if ((t.vertical_rail && t.vertical_rail->contains(*cursor.position)) ||
                (t.horizontal_rail && t.horizontal_rail->contains(*cursor.position)))
              return Interaction::Idle;
            return children({at.x - off.x, at.y - off.y}, cursor);
          },
          [&](const CanvasData& d) { return d.program->mouse_interaction(tree.state, b, cursor); },
          [&](const CustomData& d) {
            // The widget answers before its children, the reverse of the order in update, so its
            // shape wins over theirs unless it returns None.
            if (auto r = d.widget->mouse_interaction(tree, b, cursor); r != Interaction::None)
              return r;
            return children(at, cursor);
          },
          [&](const ResponsiveData&) {
            const Element* content = responsive_content(tree);
            if (!content || node.children.empty()) return Interaction::None;
            return interaction(*content, tree.children[0], node.children[0], at, cursor);
          },
          [&](const auto&) { return children(at, cursor); },
      },
      e.props);
}

namespace {
// Lets an operation scroll without knowing the props or layout. It keeps references to both props
// and state, so it must not outlive the call it is passed to; operate creates it on the stack for
// one call.
class ScrollAdapter final : public ScrollTarget {
 public:
  ScrollAdapter(const ScrollableProps& p, ScrollState& s, Size bounds, Size content)
      : p_(p), s_(s), bounds_(bounds), content_(content) {}
  void scroll_to(std::optional<float> x, std::optional<float> y) override {
    // An axis without a value keeps its current offset: from (0, 300), scrolling to x 50 alone
    // gives (50, 300).
    const Vector now = scroll_offset(p_, s_, bounds_, content_);
    set_scroll_offset(p_, s_, bounds_, content_, {x.value_or(now.x), y.value_or(now.y)});
  }
  void scroll_by(Vector d) override {
    const Vector now = scroll_offset(p_, s_, bounds_, content_);
    set_scroll_offset(p_, s_, bounds_, content_, {now.x + d.x, now.y + d.y});
  }

 private:
  const ScrollableProps& p_;
  ScrollState& s_;
  Size bounds_, content_;
};
}  // namespace

// Visits an element before its children, passing the absolute origin down as update does, but
// without any cursor or capture: the operation reaches the whole tree apart from tooltip tips.
void operate(const Element& e, Tree& tree, const LayoutNode& node, Point origin, Operation& op) {
  const Rect b = node.bounds.translated({origin.x, origin.y});
  Point at = b.position();
  if (auto* p = std::get_if<ScrollableProps>(&e.props)) {
    auto& state = std::any_cast<ScrollState&>(tree.state);
    const Size content = node.children.empty() ? Size{} : node.children[0].bounds.size();
    ScrollAdapter adapter(*p, state, b.size(), content);
    op.scrollable(adapter, e.id, b, content);
    // Read after the operation ran, so if it scrolled, the children are visited at their new
    // positions.
    const Vector off = scroll_offset(*p, state, b.size(), content);
    at = {at.x - off.x, at.y - off.y};
  } else if (auto* c = std::get_if<CustomData>(&e.props)) {
    c->widget->operate(tree, b, op);
  } else if (std::holds_alternative<ResponsiveData>(e.props)) {
    if (const Element* content = responsive_content(tree); content && !node.children.empty()) {
      std::any_cast<ResponsiveState&>(tree.state).drawing.reset();  // it may scroll or focus
      operate(*content, tree.children[0], node.children[0], at, op);
    }
    return;
  }
  const std::size_t n = std::holds_alternative<TooltipProps>(e.props)
                            ? std::min<std::size_t>(1, e.children.size())
                            : e.children.size();
  for (std::size_t i = 0; i < n && i < node.children.size(); ++i)
    operate(e.children[i], tree.children[i], node.children[i], at, op);
}

// Tells whether an opaque element lies under the point anywhere in this subtree. Stacks use it in
// update and interaction to decide whether lower layers may see the pointer.
bool blocks(const Element& e, const Tree& tree, const LayoutNode& node, Point origin, Point p) {
  const Rect b = node.bounds.translated({origin.x, origin.y});
  // This also rules out content scrolled out of a view, since the point has to lie in the
  // scrollable's own bounds before its content is tested.
  if (!b.contains(p)) return false;  // children lie inside their parents
  if (std::holds_alternative<OpaqueProps>(e.props)) return true;
  Point at = b.position();
  if (auto* s = std::get_if<ScrollableProps>(&e.props)) {
    const Size content = node.children.empty() ? Size{} : node.children[0].bounds.size();
    const Vector off =
        scroll_offset(*s, std::any_cast<const ScrollState&>(tree.state), b.size(), content);
    // Opaque parts inside the content are tested where they appear on screen, not where they were
    // laid out.
    at = {at.x - off.x, at.y - off.y};
  } else if (std::holds_alternative<ResponsiveData>(e.props)) {
    const Element* content = responsive_content(tree);
    return content && !node.children.empty() &&
           blocks(*content, tree.children[0], node.children[0], at, p);
  }
  // The tip is left out, so an opaque element inside it does not hide the pointer from lower
  // layers.
  const std::size_t n = std::holds_alternative<TooltipProps>(e.props)
                            ? std::min<std::size_t>(1, e.children.size())
                            : e.children.size();
  for (std::size_t i = 0; i < n && i < node.children.size(); ++i)
    if (blocks(e.children[i], tree.children[i], node.children[i], at, p)) return true;
  return false;
}

}  // namespace toolkit::detail
