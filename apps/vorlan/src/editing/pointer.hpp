#pragma once
// Presses, multiple clicks and drags on the pages, in points on a page: caret placement and
// selection in the script, or field editing on the title page.
#include <optional>
#include <vector>

#include <toolkit/geometry.hpp>

#include "app/app.hpp"

namespace vorlan::editing {

enum class PointerKind : std::uint8_t { Press, DoubleClick, TripleClick, Drag };

// How far (screen pixels) the pointer may move from its press before a drag starts selecting.
inline constexpr float kDragSlop = 4;

Task on_pointer(App& app, PointerKind kind, const PagePoint& at);

// Text committed by the input method: into the title field being edited, else the script.
Task type_committed(App& app, std::string_view text);
// The composition being typed; empty when none.
void set_preedit(App& app, std::string text);
// The rectangle the input method is told, relative to the page canvas: the caret's top-left at
// the current zoom and scroll, one pixel wide and as tall as the caret. None without a caret or
// while a field elsewhere takes composed text.
std::optional<toolkit::Rect> ime_caret_rect(const App& app);
// The boxes of the script's drawn lines around the caret's block (a few blocks either side),
// on the page canvas as ime_caret_rect places the caret: what the composition must leave in
// sight. Empty without a caret in the script.
std::vector<toolkit::Rect> text_near_caret(const App& app);

}  // namespace vorlan::editing
