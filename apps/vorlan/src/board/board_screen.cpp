// The board's handlers.
#include "board/board_screen.hpp"

#include "serial/serial_steps.hpp"

#include <vorlan_store/image.hpp>

#include <algorithm>
#include <cmath>

#include "page/aftermath.hpp"

namespace vorlan::board {
namespace {

using vorlan_core::element::ElementKind;

// Applies board input to the app's state and returns the scrolling or follow-up work as a Task.
// Cards are numbered by their order among the scene headings; this function maps such a number to
// a block index, and current_scene goes the other way from the caret. app.main_view is 2 for the
// pages, 0 for the open episode's board and 1 for every episode. A drag runs through card_press,
// card_drag and release, which share app.scene_drag, while board_scrolled records the offsets that
// pick_card needs to keep a card in sight.
std::vector<std::size_t> headings(const App& app) {
  std::vector<std::size_t> out;
  const auto& blocks = app.editor.script.blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].kind == ElementKind::SceneHeading) out.push_back(i);
  return out;
}

bool shown(const App& app) {
  return app.main_view != 2;
}

// The layout stores the column count; until it has, the count may be 0, which pick_card could not
// divide by.
std::size_t shown_columns(const App& app) {
  return std::max<std::size_t>(app.board_columns, 1);
}

// Steps shared by opening and closing: true when the board was open.
bool leave_screens(App& app) {
  app.close_overlays();
  app.board_hover.reset();
  app.compare.reset();
  app.report_open = false;
  app.home.reset();
  app.completion.reset();
  // Read before main_view is overwritten, since toggle_board uses it to choose between opening and
  // closing.
  const bool was = shown(app);
  app.main_view = 2;
  return was;
}

Task back_to_pages(App& app, bool render) {
  if (render) app.render_visible();
  return Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f));
}

}  // namespace

std::optional<std::size_t> current_scene(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  if (blocks.empty()) return std::nullopt;
  const std::size_t at = std::min(app.editor.selection.focus.block, blocks.size() - 1);
  std::optional<std::size_t> heading;
  // Testing before decrementing lets the unsigned index reach block 0 without wrapping.
  for (std::size_t i = at + 1; i-- > 0;)
    if (blocks[i].kind == ElementKind::SceneHeading) {
      heading = i;
      break;
    }
  if (!heading) return std::nullopt;
  // The headings before this one are its zero-based ordinal: with headings at blocks 0, 4 and 9
  // and the caret in block 6, the result is 1.
  return std::size_t(
      std::count_if(blocks.begin(), blocks.begin() + std::ptrdiff_t(*heading),
                    [](const auto& b) { return b.kind == ElementKind::SceneHeading; }));
}

Task toggle_board(App& app) {
  if (!leave_screens(app)) {
    app.main_view = 0;
    app.board_picked = false;
    app.board_scroll = 0;
    // 0 means not yet reported: pick_card then skips its test against the lower edge.
    app.board_viewport = 0;
    // The board lies over the pages, beside the rail: its width is theirs, not the window's.
    const float width = app.viewport_width > 0 ? app.viewport_width
                        : app.window_size      ? app.window_size->width
                                               : 0;
    const std::size_t columns = app.board_columns ? app.board_columns : columns_for(width);
    float offset = 0;
    if (const auto c = current_scene(app)) {
      // Scene 7 in 3 columns lies in row 2, at 2 * 208 + 8 = 424, so the board opens at 408. A
      // scene in the first row leaves it at the top.
      const float top = std::floor(float(*c / columns)) * kRowPitch + kTopInset;
      if (top > kCardHeight) offset = top - 16;
    }
    return Task::scroll_to("board", std::nullopt, offset);
  }
  // After a pick the pages go to the caret's scene; otherwise they return to their earlier scroll
  // offset.
  if (app.board_picked) {
    if (const auto c = current_scene(app)) return app.update(Message::go_to_scene(*c));
    return back_to_pages(app, false);
  }
  return back_to_pages(app, true);
}

Task pick_card(App& app, std::size_t card) {
  const auto heads = headings(app);
  if (card >= heads.size()) return Task::none();
  app.editor.set_focus(heads[card], 0, false);
  // With the board closed, only the caret moves.
  if (!shown(app)) return Task::none();
  app.board_picked = true;
  const float top = float(card / shown_columns(app)) * kRowPitch + kTopInset;
  if (app.board_scroll > top)
    return Task::scroll_to("board", std::nullopt, std::max(top - 8, 0.0f));
  // With 500 px in view from offset 0, a card at 424 ends at 616, so the board scrolls to 132,
  // leaving 16 px below the card.
  if (app.board_viewport > 0 && top + kCardHeight > app.board_scroll + app.board_viewport)
    return Task::scroll_to("board", std::nullopt,
                           std::max(top + kCardHeight + 16 - app.board_viewport, 0.0f));
  return Task::none();
}

Task board_key(App& app, BoardKey key) {
  using K = BoardKey::Kind;
  const std::size_t n = headings(app).size();
  // Without scenes only Close has an effect.
  if (n == 0) return key.kind == K::Close ? toggle_board(app) : Task::none();
  const auto c = current_scene(app);
  switch (key.kind) {
    case K::Step:
      if (!c) return pick_card(app, 0);
      return pick_card(app, std::size_t(std::clamp<std::int64_t>(std::int64_t(*c) + key.step, 0,
                                                                 std::int64_t(n) - 1)));
    case K::Row: {
      if (!c) return pick_card(app, 0);
      // Signed, so that a step above the first row turns negative instead of wrapping.
      const std::int64_t t = std::int64_t(*c) + key.step * std::int64_t(shown_columns(app));
      if (t >= 0 && t < std::int64_t(n)) return pick_card(app, std::size_t(t));
      // Down past the end takes the last card: from card 5 of 7 in 3 columns, 8 is out of range,
      // so card 6 is picked. Up from the first row does nothing.
      if (t >= std::int64_t(n) && key.step > 0) return pick_card(app, n - 1);
      return Task::none();
    }
    case K::Edge:
      return pick_card(app, key.last ? n - 1 : 0);
    case K::Open:
      return open_card(app, c.value_or(0));
    case K::Close:
      return toggle_board(app);
    case K::Nothing:
      return Task::none();
  }
  return Task::none();
}

// Nothing is picked yet, as the press may still become a drag; release decides.
Task card_press(App& app, std::size_t card) {
  SceneDrag drag;
  drag.scene = card;
  drag.card = true;
  app.scene_drag = drag;
  return Task::none();
}

Task card_drag(App& app, toolkit::Point point, const Grid& grid) {
  auto& drag = app.scene_drag;
  if (!drag || !drag->card) return Task::none();
  // The press carries no position, so the first move sets the origin.
  if (!drag->origin) drag->origin = point;
  const float dx = point.x - drag->origin->x;
  const float dy = point.y - drag->origin->y;
  // Once set, moved stays set, even if the pointer comes back to the origin.
  if (std::hypot(dx, dy) > 4.0f) drag->moved = true;
  if (drag->moved) {
    drag->kind = SceneDrag::Kind::Dragging;
    drag->slot = grid.slot(headings(app).size(), point.x, point.y);
  }
  return Task::none();
}

// Clearing the slot makes a release out here move nothing; moved is kept, so it does not count as
// a click either.
Task drag_leave(App& app) {
  if (app.scene_drag) {
    app.scene_drag->kind = SceneDrag::Kind::Pressed;
    app.scene_drag->slot.reset();
  }
  return Task::none();
}

Task release(App& app) {
  // Taken out of the app first, so every path below ends the drag.
  auto drag = std::exchange(app.scene_drag, std::nullopt);
  if (!drag) return Task::none();
  if (!drag->moved) {
    if (shown(app)) return pick_card(app, drag->scene);
    return app.update(Message::go_to_scene(drag->scene));
  }
  if (drag->kind == SceneDrag::Kind::Dragging && drag->slot) {
    const auto revision = app.editor.revision;
    // The follow-up runs only when the move succeeded and changed the revision.
    if (app.editor.move_scene_to(drag->scene, *drag->slot) && app.editor.revision != revision)
      editing::after_reorder(app);
  }
  return Task::none();
}

Task board_hover(App& app, std::optional<std::size_t> card) {
  app.board_hover = card;
  return Task::none();
}

Task board_scrolled(App& app, const toolkit::Viewport& viewport) {
  if (!shown(app)) return Task::none();
  const float range = std::max(viewport.content.height - viewport.bounds.height, 0.0f);
  // Clamped to the scrollable range; content shorter than the view gives 0.
  app.board_scroll = std::min(std::max(viewport.offset.y, 0.0f), range);
  app.board_viewport = viewport.bounds.height;
  return Task::none();
}

Task open_card(App& app, std::size_t card) {
  app.main_view = 2;
  app.board_hover.reset();
  return app.update(Message::go_to_scene(card));
}

std::size_t open_position(const App& app) {
  return app.serial ? app.serial->before.size() : 0;
}

// The pointers borrow from app.episodes and the editor, so they must not be kept across a change
// to either, such as the clearing in set_board_scope.
std::vector<std::pair<std::size_t, const vorlan_core::script::Script*>> every_episode(
    const App& app) {
  std::vector<std::pair<std::size_t, const vorlan_core::script::Script*>> out;
  for (const auto& [position, script] : app.episodes) out.emplace_back(position, &script);
  out.emplace_back(open_position(app), &app.editor.script);
  std::ranges::stable_sort(out, {},
                           &std::pair<std::size_t, const vorlan_core::script::Script*>::first);
  return out;
}

Task set_board_scope(App& app, bool every) {
  if (every)
    app.episodes = serial::other_episode_scripts(app);
  else
    app.episodes.clear();
  // With the board closed, the pages stay in view.
  if (shown(app)) app.main_view = every ? 1 : 0;
  return Task::scroll_to("board", std::nullopt, 0.0f);
}

Task open_episode_card(App& app, EpisodeCard card) {
  app.main_view = 2;
  app.board_hover.reset();
  app.episodes.clear();
  Task switched = Task::none();
  // The switch comes before go_to_scene, because card.scene counts within the card's own episode.
  if (app.serial && card.episode != open_position(app))
    switched = app.update(Message::go_to_episode(card.episode));
  return Task::batch({std::move(switched), app.update(Message::go_to_scene(card.scene))});
}

}  // namespace vorlan::board
