#pragma once
// What follows an edit or a caret move on the page view: the script typeset again with only the
// changed bands of its pages marked for drawing, the completion list following the caret, and
// the view scrolled so that the caret stays in sight.
#include <cstdint>
#include <vector>

#include <vorlan_editor/selection.hpp>

#include "app/app.hpp"
#include "page/page_geometry.hpp"
#include "page/scene_places.hpp"

namespace vorlan::editing {

// The page view's vertical geometry at the zoom in effect, in pixels of the "pages" scrollable.
struct PageGeometry {
  float scale = 4.0f / 3.0f;  // pixels per point
  float pitch = 0;            // from one page's top to the next
  float page_height = 0;      // points
  float page_top(std::uint64_t page) const { return page_geometry::kGap + float(page) * pitch; }
  float y_of(std::uint64_t page, float y) const { return page_top(page) + y * scale; }
};
PageGeometry page_geometry(const App& app);

// The revision counter and selection taken before an operation.
struct Before {
  std::uint64_t revision = 0;
  vorlan_editor::Selection selection;
};
inline Before before(const App& app) {
  return {app.editor.revision, app.editor.selection};
}

// Typesets the script again (keeping the layout), marks the bands whose lines changed, rebuilds
// the scene positions and renders the pages in view.
void relayout(App& app);
// The aftermath of any operation: relayout, completion and panels when the script changed, the
// completion list closed when only the selection moved, and the caret scrolled into view.
Task after_change(App& app, Before was);
// The same for a change made from a panel beside the pages (a note, a comment): the page stays
// where the writer reads unless the caret moved.
Task after_panel_change(App& app, Before was);
// Every scene heading's top in pixels of the "pages" scrollable; 0 for one not laid out.
std::vector<float> scene_positions(const App& app);
// The scene tops at the zoom of `g` of the places a layout gives its headings.
std::vector<float> scene_tops_of(const std::vector<ScenePlace>& places, const PageGeometry& g);
// The scene tops made again for the whole layout, or from the places found in it elsewhere.
void take_scene_positions(App& app);
void take_scene_positions(App& app, const std::vector<ScenePlace>& places);

Task caret_into_view(App& app);
// Centres the caret line in the viewport.
Task back_to_caret(App& app);
enum class CaretAway : std::uint8_t { Above, Below, InView };
CaretAway caret_away(const App& app);
// PageUp and PageDown: the caret a viewport further up or down, the view following.
Task page_jump(App& app, bool down, bool extend);
// After scenes changed places: layout and panels, no scrolling.
void after_reorder(App& app);

Task move_completion(App& app, std::int32_t step);
// Replaces the offered range by suggestion `index`; the list closes in every case.
Task accept_completion(App& app, std::size_t index);

}  // namespace vorlan::editing
