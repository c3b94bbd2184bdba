// The single-line field: layout, shaping by script, caret measuring, drawing.
#include "interface/field/field.hpp"

#include <unicode/uchar.h>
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
  if (paragraph && !windowed && description == d) return;
  paragraph = Paragraph::shape(
      line_spec(spans_by_script(d.text, d.size), d.font, d.size, d.line_height), d.font);
  description = d;
  windowed = false;
  start = first = 0;
  end = d.text.size();
  starts.clear();
  left = 0;
  width = paragraph->size().width;
  rtl = paragraph->is_rtl();
  shaped += d.text.size();
}

namespace {

// A line longer than this many bytes is shaped only around its caret.
constexpr std::size_t kWholeLine = 8192;
// The bytes first shaped on each side of the caret; doubled until the window reaches past the
// box on both sides.
constexpr std::size_t kMargin = 512;
// How much farther than the box's width a window reaches from the caret where the line goes on.
constexpr float kSlack = 40;

// The base direction the shaper gives a line: that of its first strong character outside the
// isolates.
bool base_rtl(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto dir = u_charDirection(UChar32(vorlan_core::text::next(text, i)));
    if (dir == U_LEFT_TO_RIGHT_ISOLATE || dir == U_RIGHT_TO_LEFT_ISOLATE ||
        dir == U_FIRST_STRONG_ISOLATE) {
      ++depth;
    } else if (dir == U_POP_DIRECTIONAL_ISOLATE) {
      depth = std::max(0, depth - 1);
    } else if (depth == 0 && dir == U_LEFT_TO_RIGHT) {
      return false;
    } else if (depth == 0 && (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC)) {
      return true;
    }
  }
  return false;
}

// Where a window may begin or end near `byte`, looking towards the text's start (step -1) or its
// end (+1): a grapheme whose first character is strong in the line's base direction. Such a
// character stands at the line's own level, so the text on either side of it is ordered and
// resolved for direction alone, as in the whole line; the letters beside the cut may join or
// kern otherwise, far outside the box. Without one near, the text's end.
std::size_t window_cut(const value::Value& v, std::size_t byte, bool rtl, int step) {
  const std::string& text = v.text();
  std::size_t i = v.index_of(byte);
  for (std::size_t tries = 0; tries < 4 * kMargin; ++tries) {
    if (i == 0) return 0;
    if (i >= v.len()) return text.size();
    std::size_t at = v.byte_of(i);
    const auto dir = u_charDirection(UChar32(vorlan_core::text::next(text, at)));
    if (rtl ? dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC : dir == U_LEFT_TO_RIGHT)
      return v.byte_of(i);
    i = step < 0 ? i - 1 : i + 1;
  }
  return step < 0 ? 0 : text.size();
}

// Whether a window holds the caret at byte `c` of the text with `need` pixels on each side of
// it, or the text's end where it has less.
bool covers(const Shaped& s, std::size_t c, std::size_t text_size, float need) {
  if (!s.paragraph || c < s.start || c > s.end) return false;
  const float pw = s.paragraph->size().width;
  const float x = s.paragraph->caret(c - s.start, pw, toolkit::TextAlign::Left).x;
  const bool left_edge = s.rtl ? s.end == text_size : s.start == 0;
  const bool right_edge = s.rtl ? s.start == 0 : s.end == text_size;
  return (left_edge || x >= need) && (right_edge || pw - x >= need);
}

// The room a window leaves out on one side: its bytes at the window's own pixels a byte, and
// never less than `need` (what matters is only that it passes the box).
float hidden_width(std::size_t bytes, float per_byte, float need) {
  return bytes == 0 ? 0 : std::max(float(bytes) * per_byte, need);
}

// A window's geometry in the whole line, once its paragraph is shaped.
void place_window(Shaped& s, std::size_t text_size, float need) {
  const float pw = s.paragraph->size().width;
  const float per_byte = pw / float(std::max<std::size_t>(1, s.end - s.start));
  const std::size_t before = s.start, after = text_size - s.end;
  s.left = hidden_width(s.rtl ? after : before, per_byte, need);
  s.width = s.left + pw + hidden_width(s.rtl ? before : after, per_byte, need);
}

}  // namespace

void Shaped::update(const Description& d, const value::Value& value,
                    std::optional<std::size_t> caret, Align alignment, float box_width) {
  const std::string& text = d.text;
  if (text.size() <= kWholeLine) {
    update(d);
    return;
  }
  if (!windowed || !description || description->text != text) rtl = base_rtl(text);
  // Without a caret the box shows the line's left end, or its right end when right-aligned.
  const bool far_end = (alignment == Align::Right) != rtl;
  const std::size_t c = caret ? value.byte_of(*caret) : far_end ? text.size() : 0;
  const float need = box_width + kSlack;
  if (paragraph && windowed && description == d && covers(*this, c, text.size(), need)) return;
  windowed = true;
  for (std::size_t margin = kMargin;; margin *= 2) {
    start = c > margin ? window_cut(value, c - margin, rtl, -1) : 0;
    end = text.size() - c > margin ? window_cut(value, c + margin, rtl, 1) : text.size();
    paragraph = Paragraph::shape(
        line_spec(spans_by_script(std::string_view(text).substr(start, end - start), d.size),
                  d.font, d.size, d.line_height),
        d.font);
    shaped += end - start;
    if ((start == 0 && end == text.size()) || covers(*this, c, text.size(), need)) break;
  }
  first = value.index_of(start);
  const std::size_t last = value.index_of(end);
  starts.clear();
  starts.reserve(last - first + 1);
  for (std::size_t i = first; i < last; ++i)
    starts.push_back(std::uint32_t(value.byte_of(i) - start));
  starts.push_back(std::uint32_t(end - start));
  place_window(*this, text.size(), need);
  description = d;
}

std::optional<std::size_t> window_caret(const State& state, const value::Value& shown) {
  if (!state.is_focused || !state.is_focused->is_window_focused) return std::nullopt;
  return state.cursor.end(shown);
}

void follow_caret(State& state, const value::Value& shown) {
  Shaped& line = state.value;
  if (!line.windowed || !line.description || line.description->text != shown.text()) return;
  line.update(*line.description, shown, window_caret(state, shown), state.alignment,
              state.text_box.width);
}

std::optional<Shaped> composed_line(const State& state, const value::Value& value, std::size_t at) {
  if (!state.preedit || state.preedit->text.empty()) return std::nullopt;
  const Shaped& line = state.value;
  const std::size_t caret = value.byte_of(at);
  // A long line's composition is shaped in the line's window, when the caret is in it.
  const bool window =
      line.windowed && caret >= line.start && caret <= line.end && line.end <= value.text().size();
  const std::size_t from = window ? line.start : 0;
  const std::size_t to = window ? line.end : value.text().size();
  const std::string before = value.text().substr(from, caret - from);
  const std::string& composing = state.preedit->text;
  const std::string text = before + composing + value.text().substr(caret, to - caret);
  auto spans = underlined(spans_by_script(text, state.size), before.size(),
                          before.size() + composing.size());
  // A letter composed into a word joins its neighbours as a typed one does.
  ui::keep_joins(spans);
  Shaped out;
  out.paragraph = Paragraph::shape(
      line_spec(std::move(spans), state.family, state.size, state.line_height), state.family);
  out.end = text.size();
  out.width = out.paragraph->size().width;
  out.rtl = out.paragraph->is_rtl();
  if (!window) return out;
  out.windowed = true;
  out.start = from;
  out.end = from + text.size();
  out.first = line.first;
  out.rtl = line.rtl;
  out.starts.push_back(0);
  for (const std::size_t e : value::grapheme_ends(text)) out.starts.push_back(std::uint32_t(e));
  // The composition widens the window: the part of the line on its far side moves over.
  const float grown = out.paragraph->size().width - line.paragraph->size().width;
  out.left = line.left;
  out.width = line.width + grown;
  return out;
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

// How far the text of a line `p` pixels wide is scrolled to keep the caret at `x` in a box
// `width` wide.
float scroll_offset(float p, float x, Align alignment, float width) {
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
      return {x, scroll_offset(paragraph->size().width, x, alignment, width)};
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
  return {x, scroll_offset(paragraph ? paragraph->size().width : 0, x, alignment, width)};
}

std::pair<float, float> measure_cursor_and_scroll_offset(const Shaped& line, std::size_t index,
                                                         Align alignment, float width) {
  if (!line.windowed || !line.paragraph || line.starts.empty())
    return measure_cursor_and_scroll_offset(line.paragraph.get(), index, alignment, width);
  const Paragraph& p = *line.paragraph;
  const float pw = p.size().width;
  // Past the window's ends: its edge on that side (the logical start is the right one of a
  // right-to-left line), well outside the box.
  float x = 0;
  if (index < line.first) {
    x = line.rtl ? line.left + pw : line.left;
  } else if (index - line.first >= line.starts.size()) {
    x = line.rtl ? line.left : line.left + pw;
  } else {
    x = line.left + p.caret(line.starts[index - line.first], pw, toolkit::TextAlign::Left).x;
  }
  return {x, scroll_offset(line.width, x, alignment, width)};
}

std::optional<std::size_t> find_cursor_position(const State& state, const value::Value& shown,
                                                float x) {
  const Shaped& line = state.value;
  const Paragraph* p = line.paragraph.get();
  if (!p) return std::nullopt;
  float offset = 0;
  if (state.is_focused)
    offset = measure_cursor_and_scroll_offset(line, state.cursor.end(shown), state.alignment,
                                              state.text_box.width)
                 .second;
  const std::size_t byte = std::min(p->hit({x + offset - line.left, state.text_box.height / 2},
                                           p->size().width, toolkit::TextAlign::Left),
                                    p->text().size());
  if (line.windowed) return shown.index_of(std::min(line.start + byte, shown.text().size()));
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
  value_.segment_like(state->segmented);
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
    state->segmented = value_;
    const value::Value shown_value = shown();
    state->value.update({family, shown_value.text(), size, box.height, text_height}, shown_value,
                        window_caret(*state, shown_value), alignment_, box.width);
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
  const value::Value shown_value = is_secure_ ? edited.secure() : edited;
  state.value.update(
      {state.family, shown_value.text(), state.size, state.text_box.height, state.line_height},
      shown_value, window_caret(state, shown_value), state.alignment, state.text_box.width);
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
  const std::optional<Shaped> composed =
      active && on_input_ && !state->cursor.selection(shown_value)
          ? composed_line(*state, shown_value, at)
          : std::nullopt;
  const bool has_text = shown_value.len() > 0 || composed;
  const Shaped& drawn = composed ? *composed : has_text ? state->value : state->placeholder;
  const Shaped& measured = composed ? *composed : state->value;
  const float value_shift = alignment_offset(box.width, measured.width, state->alignment);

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

  if (drawn.paragraph) {
    const Paragraph& p = *drawn.paragraph;
    const float left =
        box.x + alignment_offset(box.width, drawn.width, state->alignment) - offset + drawn.left;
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
