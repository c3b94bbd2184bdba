// The single-line field: layout, shaping by script, caret measuring, drawing.
#include "interface/field/field.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cmath>

#include <toolkit/painter.hpp>

#include "interface/faces.hpp"
#include "interface/joins.hpp"

namespace vorlan::field {
namespace {

using toolkit::Paragraph;
using toolkit::Rect;

// Byte offsets of the graphemes of a text, with the text's size at the end.
std::vector<std::size_t> grapheme_starts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (const std::size_t end : value::grapheme_ends(text)) starts.push_back(end);
  return starts;
}

std::size_t graphemes_in(const std::vector<std::size_t>& starts, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i)
    if (starts[i] >= from && starts[i] < to) ++n;
  return n;
}

}  // namespace

std::vector<toolkit::Span> spans_by_script(std::string_view text, float size) {
  std::vector<toolkit::Span> spans;
  std::string run;
  std::optional<bool> arabic;  // the current run's script, once decided
  auto close = [&] {
    if (run.empty()) return;
    toolkit::Span span{std::move(run)};
    if (arabic.value_or(false)) {
      span.font = toolkit::Font{std::string(ui::kInterfaceArabic)};
      span.size = size + (size <= 12 ? 2.0f : 1.5f);
    }
    spans.push_back(std::move(span));
    run.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = vorlan_core::text::next(text, i);
    if (text_input::is_alphanumeric(c)) {
      const bool a = text_input::is_arabic(c);
      if (arabic && *arabic != a) close();
      arabic = a;
    }
    run.append(text.substr(start, i - start));
  }
  close();
  return spans;
}

namespace {

// One line of spans at the field's size whose line is `line_height` pixels high whatever sizes
// its runs have, as the value's own paragraph is shaped.
toolkit::TextSpec line_spec(std::vector<toolkit::Span> spans, const std::string& font, float size,
                            float line_height) {
  float largest = size;
  for (const auto& s : spans) largest = std::max(largest, s.size.value_or(size));
  toolkit::TextSpec spec{
      std::move(spans),        toolkit::Font{font}, size, line_height / std::max(1.0f, largest),
      toolkit::Wrapping::Word, toolkit::kInfinity};
  if (spec.spans.empty()) spec.spans.push_back({});
  return spec;
}

// The spans of `text` with the bytes from..to underlined, cut where the range begins and ends.
std::vector<toolkit::Span> underlined(std::vector<toolkit::Span> spans, std::size_t from,
                                      std::size_t to) {
  std::vector<toolkit::Span> out;
  std::size_t at = 0;
  for (auto& span : spans) {
    const std::size_t start = at, end = at + span.text.size();
    at = end;
    const std::size_t cuts[] = {start, std::clamp(from, start, end), std::clamp(to, start, end),
                                end};
    for (std::size_t i = 0; i + 1 < 4; ++i) {
      if (cuts[i + 1] <= cuts[i]) continue;
      toolkit::Span piece = span;
      piece.text = span.text.substr(cuts[i] - start, cuts[i + 1] - cuts[i]);
      piece.underline = i == 1;
      out.push_back(std::move(piece));
    }
  }
  return out;
}

}  // namespace

void Shaped::update(const Description& d) {
  if (paragraph && description == d) return;
  paragraph = Paragraph::shape(
      line_spec(spans_by_script(d.text, d.size), d.font, d.size, d.line_height), d.font);
  description = d;
}

std::shared_ptr<const toolkit::Paragraph> composed_line(const State& state,
                                                        const value::Value& value, std::size_t at) {
  if (!state.preedit || state.preedit->text.empty()) return nullptr;
  const std::string before = value.select(0, at).text();
  const std::string& composing = state.preedit->text;
  const std::string text = before + composing + value.select(at, value.len()).text();
  auto spans = underlined(spans_by_script(text, state.size), before.size(),
                          before.size() + composing.size());
  // A letter composed into a word joins its neighbours as a typed one does.
  ui::keep_joins(spans);
  return Paragraph::shape(line_spec(std::move(spans), state.family, state.size, state.line_height),
                          state.family);
}

float alignment_offset(float box_width, float paragraph_width, Align alignment) {
  if (paragraph_width > box_width)
    return alignment == Align::Right ? box_width - paragraph_width : 0;
  switch (alignment) {
    case Align::Left:
      return 0;
    case Align::Center:
      return (box_width - paragraph_width) / 2;
    case Align::Right:
      return box_width - paragraph_width;
  }
  return 0;
}

namespace {

// Past this many graphemes a line's caret is measured without its clusters.
constexpr std::size_t kClusteredGraphemes = 2000;

// How far the text is scrolled to keep the caret at `x` in a box `width` wide.
float scroll_offset(const Paragraph* paragraph, float x, Align alignment, float width) {
  const float p = paragraph ? paragraph->size().width : 0;
  if (alignment == Align::Right) return p > width ? std::min(width - p + x - 5, 0.0f) : 0;
  return std::max(x + 5 - width, 0.0f);
}

}  // namespace

std::pair<float, float> measure_cursor_and_scroll_offset(const Paragraph* paragraph,
                                                         std::size_t index, Align alignment,
                                                         float width) {
  float x = 0;
  if (paragraph && !paragraph->lines().empty()) {
    const toolkit::TextLine& line = paragraph->lines()[0];
    const std::string text = paragraph->text().substr(line.start, line.end - line.start);
    const std::vector<std::size_t> starts = grapheme_starts(text);
    const std::size_t c = line.start + (index + 1 < starts.size() ? starts[index] : text.size());
    // Finding a line's clusters asks the shaper about each grapheme on its own, which grows with
    // the square of a long line's length (a paste of a whole scene): there the shaper's own caret
    // is taken, one walk along the line.
    if (starts.size() > kClusteredGraphemes) {
      x = paragraph->caret(c, paragraph->size().width, toolkit::TextAlign::Left).x;
      return {x, scroll_offset(paragraph, x, alignment, width)};
    }
    const std::vector<toolkit::Cluster> clusters = paragraph->clusters(0);
    const toolkit::Cluster* inside = nullptr;
    for (const auto& k : clusters)
      if (k.start <= c && c < k.end) {
        inside = &k;
        break;
      }
    if (inside) {
      const float k = float(std::max<std::size_t>(1, inside->graphemes));
      const float t = float(graphemes_in(starts, inside->start - line.start, c - line.start));
      const float w = inside->width * t / k;
      x = inside->rtl ? inside->x + inside->width - w : inside->x + w;
    } else if (!clusters.empty()) {
      const toolkit::Cluster* last = &clusters.front();
      for (const auto& k : clusters)
        if (k.end >= last->end) last = &k;
      x = last->rtl ? last->x : last->x + last->width;
    }
  }
  return {x, scroll_offset(paragraph, x, alignment, width)};
}

std::optional<std::size_t> find_cursor_position(const State& state, float x) {
  const Paragraph* p = state.value.paragraph.get();
  if (!p) return std::nullopt;
  float offset = 0;
  if (state.is_focused) {
    const value::Value shown(p->text());
    offset = measure_cursor_and_scroll_offset(p, state.cursor.end(shown), state.alignment,
                                              state.text_box.width)
                 .second;
  }
  const std::size_t byte = std::min(
      p->hit({x + offset, state.text_box.height / 2}, p->size().width, toolkit::TextAlign::Left),
      p->text().size());
  const std::vector<std::size_t> starts = grapheme_starts(p->text());
  return graphemes_in(starts, 0, byte);
}

theme::InputStyle default_style(const toolkit::Theme& theme, theme::InputStatus status) {
  using K = toolkit::TextInputStatus::Kind;
  const K kind = status == theme::InputStatus::Hovered    ? K::Hovered
                 : status == theme::InputStatus::Focused  ? K::Focused
                 : status == theme::InputStatus::Disabled ? K::Disabled
                                                          : K::Active;
  const toolkit::TextInputStyle s = toolkit::default_text_input(theme, {kind});
  return {s.background, s.border, s.icon, s.placeholder, s.value, s.selection};
}

Field::Field(std::string placeholder, std::string_view value)
    : Settings(&default_style), placeholder_(std::move(placeholder)), value_(value) {}

toolkit::Element Field::into_element() const {
  toolkit::Element e = toolkit::custom(std::make_shared<Field>(*this));
  return id_.empty() ? e : toolkit::with_id(id_, std::move(e));
}

void Field::diff(toolkit::Tree& tree) const {
  auto* state = std::any_cast<State>(&tree.state);
  if (!state) return;
  if (!on_input_) state->is_pasting.reset();
  // A text the field did not type (the application set it) ends the field's own history.
  if (state->history.after && *state->history.after != value_.text()) state->history = {};
}

toolkit::LayoutNode Field::layout(toolkit::LayoutArgs& args) const {
  auto* state = std::any_cast<State>(&args.tree.state);
  const float size = size_.value_or(args.text.size);
  const float text_height = line_height_.pixels(size);
  const toolkit::Limits outer = args.limits.width(width_);
  // Padding never takes more than the room the limits give.
  Padding pad = padding_;
  const float room_x = std::isinf(outer.max.width) ? toolkit::kInfinity : outer.max.width / 2;
  const float room_y = std::isinf(outer.max.height) ? toolkit::kInfinity : outer.max.height / 2;
  pad.left = std::min(pad.left, room_x);
  pad.right = std::min(pad.right, room_x);
  pad.top = std::min(pad.top, room_y);
  pad.bottom = std::min(pad.bottom, room_y);
  const toolkit::Limits inner =
      outer.shrink(toolkit::Padding(pad.top, pad.right, pad.bottom, pad.left));
  const toolkit::Size box = inner.resolve(width_, toolkit::Fixed(text_height), {0, text_height});
  if (state) {
    const std::string family = args.text.family;
    state->placeholder.update({family, placeholder_, size, box.height, text_height});
    state->value.update({family, shown().text(), size, box.height, text_height});
    state->alignment = alignment_;
    state->text_box = {pad.left, pad.top, box.width, box.height};
    state->family = family;
    state->size = size;
    state->line_height = text_height;
  }
  toolkit::LayoutNode node;
  node.bounds = {0, 0, box.width + pad.left + pad.right, box.height + pad.top + pad.bottom};
  node.children.push_back({{pad.left, pad.top, box.width, box.height}, {}, {}});
  return node;
}

void Field::replace_paragraph(State& state, const value::Value& edited) const {
  // The events before the next layout measure on the edited text; a secret one
  // stays masked, so that nothing drawn before that layout shows it.
  const std::string text = is_secure_ ? edited.secure().text() : edited.text();
  state.value.update({state.family, text, state.size, state.text_box.height, state.line_height});
}

void Field::draw(toolkit::DrawArgs& args) const {
  const auto* state = std::any_cast<State>(&args.tree.state);
  if (!state) return;
  toolkit::Painter& painter = args.painter;
  const Status status = state->last_status.value_or(Status{theme::InputStatus::Disabled});
  const theme::InputStyle style = style_(args.theme, status.kind);
  painter.fill_quad(args.bounds, style.background, style.border);
  const Rect box = state->text_box.translated({args.bounds.x, args.bounds.y});
  const value::Value shown_value = shown();
  const bool active = state->is_focused && state->is_focused->is_window_focused;
  // While the input method composes at the caret, the value is shown with the composition in
  // it, and the caret after the composition.
  const std::size_t at = state->cursor.end(shown_value);
  const auto composed = active && on_input_ && !state->cursor.selection(shown_value)
                            ? composed_line(*state, shown_value, at)
                            : nullptr;
  const bool has_text = shown_value.len() > 0 || composed;
  const Paragraph* drawn = composed   ? composed.get()
                           : has_text ? state->value.paragraph.get()
                                      : state->placeholder.paragraph.get();
  const Paragraph* measured = composed ? composed.get() : state->value.paragraph.get();
  const float value_shift =
      alignment_offset(box.width, measured ? measured->size().width : 0, state->alignment);

  float offset = 0;
  // `caret` is where the caret stands, drawn only in the visible phase of its blink.
  std::optional<Rect> caret, highlight;
  bool caret_shown = false;
  if (active) {
    if (const auto sel = state->cursor.selection(shown_value)) {
      const auto [xl, ol] =
          measure_cursor_and_scroll_offset(measured, sel->first, state->alignment, box.width);
      const auto [xr, orr] =
          measure_cursor_and_scroll_offset(measured, sel->second, state->alignment, box.width);
      const bool end_is_larger = state->cursor.end(shown_value) == sel->second;
      offset = end_is_larger ? orr : ol;
      highlight = Rect{box.x + std::min(xl, xr) + value_shift - offset, box.y, std::abs(xr - xl),
                       box.height};
    } else {
      const std::size_t index =
          composed ? at + value::graphemes_of(state->preedit->text).size() : at;
      const auto [x, o] =
          measure_cursor_and_scroll_offset(measured, index, state->alignment, box.width);
      offset = o;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          state->is_focused->now - state->is_focused->updated_at)
                          .count();
      if (on_input_) {
        caret = Rect{std::floor(box.x + x) + value_shift - offset, box.y, 1, box.height};
        caret_shown = (ms / 500) % 2 == 0;
      }
    }
  }

  if (drawn) {
    const Paragraph& p = *drawn;
    const float left =
        box.x + alignment_offset(box.width, p.size().width, state->alignment) - offset;
    const float top = box.y + (box.height - p.size().height) / 2;
    painter.push_clip(box);
    if (highlight) painter.fill_rect(*highlight, style.selection);
    painter.draw_text(p, {left, top, p.size().width, p.size().height}, toolkit::TextAlign::Left,
                      has_text ? style.value : style.placeholder);
    // A value being edited scrolls to the caret; shown still, it must fit like a placeholder.
    if (args.report_text)
      args.report_text(p, box, {left, top, p.size().width, p.size().height},
                       toolkit::TextAlign::Left, active && has_text);
    painter.pop_clip();
  }
  if (caret && caret_shown) painter.fill_rect(*caret, style.value);
}

}  // namespace vorlan::field
