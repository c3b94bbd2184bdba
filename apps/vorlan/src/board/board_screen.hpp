#pragma once
// The board's handlers and its view: opening and closing it, picking and opening cards, the
// keyboard, dragging a card to move its scene, the scope of a serial and the every-episode
// overview.
#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "board/board.hpp"

namespace vorlan::board {

Task toggle_board(App& app);
Task pick_card(App& app, std::size_t card);
Task board_key(App& app, BoardKey key);
// The ordinal of the scene heading at or before the caret.
std::optional<std::size_t> current_scene(const App& app);
Task card_press(App& app, std::size_t card);
Task card_drag(App& app, toolkit::Point point, const Grid& grid);
Task drag_leave(App& app);
// The release that ends a card's press: a click picks the card, a drag moves its scene.
Task release(App& app);
Task board_hover(App& app, std::optional<std::size_t> card);
Task board_scrolled(App& app, const toolkit::Viewport& viewport);
Task open_card(App& app, std::size_t card);
Task set_board_scope(App& app, bool every);
Task open_episode_card(App& app, EpisodeCard card);

// Every episode of the serial with its position, the open one with its live script; the open
// script alone at position 0 without a serial.
std::vector<std::pair<std::size_t, const vorlan_core::script::Script*>> every_episode(
    const App& app);
// The open episode's position in the serial.
std::size_t open_position(const App& app);

// ---- The view (view/board*.cpp) ----
// The board layer: the empty state, or the header and the grid of this or every episode.
Element layer(const App& app);
Element board_grid(const App& app, const Grid& grid, const std::vector<float>& lengths);
Element serial_board(const App& app, float width);
Element board_scope(const App& app);

}  // namespace vorlan::board
