/*
 * Moves the reader between scenes and keeps what the rail shows: its scroll, hover, colour tray
 * and row drag. All of that state lives in App, so the functions here hold nothing between calls.
 * A scene is named in two ways: by its ordinal among the headings, used for rows, tops and
 * go_to_scene, or by its heading's block index, used for colours, bookmarks and story days;
 * scene_ordinal and heading_block turn one into the other. A row drag runs from press through drag
 * and drag_leave to release, which clears it.
 */
#include "rail/rail.hpp"

#include "board/board_screen.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>

#include "annotations/notes.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "rail/rail_data.hpp"

namespace vorlan {

namespace {
using vorlan_core::element::ElementKind;

// The nearest heading at or before the caret's block (clamped to the last block), as an ordinal.
std::optional<std::size_t> caret_scene(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  // The empty check has to come first: size() - 1 would wrap round on an empty script.
  if (blocks.empty()) return std::nullopt;
  const std::size_t caret = std::min(app.editor.selection.focus.block, blocks.size() - 1);
  return scene_at_or_before(*kept_rail_data(app), caret);
}
}  // namespace

// Row heights only, without the gaps between them; slot_at adds kSlot itself.
std::vector<float> App::rail_heights() const {
  const auto data = kept_rail_data(*this);
  return rail_rows(*data, is_urdu(), tag_tray).heights;
}

// On the pages the caret's scene counts while the caret is in view and has a place in the layout.
// Otherwise it is the last scene whose top is at or above a line a third of the way down the view.
// With a view 900 high scrolled to 600 the line is at 900, so tops of 48, 700 and 1300 give
// ordinal 1.
std::optional<std::size_t> App::active_scene() const {
  if (main_view != 2) return caret_scene(*this);
  if (editing::caret_away(*this) == editing::CaretAway::InView &&
      document.caret(editor.selection.focus.block, editor.selection.focus.offset))
    return caret_scene(*this);
  // A scene with no place on the pages (0: not laid out yet, the rest of a long script still to
  // come) is never the one in view.
  const float line = viewport_height / 3.0f + scroll_y;
  for (std::size_t i = scene_tops.size(); i-- > 0;)
    if (scene_tops[i] > 0 && scene_tops[i] <= line) return i;
  // The line stands above every scene that has a place, so the first one counts.
  if (!scene_tops.empty()) return 0;
  return std::nullopt;
}

}  // namespace vorlan

namespace vorlan::rail {

using vorlan_core::element::ElementKind;

std::optional<std::size_t> scene_ordinal(const vorlan_core::script::Script& script,
                                         std::size_t block) {
  const auto& blocks = script.blocks;
  if (block >= blocks.size() || blocks[block].kind != ElementKind::SceneHeading)
    return std::nullopt;
  // With headings at blocks 0, 4 and 9, block 4 has one heading before it and gives 1.
  return std::size_t(
      std::count_if(blocks.begin(), blocks.begin() + std::ptrdiff_t(block),
                    [](const auto& b) { return b.kind == ElementKind::SceneHeading; }));
}

std::optional<std::size_t> heading_block(const vorlan_core::script::Script& script,
                                         std::size_t ordinal) {
  std::size_t seen = 0;
  // The count goes up only at headings, because && skips the right side for other blocks.
  for (std::size_t i = 0; i < script.blocks.size(); ++i)
    if (script.blocks[i].kind == ElementKind::SceneHeading && seen++ == ordinal) return i;
  return std::nullopt;
}

// With two rows of 50, the first spans 4 to 54 with its middle at 29, and the second starts at 58
// with its middle at 83. So y = 60 gives slot 1 and y = 90 gives 2, the slot after the last row.
std::size_t slot_at(std::span<const float> heights, float y) {
  float top = kSlot;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (top + heights[i] / 2.0f > y) return i;
    top += heights[i] + kSlot;
  }
  return heights.size();
}

// ---- Navigation ----

Task go_to_scene(App& app, std::size_t ordinal) {
  app.close_overlays();
  // On the board in sight the card is picked there; a screen over the board gives way to the
  // pages.
  const bool covered = app.home || app.report_open || app.compare;
  if (app.main_view != 2 && !covered) return board::pick_card(app, ordinal);
  // Read before main_view is overwritten on the next line.
  const bool board = app.main_view != 2;
  app.main_view = 2;
  app.board_hover.reset();
  // uncover() stands first so that it runs even when the board was showing; the other way round ||
  // would skip it.
  const bool uncovered = app.uncover() || board;
  if (const auto block = heading_block(app.editor.script, ordinal)) {
    app.editor.set_focus(*block, 0, false);
    app.completion.reset();
  }
  if (ordinal < app.scene_tops.size()) {
    // Leaves 48 pixels above the heading: a top of 500 scrolls to 452, a top of 30 to 0. The
    // offset is stored before render_visible so that both the drawing and the scroll task use the
    // new one.
    app.scroll_y = std::max(app.scene_tops[ordinal] - 48.0f, 0.0f);
    app.render_visible();
    return Task::scroll_to("pages", std::nullopt, app.scroll_y);
  }
  // The scene has no entry in the tops, so the stored offset stays; pages that have just come back
  // into sight are still drawn and scrolled to it.
  if (uncovered) {
    app.render_visible();
    return Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f));
  }
  return Task::none();
}

Task go_to_place(App& app, const std::string& place) {
  const auto places = app.editor.locations();
  const auto found =
      std::ranges::find_if(*places, [&](const auto& p) { return p.location == place; });
  if (found == places->end() || found->scenes.empty()) return Task::none();
  const auto caret = app.editor.selection.focus.block;
  // Strictly after the caret's block, so repeated calls move on. For scenes at blocks 3, 20 and
  // 41, a caret in 20 leads to 41 and a caret in 41 wraps to 3.
  const auto after = std::ranges::find_if(found->scenes, [&](auto b) { return b > caret; });
  const auto block = after != found->scenes.end() ? *after : found->scenes.front();
  const auto ordinal = scene_ordinal(app.editor.script, std::size_t(block));
  if (!ordinal) return Task::none();
  return app.update(Message::go_to_scene(*ordinal));
}

Task next_cue(App& app, const std::string& name) {
  const auto wanted = vorlan_core::text::to_upper(name);
  const auto characters = app.editor.characters();
  const auto found = std::ranges::find_if(
      *characters, [&](const auto& c) { return vorlan_core::text::to_upper(c.name) == wanted; });
  if (found == characters->end() || found->cues.empty()) return Task::none();
  const auto caret = app.editor.selection.focus.block;
  const auto after = std::ranges::find_if(found->cues, [&](auto b) { return b > caret; });
  const auto block = std::size_t(after != found->cues.end() ? *after : found->cues.front());
  if (block >= app.editor.script.blocks.size()) return Task::none();
  // Taken before the selection changes, since after_change is handed the earlier state.
  const auto was = editing::before(app);
  app.editor.set_selection(block, 0, block, app.editor.script.blocks[block].text.size());
  return editing::after_change(app, was);
}

Task next_cue_from_rail(App& app, const std::string& name) {
  const bool uncovered = app.uncover();
  const bool board = app.main_view != 2;
  app.main_view = 2;
  app.board_hover.reset();
  Task task = next_cue(app, name);
  // Pages that were already in sight need only the cue's own task. Otherwise a scroll follows it,
  // using scroll_y as it stands after next_cue.
  if (!board && !uncovered) return task;
  std::vector<Task> tasks;
  tasks.push_back(std::move(task));
  tasks.push_back(Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f)));
  return Task::batch(std::move(tasks));
}

Task toggle_bookmark(App& app) {
  const auto heading = notes::current_heading(app);
  if (!heading) return Task::none();
  const bool on = app.editor.script.blocks[*heading].bookmark;
  return app.update(Message::set_bookmark(Bookmark{*heading, !on}));
}

// Only the sign of `step` matters, and the walk starts from the caret's scene, not from the one
// scrolled into view. With bookmarks on 1, 4 and 7 and the caret in 4, forward gives 7 and back
// gives 1; from 7 forward wraps to 1, and from 1 back wraps to 7. The ordinals are gathered in
// ascending order, which the binary searches need.
Task step_bookmark(App& app, std::ptrdiff_t step) {
  std::vector<std::size_t> marked;
  std::size_t ordinal = 0;
  for (const auto& block : app.editor.script.blocks) {
    if (block.kind != ElementKind::SceneHeading) continue;
    if (block.bookmark) marked.push_back(ordinal);
    ++ordinal;
  }
  if (marked.empty()) {
    app.toast(std::string(i18n::strings_for(app.ui_language).no_bookmark), std::nullopt, false);
    return Task::none();
  }
  const auto current = caret_scene(app);
  std::size_t target = 0;
  if (step > 0) {
    const auto next = current ? std::ranges::upper_bound(marked, *current) : marked.begin();
    target = next != marked.end() ? *next : marked.front();
  } else {
    const auto next = current ? std::ranges::lower_bound(marked, *current) : marked.begin();
    target = current && next != marked.begin() ? *std::prev(next) : marked.back();
  }
  return app.update(Message::go_to_scene(target));
}

// ---- Scene marks ----

namespace {
// Guards the setters below, so a block index that is out of range or no longer a heading changes
// nothing.
bool is_heading(const App& app, std::size_t block) {
  return block < app.editor.script.blocks.size() &&
         app.editor.script.blocks[block].kind == ElementKind::SceneHeading;
}
}  // namespace

void set_scene_colour(App& app, const SceneColour& colour) {
  app.tag_tray.reset();
  app.tray_hover = 6;
  if (!is_heading(app, colour.scene)) return;
  std::optional<vorlan_core::script::SceneTag> tag;
  // Colours 0 to 4 become a tag; 5 and above leave it empty, which takes the scene's tag away.
  if (colour.colour < 5) tag = vorlan_core::script::SceneTag(colour.colour);
  app.editor.set_tag(colour.scene, tag);
}

void set_bookmark(App& app, const Bookmark& bookmark) {
  if (is_heading(app, bookmark.heading)) app.editor.set_bookmark(bookmark.heading, bookmark.on);
}

void set_story_day(App& app, const StoryDay& day) {
  if (is_heading(app, day.scene)) app.editor.set_story_day(day.scene, day.day);
}

void open_tag_tray(App& app, std::optional<std::size_t> heading) {
  // Asking again for the heading whose tray is open closes it; another heading moves the tray
  // there.
  app.tag_tray = heading && app.tag_tray != heading ? heading : std::nullopt;
  app.tray_hover = 6;
}

Task move_scene_at(App& app, const SceneMove& move) {
  const auto revision = app.editor.revision;
  app.editor.move_scene_at(move.row, move.direction == 1);
  // The follow-up runs only when the editor really changed the script, which its revision tells.
  if (app.editor.revision != revision) editing::after_reorder(app);
  return Task::none();
}

// ---- Rail state ----

void set_tab(App& app, std::uint8_t tab) {
  app.rail_tab = tab;
  // A hover left over from the former tab would keep keep_marked_in_view from scrolling.
  app.rail_hover.reset();
  app.hovered_character.reset();
}

void character_hover(App& app, const CharacterHover& hover) {
  if (hover.entered)
    app.hovered_character = hover.name;
  else if (app.hovered_character == hover.name)
    app.hovered_character.reset();
}

void contents_scrolled(App& app, const toolkit::Viewport& viewport) {
  // Content 1000 high in a view of 400 gives a range of 600, so an offset of 650 is kept as 600.
  // Content shorter than the view gives 0.
  const float range = std::max(viewport.content.height - viewport.bounds.height, 0.0f);
  app.rail_scroll_offset = std::clamp(viewport.offset.y, 0.0f, range);
  app.rail_scroll_height = viewport.bounds.height;
}

Task keep_marked_in_view(App& app, bool resized) {
  if (!app.rail_shown || app.rail_tab != 0 || app.rail_hover) return Task::none();
  const auto marked = app.active_scene();
  if (!marked || marked == app.rail_followed) return Task::none();
  if (resized) {
    // Counted as followed without scrolling, so the next call does not chase the same scene.
    app.rail_followed = marked;
    return Task::none();
  }
  // `rows` refers into this data, so the pointer must be held for as long as the rows are read.
  const auto data = kept_rail_data(app);
  const RailRows& rows = rail_rows(*data, app.is_urdu(), app.tag_tray);
  // Leaves before rail_followed is set, so a scene without a row yet is tried again later.
  if (*marked >= rows.tops.size() || *marked >= rows.heights.size()) return Task::none();
  app.rail_followed = marked;
  // As the list measures its window (rail_scenes.cpp), with a row's room around the marked one.
  const float visible = app.rail_scroll_height > 0 ? app.rail_scroll_height : app.viewport_height;
  const float top = float(rows.tops[*marked]);
  const float bottom = top + rows.heights[*marked];
  // In a view of 400 a row of 50 gets the full 48 on each side; in a view of 100 it gets 25. A row
  // spanning 500 to 550 with the list at 0 then moves the offset to 550 + 48 - 400 = 198.
  const float room = std::min(48.0f, std::max(visible - (bottom - top), 0.0f) / 2);
  float offset = app.rail_scroll_offset;
  if (top - room < offset)
    offset = std::max(top - room, 0.0f);
  else if (bottom + room > offset + visible)
    offset = bottom + room - visible;
  if (offset == app.rail_scroll_offset) return Task::none();
  app.rail_scroll_offset = offset;
  return Task::scroll_to(std::string(kSceneList), std::nullopt, offset);
}

void contents_hover(App& app, bool hover) {
  // Only a real unfolding resets the scroll; a repeated enter keeps it. A height of 0 means not
  // measured yet, and App::contents then works from the list's greatest height.
  if (hover && !app.contents_hover) {
    app.rail_scroll_offset = 0;
    app.rail_scroll_height = 0;
  }
  app.contents_hover = hover;
}

// ---- Dragging a row ----

void press(App& app, std::size_t row) {
  SceneDrag pressed;
  pressed.scene = row;
  app.scene_drag = pressed;
}

void drag(App& app, toolkit::Point point) {
  auto& d = app.scene_drag;
  if (!d || d->card) return;
  // The press carries no position, so the first move sets the origin.
  if (!d->origin) d->origin = point;
  // `moved` stays set once the threshold is passed, so returning to the origin does not turn the
  // drag back into a press. From 100, a move to 104 is still a press and one to 105 a drag.
  if (std::abs(point.y - d->origin->y) > kDragThreshold) d->moved = true;
  if (!d->moved) return;
  d->kind = SceneDrag::Kind::Dragging;
  d->slot = slot_at(app.rail_heights(), point.y);
}

void drag_leave(App& app) {
  if (!app.scene_drag) return;
  // `moved` is kept, so a release after leaving neither opens the scene nor moves it; the next
  // drag call finds a slot again.
  app.scene_drag->kind = SceneDrag::Kind::Pressed;
  app.scene_drag->slot.reset();
}

Task release(App& app) {
  if (!app.scene_drag) return Task::none();
  // Copied and cleared first, so the update below already runs with no drag under way.
  const SceneDrag d = *app.scene_drag;
  app.scene_drag.reset();
  if (!d.moved) return app.update(Message::go_to_scene(d.scene));
  if (d.kind != SceneDrag::Kind::Dragging || !d.slot) return Task::none();
  const auto revision = app.editor.revision;
  app.editor.move_scene_to(d.scene, *d.slot);
  if (app.editor.revision != revision) editing::after_reorder(app);
  return Task::none();
}

}  // namespace vorlan::rail
