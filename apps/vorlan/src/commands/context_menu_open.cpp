// Opening the right-click menu at a pressed point, where it stands in the writing surface, and
// its clipboard rows.
#include <vorlan_editor/selection.hpp>

#include <algorithm>

#include "annotations/title_page/title_page.hpp"
#include "commands/context_menu.hpp"
#include "page/aftermath.hpp"

namespace vorlan::context {
namespace {

constexpr float kWidth = 272;
constexpr float kEdge = 8;

}  // namespace

Task open_context_menu(App& app, PagePoint at) {
  const auto& pages = app.document.pages;
  if (at.page < pages.size() && !pages[at.page].numbered) {
    // The title page has no row menu: the press places the title caret and shows its options.
    auto editing = std::move(app.title_edit);
    app.close_overlays();
    if (editing) app.title_edit = std::move(editing);
    Task pressed = title_page::title_press(app, at.page, 1, at.point);
    app.title_options_open = app.title_edit.has_value();
    return pressed;
  }
  app.close_overlays();
  const auto hit = app.document.hit(at.page, at.point.x, at.point.y);
  if (!hit) return Task::none();
  const auto& sel = app.editor.selection;
  const vorlan_editor::Position h{std::size_t(hit->block), hit->offset};
  if (sel.is_collapsed() || h < sel.start() || sel.end() < h)
    app.editor.click(app.document, at.page, false, at.point.x, at.point.y);
  app.context_menu = ContextMenu{std::nullopt, at.page, at.point.x, at.point.y};
  return Task::none();
}

Task open_context_menu_at_caret(App& app) {
  const auto focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret || caret->page >= app.document.pages.size() ||
      !app.document.pages[caret->page].numbered)
    return Task::none();
  app.close_overlays();
  // Its rows act on the caret's line: that line is brought into view first, so that the writer
  // sees what they act on, and the menu opens beside it.
  Task scroll = editing::caret_away(app) == editing::CaretAway::InView
                    ? Task::none()
                    : editing::back_to_caret(app);
  // Opened from the keyboard, its first row is ready for Enter.
  app.context_menu = ContextMenu{0, std::size_t(caret->page), caret->x, caret->bottom};
  return scroll;
}

Task clip(App& app, std::uint8_t action) {
  switch (action) {
    case 0: {
      const auto was = editing::before(app);
      std::string text = app.editor.cut();
      Task after = editing::after_change(app, was);
      return Task::batch({std::move(after), Task::write_clipboard(std::move(text))});
    }
    case 1:
      return Task::write_clipboard(app.editor.selected_text());
    case 2:
      return Task::read_clipboard(
          [](std::optional<std::string> text) { return Message::pasted(std::move(text)); });
    default:
      return Task::none();
  }
}

toolkit::Point menu_origin(bool urdu, float pressed_x, float pressed_y, float w, float v, float h) {
  const float right = pressed_x + 2, left = pressed_x - 2 - kWidth;
  const bool fits_right = right + kWidth <= w - kEdge;
  float x = 0;
  if (!urdu)
    x = fits_right ? right : left;
  else
    x = fits_right && left < kEdge ? right : left;
  x = std::clamp(x, kEdge, std::max(w - kWidth - kEdge, kEdge));
  float y = pressed_y + h > v - kEdge ? pressed_y - h : pressed_y;
  y = std::clamp(y, kEdge, std::max(v - h - kEdge, kEdge));
  return {x, y};
}

float height_estimate(const std::vector<Row>& rows) {
  float h = 12;
  for (const auto& r : rows) {
    if (std::holds_alternative<row::Item>(r))
      h += 30;
    else if (std::holds_alternative<row::Styles>(r))
      h += 32;
    else
      h += 9;
  }
  return h;
}

}  // namespace vorlan::context
