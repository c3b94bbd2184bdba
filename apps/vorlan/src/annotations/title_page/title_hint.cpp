#include "annotations/title_page/title_hint.hpp"

#include <algorithm>
#include <vector>

#include <vorlan_core/text.hpp>

#include "page/aftermath.hpp"

namespace vorlan::title_page {
namespace {

using toolkit::Point;
using toolkit::Rect;

constexpr float kAbove = 26;  // from the hint's top to the caret's
constexpr float kGap = 4;

bool meet(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

struct Lines {
  std::vector<Rect> others;  // the page's lines the hint must not cover
  Rect own{};                // the edited field's, the caret's line among them
};

// The boxes of the title page's lines, in the canvas's pixels: each field's lines from the caret
// at its start to the caret at its end. The edited field's own lines are the hint's to avoid only
// above or below the caret's.
Lines title_lines(const App& app, const Rect& caret) {
  Lines lines;
  auto& out = lines.others;
  const auto& fields = app.editor.script.title_page.fields;
  const auto& edit = *app.title_edit;
  const auto& value = fields[edit.field].value;
  const auto at = app.document.title_caret(
      edit.field, vorlan_core::text::floor_boundary(value, std::min(edit.cursor, value.size())));
  if (!at) return lines;
  const float scale = editing::page_geometry(app).scale;
  const auto to_canvas = [&](float x, float y) {
    return Point{caret.x + (x - at->x) * scale, caret.y + (y - at->top) * scale};
  };
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const auto first = app.document.title_caret(f, 0);
    const auto last = app.document.title_caret(f, fields[f].value.size());
    if (!first || !last || first->page != at->page || last->page != at->page) continue;
    const Point a = to_canvas(std::min(first->x, last->x), first->top);
    const Point b = to_canvas(std::max(first->x, last->x), last->bottom);
    Rect box{a.x, a.y, std::max(b.x - a.x, 1.0f), b.y - a.y};
    if (f == edit.field) {
      lines.own = box;
      if (box.y < caret.y - 1) out.push_back({box.x, box.y, box.width, caret.y - box.y});
      if (box.bottom() > caret.bottom() + 1)
        out.push_back({box.x, caret.bottom(), box.width, box.bottom() - caret.bottom()});
      continue;
    }
    out.push_back(box);
  }
  return lines;
}

}  // namespace

Point hint_place(const App& app, const Rect& caret, toolkit::Size hint) {
  const float width = app.viewport_width;
  const float left = std::clamp(caret.x - 8, 0.0f, std::max(width - hint.width, 0.0f));
  const Point above{left, std::max(caret.y - kAbove, 0.0f)};
  if (!app.title_edit || app.title_edit->field >= app.editor.script.title_page.fields.size())
    return above;
  const auto lines = title_lines(app, caret);
  const float middle = caret.y + (caret.height - hint.height) / 2;
  // In this order: above the caret, below it, after the field's lines, before them.
  const Point places[] = {
      above,
      {left, caret.bottom() + kGap},
      {lines.own.right() + 2 * kGap, middle},
      {lines.own.x - 2 * kGap - hint.width, middle},
  };
  for (const Point& p : places) {
    const Rect box{p.x, p.y, hint.width, hint.height};
    if (p.x < 0 || box.right() > width || p.y < 0) continue;
    if (std::ranges::none_of(lines.others, [&](const Rect& line) { return meet(box, line); }))
      return p;
  }
  return above;
}

}  // namespace vorlan::title_page
