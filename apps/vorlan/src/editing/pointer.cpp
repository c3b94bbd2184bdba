/*
 * Turns pointer events, typed text and input-method state into edits on the App, and reports caret
 * geometry back. A press is recorded in page_drag, which later drags need: on_pointer drops a drag
 * with no press behind it, or one still within the slop. Accepted events go to press or drag,
 * which choose between title field and script and relayout when the editor's revision has moved.
 * The two geometry functions at the end turn page points into canvas pixels with the same scale,
 * left edge and scroll.
 */
#include "editing/pointer.hpp"

#include <algorithm>
#include <cmath>

#include <vorlan_core/text.hpp>

#include "annotations/title_page/title_page.hpp"
#include "editing/keyboard.hpp"
#include "editing/keys.hpp"
#include "page/aftermath.hpp"

namespace vorlan::editing {
namespace {

// A page past the end counts as script, so an empty document (page 0 of 0) takes the script path
// and pages is never indexed out of range.
bool on_script_page(const App& app, std::uint64_t page) {
  return page >= app.document.pages.size() || app.document.pages[page].numbered;
}

// Overlays close on any press; on the title page its field editing survives.
void close_for_press(App& app, std::uint64_t page) {
  if (on_script_page(app, page)) {
    app.close_overlays();
    return;
  }
  auto kept = std::move(app.title_edit);
  // A moved-from optional still holds a value, so it is reset here; otherwise close_overlays would
  // find an edit that looks open.
  app.title_edit.reset();
  app.close_overlays();
  app.title_edit = std::move(kept);
}

Task press(App& app, PointerKind kind, const PagePoint& at) {
  const auto revision = app.editor.revision;
  app.page_drag = PageDrag{false, at.page, at.point};
  if (!on_script_page(app, at.page)) {
    // Drag never reaches this mapping, since on_pointer sends it to drag(); the last case is
    // therefore a triple click.
    const int clicks = kind == PointerKind::Press ? 1 : kind == PointerKind::DoubleClick ? 2 : 3;
    return title_page::title_press(app, at.page, clicks, at.point);
  }
  auto& ed = app.editor;
  switch (kind) {
    case PointerKind::DoubleClick:
      ed.select_word(app.document, at.page, at.point.x, at.point.y);
      break;
    case PointerKind::TripleClick:
      ed.select_paragraph(app.document, at.page, at.point.x, at.point.y);
      break;
    default:
      ed.click(app.document, at.page, (app.modifiers & kShift) != 0, at.point.x, at.point.y);
      break;
  }
  if (ed.revision != revision) relayout(app);
  return Task::none();
}

// Selects from the press to the pointer and scrolls near the viewport's edges. While a title field
// is edited, the drag stays within that field, and hits on other fields are ignored.
Task drag(App& app, const PagePoint& at) {
  const auto revision = app.editor.revision;
  if (app.title_edit) {
    const auto hit = app.document.title_hit(at.page, at.point.x, at.point.y);
    if (hit && hit->field == app.title_edit->field) title_page::title_move(app, hit->offset, true);
    return Task::none();
  }
  const auto g = page_geometry(app);
  const auto pages = app.document.pages.size();
  if (pages == 0) return Task::none();
  std::uint64_t page = std::min<std::uint64_t>(at.page, pages - 1);
  float y = at.point.y;
  const float pitch_points = g.pitch / g.scale;
  const float half_gap = 16 / g.scale;
  // The event's page stays fixed while y runs past its ends, so y is carried over to the page
  // really under the pointer, changing hands halfway through the gap. With scale 2, page height
  // 792 and pitch 1616 px, a page step is 808 points and half the gap 8: y 900 on page 0 exceeds
  // 800 and becomes 92 on page 1.
  while (y > g.page_height + half_gap && page + 1 < pages) {
    y -= pitch_points;
    ++page;
  }
  while (y < -half_gap && page > 0) {
    y += pitch_points;
    --page;
  }
  app.editor.click(app.document, page, true, at.point.x, y);

  Task task = Task::none();
  const float w = g.y_of(page, y) - app.scroll_y;
  float by = 0;
  // Within 36 px of an edge the view scrolls by the depth into that band, at most 60 px per event:
  // in an 800 px viewport, a pointer at 790 scrolls down by 26.
  if (w > app.viewport_height - 36)
    by = std::min(w - (app.viewport_height - 36), 60.0f);
  else if (w < 36)
    by = -std::min(36 - w, 60.0f);
  if (by != 0) {
    app.scroll_y = std::max(app.scroll_y + by, 0.0f);
    app.render_visible();
    task = Task::scroll_to("pages", std::nullopt, app.scroll_y);
  }
  if (app.editor.revision != revision) relayout(app);
  return task;
}

}  // namespace

Task on_pointer(App& app, PointerKind kind, const PagePoint& at) {
  if (kind != PointerKind::Drag) {
    close_for_press(app, at.page);
  } else {
    if (!app.page_drag) return Task::none();
    if (!app.page_drag->dragging) {
      const float s = page_geometry(app).scale;
      const float dx = (at.point.x - app.page_drag->point.x) * s;
      const float dy = (at.point.y - app.page_drag->point.y) * s;
      // Points count from their own page, so the distance means something only on the same page;
      // reaching another page starts the drag at once. At scale 2, a move of (1.5, 1) points is
      // about 3.6 px and still a click. Once dragging is set, the slop is not tested again, so the
      // selection can shrink back to the press.
      if (at.page == app.page_drag->page && std::hypot(dx, dy) <= kDragSlop) return Task::none();
      app.page_drag->dragging = true;
    }
  }
  app.completion.reset();
  if (app.find) app.find->has_keyboard = false;
  return kind == PointerKind::Drag ? drag(app, at) : press(app, kind, at);
}

Task type_committed(App& app, std::string_view committed) {
  // Controls are stripped before the emptiness test, so a commit made of nothing else changes
  // nothing.
  const std::string text = without_controls(committed);
  if (text.empty() || text_taken_elsewhere(app)) return Task::none();
  if (app.title_edit) {
    title_page::title_typed(app, text);
    return Task::none();
  }
  // The state must be captured before the insertion, because after_change is given it to work
  // from.
  const auto was = before(app);
  app.editor.insert_text(text);
  return after_change(app, was);
}

void set_preedit(App& app, std::string text) {
  if (text.empty())
    app.preedit.reset();
  else
    app.preedit = std::move(text);
}

namespace {
// The left edge of the pages on the canvas, in pixels.
float pages_left(const App& app, const PageGeometry& g) {
  const float page_px = app.document.page_width * g.scale;
  // Centres the page with a 32 px margin each side, and keeps that margin when the window is too
  // narrow: a 600 px page starts at 200 in a 1000 px viewport, and at 32 in a 500 px one.
  return std::max((app.viewport_width - (page_px + 64)) * 0.5f, 0.0f) + 32;
}
}  // namespace

std::optional<toolkit::Rect> ime_caret_rect(const App& app) {
  if (text_taken_elsewhere(app)) return std::nullopt;
  std::optional<vorlan_layout::locate::Caret> caret;
  const auto& fields = app.editor.script.title_page.fields;
  // A field index beyond the current fields falls through to the script's caret instead of
  // indexing past the end.
  if (app.title_edit && app.title_edit->field < fields.size()) {
    const auto& value = fields[app.title_edit->field].value;
    const auto at =
        vorlan_core::text::floor_boundary(value, std::min(app.title_edit->cursor, value.size()));
    caret = app.document.title_caret(app.title_edit->field, at);
  } else {
    const auto& focus = app.editor.selection.focus;
    caret = app.document.caret(focus.block, focus.offset);
  }
  if (!caret) return std::nullopt;
  const auto g = page_geometry(app);
  const float left = pages_left(app, g);
  return toolkit::Rect{left + caret->x * g.scale, g.y_of(caret->page, caret->top) - app.scroll_y, 1,
                       (caret->bottom - caret->top) * g.scale};
}

std::vector<toolkit::Rect> text_near_caret(const App& app) {
  std::vector<toolkit::Rect> out;
  if (text_taken_elsewhere(app) || app.title_edit) return out;
  // Three blocks either side reach further than the composition does (a block is a line at
  // least).
  constexpr std::uint64_t kReach = 3;
  const std::uint64_t block = app.editor.selection.focus.block;
  const std::uint64_t count = app.editor.script.blocks.size();
  std::vector<std::uint64_t> blocks;
  // The indices are unsigned, so the start is held at 0 rather than wrapping round: block 2 gives
  // 0 to 5, and block 5 of 7 gives 2 to 6.
  for (std::uint64_t b = block > kReach ? block - kReach : 0; b < count && b <= block + kReach; ++b)
    blocks.push_back(b);
  const auto g = page_geometry(app);
  const float left = pages_left(app, g);
  // The highlight's boxes, without the padding it stands out by.
  constexpr float pad = vorlan_layout::locate::kHighlightPad;
  for (const auto& r : app.document.block_rects(blocks))
    out.push_back({left + (r.rect.x0 + pad) * g.scale, g.y_of(r.page, r.rect.y0) - app.scroll_y,
                   std::max(r.rect.x1 - r.rect.x0 - 2 * pad, 0.0f) * g.scale,
                   (r.rect.y1 - r.rect.y0) * g.scale});
  return out;
}

}  // namespace vorlan::editing
