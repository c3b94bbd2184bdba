#pragma once
// Moving between scenes and keeping the rail: going to a scene, a place, a bookmark or a
// character's next line; the rail's tab, hover and scroll; the scene colour tray; and the press
// and drag of a rail row that moves a scene.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/app.hpp"

namespace vorlan::rail {

// Height of the drop slot above every row, and of a row the height list does not reach.
inline constexpr float kSlot = 4.0f;
inline constexpr float kUnknownRow = 54.0f;
// How far the pointer must travel from where it was first seen before a press becomes a drag.
inline constexpr float kDragThreshold = 4.0f;

// The number of scene headings before `block` when it is a heading itself, else none.
std::optional<std::size_t> scene_ordinal(const vorlan_core::script::Script& script,
                                         std::size_t block);
// The heading block of scene `ordinal`, when there is one.
std::optional<std::size_t> heading_block(const vorlan_core::script::Script& script,
                                         std::size_t ordinal);
// The drop slot under a pointer at `y` in the list: the first row whose middle lies below it,
// or the number of rows.
std::size_t slot_at(std::span<const float> heights, float y);

// ---- Navigation ----
Task go_to_scene(App& app, std::size_t ordinal);
Task go_to_place(App& app, const std::string& place);
// Selects the whole next cue of the character after the caret, wrapping round.
Task next_cue(App& app, const std::string& name);
Task next_cue_from_rail(App& app, const std::string& name);
Task toggle_bookmark(App& app);
Task step_bookmark(App& app, std::ptrdiff_t step);

// ---- Scene marks ----
void set_scene_colour(App& app, const SceneColour& colour);
void set_bookmark(App& app, const Bookmark& bookmark);
void set_story_day(App& app, const StoryDay& day);
void open_tag_tray(App& app, std::optional<std::size_t> heading);
Task move_scene_at(App& app, const SceneMove& move);

// ---- Rail state ----
void set_tab(App& app, std::uint8_t tab);
void character_hover(App& app, const CharacterHover& hover);
// The rail's scene list, or the unfolded scene strip while the rail is hidden (the two never show
// together), reports where it is scrolled.
void contents_scrolled(App& app, const toolkit::Viewport& viewport);
// The scene list's scrollable.
inline constexpr std::string_view kSceneList = "rail-scenes";
// When the marked scene changes, its row is scrolled into the rail's view; not while the pointer
// is over the list, where the writer may be scrolling it, nor when the change came of a resize
// (`resized`: the window, the pages' view or the list took another size), which moves the line
// the marked scene is read at, not the writer: the list keeps its rows where they stand.
Task keep_marked_in_view(App& app, bool resized);
// The scene strip unfolds or folds; an unfolded list starts at its top.
void contents_hover(App& app, bool hover);

// ---- Dragging a row ----
void press(App& app, std::size_t row);
void drag(App& app, toolkit::Point point);
void drag_leave(App& app);
// The release ends any scene drag: a press without a drag opens the scene, a drag over a slot
// moves it there.
Task release(App& app);

}  // namespace vorlan::rail
