// The text area: settings, layout with its input cache, drawing.
#include "interface/text_area/text_area.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <toolkit/painter.hpp>

#include "interface/field/field.hpp"
#include "interface/text_area/geometry.hpp"
#include "interface/text_area/scripts.hpp"

namespace vorlan::area {

TextArea::TextArea(const Content& content) : Settings(&field::default_style), content_(&content) {}

// The element holds its own copy of the widget, but the copy still points to the same Content,
// which must outlive it.
toolkit::Element TextArea::into_element() const {
  toolkit::Element e = toolkit::custom(std::make_shared<TextArea>(*this));
  return id_.empty() ? e : toolkit::with_id(id_, std::move(e));
}

toolkit::LayoutNode TextArea::layout(toolkit::LayoutArgs& args) const {
  // The pointer form of any_cast gives null when the tree holds another type; layout then still
  // measures but stores nothing for drawing.
  auto* s = std::any_cast<State>(&args.tree.state);
  const toolkit::Limits l =
      args.limits.width(width_).height(height_).min_height(min_height_).max_height(max_height_);
  const float pad_x = padding_.left + padding_.right, pad_y = padding_.top + padding_.bottom;
  const float size = size_.value_or(args.text.size);
  toolkit::Font font = font_.value_or(toolkit::Font{});
  if (font.family.empty()) font.family = args.text.family;
  const float line_height = line_height_.pixels(size);
  // Padding wider or taller than the limits gives a zero size, not a negative one.
  const toolkit::Size available{std::max(0.0f, l.max.width - pad_x),
                                std::max(0.0f, l.max.height - pad_y)};
  toolkit::TextEditor& buffer = content_->buffer();
  if (scripts_)
    buffer.set_highlighter(&scripts::spans, 1);
  else
    buffer.set_highlighter([](std::string_view) { return std::vector<toolkit::HighlightSpan>{}; },
                           0);
  // Everything the shaping depends on here goes into the comparison, including the font version,
  // so that text is laid out again once fonts are added. Content::perform clears the cache, which
  // forces a layout after an edit.
  const LayoutInputs inputs{font,
                            size,
                            line_height_.kind == LineHeight::Kind::Relative,
                            line_height_.value,
                            wrapping_,
                            available,
                            text_version::now()};
  auto& cached = content_->cached();
  if (!cached || *cached != inputs) {
    buffer.layout({font, size, line_height, wrapping_, available}, args.text.family);
    cached = inputs;
  }
  // Drawing has no access to these resolved values, so they are left in the state for the
  // placeholder, the composition and the caret.
  if (s) {
    s->line_height = line_height;
    s->size = size;
    s->family = font.family;
  }
  // With no limit on the width, the area is as wide as its widest laid-out line plus the padding.
  float width = l.max.width;
  if (std::isinf(width)) {
    width = 0;
    for (std::size_t i = 0; i < buffer.line_count(); ++i)
      if (const auto* p = buffer.paragraph(i)) width = std::max(width, p->size().width);
    width += pad_x;
  }
  // The minimum and maximum bound the text alone, and padding is added after: a content height of
  // 40, a minimum of 80 and 20 of padding give 100, still capped by the limits below. The inner
  // max keeps the clamp bounds in order when the maximum is under the minimum.
  const float height =
      height_.kind == toolkit::Length::Kind::Shrink
          ? std::clamp(buffer.content_height(), min_height_, std::max(min_height_, max_height_)) +
                pad_y
          : l.max.height;
  toolkit::LayoutNode node;
  node.bounds = {0, 0, width, std::min(height, l.max.height)};
  return node;
}

void TextArea::draw(toolkit::DrawArgs& args) const {
  const auto* s = std::any_cast<State>(&args.tree.state);
  if (!s) return;
  toolkit::Painter& painter = args.painter;
  const theme::InputStyle style =
      style_(args.theme, s->last_status.value_or(theme::InputStatus::Active));
  painter.fill_quad(args.bounds, style.background, style.border);
  const toolkit::Point origin = text_origin(args.bounds);
  const toolkit::Rect text_bounds{
      origin.x, origin.y, buffer_width(args.bounds),
      std::max(0.0f, args.bounds.height - padding_.top - padding_.bottom)};
  const toolkit::TextEditor& buffer = content_->buffer();
  // The selection lies under the text, the caret over it.
  std::optional<geometry::Geometry> g;
  // Without focus there is no geometry, so neither selection nor caret is drawn.
  if (s->focus) g = geometry::selection_in(buffer, text_bounds.width, rtl_);
  if (const auto* rects = g ? std::get_if<std::vector<toolkit::Rect>>(&*g) : nullptr) {
    for (const toolkit::Rect& r : *rects) {
      const toolkit::Rect moved = r.translated({origin.x, origin.y});
      // Each rectangle is cut to the text area by hand, and one that falls wholly outside is
      // dropped.
      const float x0 = std::max(moved.x, text_bounds.x),
                  x1 = std::min(moved.right(), text_bounds.right());
      const float y0 = std::max(moved.y, text_bounds.y),
                  y1 = std::min(moved.bottom(), text_bounds.bottom());
      if (x1 > x0 && y1 > y0) painter.fill_rect({x0, y0, x1 - x0, y1 - y0}, style.selection);
    }
  }
  if (buffer.is_empty() && placeholder_) {
    // The spec takes line height as a factor while the state keeps pixels: 20.8 at size 16 gives
    // 1.3. The floor of 1 avoids dividing by zero.
    toolkit::TextSpec spec{{toolkit::Span{*placeholder_}},
                           toolkit::Font{s->family},
                           s->size,
                           s->line_height / std::max(1.0f, s->size),
                           wrapping_,
                           text_bounds.width};
    auto& cache = content_->placeholder();
    // The shaped placeholder lives in Content, so it is reused across frames until its text, font,
    // size, wrapping or width changes.
    if (!cache || !(cache->spec == spec))
      cache = Content::Placeholder{spec, toolkit::Paragraph::shape(spec, s->family)};
    const toolkit::Paragraph& p = *cache->paragraph;
    // Right to left, a narrower placeholder moves to the right edge: 120 wide in 200 shifts by 80.
    // A wider one is not shifted.
    const float shift = rtl_ ? std::max(text_bounds.width - p.size().width, 0.0f) : 0.0f;
    painter.push_clip(text_bounds);
    painter.draw_text(p, {origin.x + shift, origin.y, p.size().width, p.size().height},
                      toolkit::TextAlign::Left, style.placeholder);
    painter.pop_clip();
  } else {
    buffer.draw(painter, origin, text_bounds, style.value);
  }
  const auto* caret_at = g ? std::get_if<geometry::Caret>(&*g) : nullptr;
  // A caret position exists only when `focus` is set, so it can be read here. A window without
  // focus hides the caret but keeps the selection.
  if (!caret_at || !s->focus->window_focused) return;
  painter.push_clip(text_bounds);
  {
    const geometry::Caret caret = *caret_at;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(s->focus->redrawn_at -
                                                                          s->focus->moved_at)
                        .count();
    float x = origin.x + caret.x;
    // A composition shows at the caret, underlined, before the caret moves past it.
    if (s->preedit && !s->preedit->text.empty()) {
      toolkit::TextSpec spec{
          {toolkit::Span{s->preedit->text, std::nullopt, std::nullopt, std::nullopt, true}},
          toolkit::Font{s->family},
          s->size,
          1.3f,
          toolkit::Wrapping::None};
      const auto pre = toolkit::Paragraph::shape(spec, s->family);
      const float w = pre->size().width;
      // The composition grows in the reading direction, to the left of the caret when right to
      // left. A plain background colour is painted first, to hide the text it overlaps.
      const toolkit::Rect at{rtl_ ? x - w : x, origin.y + caret.top, w, s->line_height};
      if (const auto* c = std::get_if<toolkit::Color>(&style.background)) painter.fill_rect(at, *c);
      painter.draw_text(*pre, at, toolkit::TextAlign::Left, style.value);
      // The caret follows the composition: from x = 100 with a width of 30 it lands at 130, or at
      // 70 right to left.
      x = rtl_ ? at.x : at.right();
    }
    // The blink counts from the last caret move: visible for 0 to 499 ms, hidden for 500 to 999,
    // then visible again.
    if ((ms / 500) % 2 == 0)
      painter.fill_rect({x, origin.y + caret.top, 1, s->line_height}, style.value);
  }
  painter.pop_clip();
}

}  // namespace vorlan::area
