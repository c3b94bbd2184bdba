/*
 * Draws the marks that lie over one page and turns pointer events on it into messages. Marks are
 * kept in page units: draw multiplies them by the zoom, while update_at takes the pointer relative
 * to the bounds and divides by it. A left press is tried against the markers first and only then
 * counted as a click in the text. The click count, its time and place, and whether a drag is on
 * live in the OverlayState passed from event to event.
 */
#include "page/page_overlay.hpp"

#include <algorithm>
#include <cmath>

#include <toolkit/path.hpp>

#include "app/message.hpp"

namespace vorlan::page {
namespace {

using toolkit::Color;
using toolkit::Point;

// The low alpha of the three highlight colours lets what is beneath show through, and overlapping
// highlights add up.
constexpr Color kReading{0.24f, 0.52f, 0.86f, 0.16f};
constexpr Color kFind{0.79f, 0.39f, 0.26f, 0.12f};
constexpr Color kSelection{0.79f, 0.39f, 0.26f, 0.26f};
constexpr Color kMarker{0.56f, 0.54f, 0.50f, 1.0f};
constexpr Color kComment{0.79f, 0.39f, 0.26f, 1.0f};
constexpr Color kCaret{0.12f, 0.11f, 0.10f, 1.0f};

// The reach is a square around the marker, edges included, not a circle.
bool near(const Marker& m, float px, float py, float reach) {
  return std::abs(px - m.x) <= reach && std::abs(py - m.y) <= reach;
}

// Where markers overlap, the earliest in the list wins. The result points into the list, so it
// holds only while the list is unchanged.
template <class List>
const Marker* first_near(const List& list, float px, float py, float reach) {
  const auto it =
      std::ranges::find_if(list, [&](const Marker& m) { return near(m, px, py, reach); });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

// Both positions are in unzoomed screen pixels, so the distance allowed between clicks is the same
// at every zoom.
std::uint8_t next_click(const OverlayState& state, toolkit::Instant now, Point position) {
  if (state.last_at && now - *state.last_at < kClickInterval) {
    const float dx = position.x - state.last_position.x, dy = position.y - state.last_position.y;
    // The count goes 1, 2, 3 and back to 1, so a fourth quick click starts again as a single one.
    if (std::sqrt(dx * dx + dy * dy) < kClickDistance) return std::uint8_t(state.count % 3 + 1);
  }
  return 1;
}

bool PageOverlay::empty() const {
  return selection.empty() && find.empty() && reading.empty() && notes.empty() &&
         comments.empty() && groups.empty() && !caret;
}

const DotGroup* PageOverlay::find_group(float x, float y) const {
  for (const auto& g : groups) {
    // Half the row of dots as drawn, plus 3 of slack: three versions give 2 * 2.5 + 1.6 + 3 = 9.6.
    // Zero versions would wrap round in the subtraction, which is why the next line tests for
    // them.
    const float half = float(std::min<std::uint64_t>(g.versions, 5) - 1) * 2.5f + 1.6f + 3;
    if (g.versions > 0 && std::abs(x - g.x) <= half && std::abs(y - g.y) <= 6) return &g;
  }
  return nullptr;
}

void PageOverlay::draw(const std::any&, toolkit::Painter& painter, const toolkit::Theme&,
                       toolkit::Rect, const toolkit::Cursor&) const {
  if (empty()) return;
  const float z = zoom;
  const auto fill_rects = [&](const std::vector<Rect>& list, Color color) {
    for (const auto& r : list)
      painter.fill_rect({r.x0 * z, r.y0 * z, (r.x1 - r.x0) * z, (r.y1 - r.y0) * z}, color);
  };
  // Later fills lie on top, so the selection covers find hits and the reading highlight.
  fill_rects(reading, kReading);
  fill_rects(find, kFind);
  fill_rects(selection, kSelection);

  // The stroke scales with the zoom but never gets thinner than one pixel.
  const toolkit::Stroke marker_stroke{kMarker, std::max(0.9f * z, 1.0f)};
  for (const auto& m : notes) {
    const float t = 6 * z, X = m.x * z, Y = m.y * z;
    toolkit::Path card;
    card.rounded_rect({X - t, Y - t, 2 * t, 2 * t}, toolkit::Radius{0.3f * t});
    painter.stroke(card, marker_stroke);
    toolkit::Path lines;
    lines.move_to({X - 0.5f * t, Y - 0.35f * t}).line_to({X + 0.5f * t, Y - 0.35f * t});
    lines.move_to({X - 0.5f * t, Y + 0.35f * t}).line_to({X + 0.5f * t, Y + 0.35f * t});
    painter.stroke(lines, marker_stroke);
  }
  for (const auto& m : comments) {
    const float r = 6 * z, X = m.x * z, Y = m.y * z;
    toolkit::Path bubble;
    // A box from 0.8 r above the marker to 0.55 r below it, with a tail at the lower left reaching
    // 1.05 r down.
    bubble.move_to({X - r, Y - 0.8f * r})
        .line_to({X + r, Y - 0.8f * r})
        .line_to({X + r, Y + 0.55f * r})
        .line_to({X - 0.15f * r, Y + 0.55f * r})
        .line_to({X - 0.6f * r, Y + 1.05f * r})
        .line_to({X - 0.6f * r, Y + 0.55f * r})
        .line_to({X - r, Y + 0.55f * r})
        .close();
    painter.fill(bubble, kComment);
  }
  const toolkit::Stroke dot_stroke{kMarker, std::max(0.8f * z, 1.0f)};
  for (const auto& g : groups) {
    if (g.versions == 0) continue;
    // The index of the last dot, at most 4; the check above keeps zero versions from wrapping
    // round here.
    const std::uint64_t n = std::min<std::uint64_t>(g.versions, 5) - 1;
    // Centres the row on g.x: with five dots, 5 apart, the first stands 10 to the left.
    const float s = g.x - 2.5f * float(n);
    // A version in use past the last dot fills the last one: with 9 versions and in_use 7, n is 4
    // and so is filled.
    const std::uint64_t filled = std::min(g.in_use, n);
    for (std::uint64_t j = 0; j <= n; ++j) {
      // Right to left, dot 0 takes the rightmost place, so the filled dot is mirrored too.
      const std::uint64_t slot = g.rtl ? n - j : j;
      toolkit::Path dot;
      dot.circle({(float(slot) * 5 + s) * z, g.y * z}, 1.6f * z);
      if (j == filled)
        painter.fill(dot, kMarker);
      else
        painter.stroke(dot, dot_stroke);
    }
  }
  if (caret) {
    const Color c = caret_color
                        ? Color{caret_color->r, caret_color->g, caret_color->b, caret_color->a}
                        : kCaret;
    // The caret is 2 pixels wide at every zoom and its middle is rounded to a whole pixel: caret_x
    // 100.3 at zoom 1.5 gives 150, drawn from 149 to 151.
    painter.fill_rect(
        {std::round(caret_x * z) - 1, caret_top * z, 2, (caret_bottom - caret_top) * z}, c);
  }
}

std::optional<toolkit::CanvasAction> PageOverlay::update_at(std::any& any,
                                                            const toolkit::Event& event,
                                                            toolkit::Rect bounds,
                                                            const toolkit::Cursor& cursor,
                                                            toolkit::Instant now) const {
  // Taken by reference so that changes last to the next event; the cast throws if the any holds
  // another type.
  auto& state = std::any_cast<OverlayState&>(any);
  const auto send = [](Message m) {
    return toolkit::CanvasAction::publish(std::any(std::move(m)));
  };
  const auto local = [&](Point p) { return Point{p.x - bounds.x, p.y - bounds.y}; };
  if (const auto* press = std::get_if<toolkit::event::PointerPressed>(&event)) {
    if (!cursor.is_over(bounds)) return std::nullopt;
    const Point raw = local(*cursor.position);
    const Point pt{raw.x / zoom, raw.y / zoom};
    const PagePoint at{pt, std::size_t(page)};
    if (press->button == toolkit::MouseButton::Right) {
      // Ends a drag in progress, so moves after the menu opens publish nothing.
      state.pressed = false;
      return send(Message::open_context_menu(at));
    }
    if (press->button != toolkit::MouseButton::Left) return std::nullopt;
    // Markers are tried before the click state is touched, so pressing one neither counts towards
    // a double click nor starts a drag.
    if (const Marker* m = first_near(notes, pt.x, pt.y, 8))
      return send(Message::open_scene_note(std::size_t(m->block)));
    if (const Marker* m = first_near(comments, pt.x, pt.y, 9))
      return send(Message::open_comments(std::size_t(m->block)));
    if (const DotGroup* g = find_group(pt.x, pt.y))
      return send(Message::open_alternates(std::size_t(g->block)));
    // The count must be worked out before the time and position of the previous press are
    // overwritten below.
    state.count = next_click(state, now, raw);
    state.last_at = now;
    state.last_position = raw;
    state.pressed = true;
    if (state.count == 2) return send(Message::page_double_click(at));
    if (state.count == 3) return send(Message::page_triple_click(at));
    return send(Message::page_press(at));
  }
  if (std::holds_alternative<toolkit::event::PointerMoved>(event)) {
    // The bounds are not checked, so a drag goes on beyond the page's edge; its point may then be
    // negative or past the page, still given with this page's number.
    if (!state.pressed || !cursor.position) return std::nullopt;
    const Point raw = local(*cursor.position);
    return send(Message::page_drag(PagePoint{{raw.x / zoom, raw.y / zoom}, std::size_t(page)}));
  }
  if (const auto* release = std::get_if<toolkit::event::PointerReleased>(&event)) {
    // Taken wherever the pointer is, so a release outside the page ends the drag as well.
    if (release->button == toolkit::MouseButton::Left) state.pressed = false;
  }
  return std::nullopt;
}

toolkit::Interaction PageOverlay::mouse_interaction(const std::any&, toolkit::Rect bounds,
                                                    const toolkit::Cursor& cursor) const {
  if (!cursor.is_over(bounds)) return toolkit::Interaction::None;
  const float px = (cursor.position->x - bounds.x) / zoom,
              py = (cursor.position->y - bounds.y) / zoom;
  // Tests the pointer in page units, as a press does, so the hand shows over markers and dot
  // groups and the text cursor over the rest of the page.
  if (first_near(notes, px, py, 9) || first_near(comments, px, py, 9) || find_group(px, py))
    return toolkit::Interaction::Pointer;
  return toolkit::Interaction::Text;
}

}  // namespace vorlan::page
