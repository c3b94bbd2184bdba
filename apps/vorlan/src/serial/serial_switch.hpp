#pragma once
// Switching between the episodes of a serial: the open episode is encoded into a stored image
// when it is left (its caret and undo history kept under its id), the next one decoded and put
// in the editor with the serial-wide profiles, writing log and vocabulary. Also the queries the
// switcher, the popover, the board and the exports read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <vorlan_core/script.hpp>

#include "app/app.hpp"
#include "serial/serial.hpp"

namespace vorlan::serial {

// ---- Queries ----
// The open episode's summary, recomputed only when its position or the editor's revision moved;
// an empty one without a serial.
SharedInfo open_episode_info(const App& app);
// Every episode in serial order, the open one at its place; empty without a serial.
std::vector<EpisodeRow> episode_rows(const App& app);

// Every episode's script in serial order with its number (position + 1), each stored one carrying
// copies of the open script's profiles and vocabulary. Episodes whose image does not decode are
// left out and their numbers listed in `unreadable`.
struct Gathered {
  std::vector<std::pair<std::size_t, vorlan_core::script::Script>> scripts;
  std::vector<std::size_t> unreadable;
};
Gathered episode_scripts(const App& app);

// ---- The halves of a switch ----
// The stored episode's script; when its image does not decode, a notice says that episode
// `number` cannot be read and that its stored copy is kept, and there is none.
std::optional<vorlan_core::script::Script> decode(App& app,
                                                  const vorlan_store::StoredEpisode& episode,
                                                  std::size_t number);
struct Stashed {
  vorlan_store::StoredEpisode episode;
  Shared shared;
};
// The open episode as a stored episode, its summary, caret and history kept under its id (minus
// any serial step and what is older). None without a serial or when it cannot be encoded (the
// error notice shows; nothing has changed).
std::optional<Stashed> stash_open(App& app);
// Makes a decoded episode the open one, with its remembered caret and history.
void open_episode(App& app, std::int64_t id, vorlan_core::script::Script script,
                  const Shared& shared, bool unsaved);
// Puts a script in a new editor and shows it: overlays and covering screens closed, laid out
// afresh, the caret at `caret` or at the first scene heading. The script left behind goes with
// the layout kept of episode `left`, when there is one.
void show_episode(App& app, vorlan_core::script::Script script, std::optional<Caret> caret,
                  bool unsaved, std::optional<std::int64_t> left = std::nullopt);

// The task that ends a switch: the caret brought into view and, on a board, the board back at
// its top.
Task shown_episode(App& app);

// Makes the stored episode `id` of a serial just read the open one, and the read open episode
// (`script`, which the shared data leave for the new one) a stored episode at its place, before
// anything is shown or laid out: a document reopened at its remembered episode is typeset once.
// False, with nothing changed, when `id` is not stored or either half fails (its notice shows).
bool open_stored_first(App& app, vorlan_core::script::Script& script, vorlan_store::Serial& serial,
                       std::int64_t id);

// ---- Arms ----
Task go_to_episode(App& app, std::size_t position);
Task step_episode(App& app, std::ptrdiff_t delta);

}  // namespace vorlan::serial
