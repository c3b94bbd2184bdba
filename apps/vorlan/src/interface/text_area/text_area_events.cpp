// The text area's events: pointer, wheel, keys and their bindings, the input
// method, window focus and redraws, the status and the focus operations.
#include <vorlan_core/text.hpp>

#include <cctype>
#include <cmath>

#include "interface/field/text_input.hpp"

#include "interface/text_area/geometry.hpp"
#include "interface/text_area/text_area.hpp"

namespace vorlan::area {
namespace {

namespace ev = toolkit::event;
namespace act = toolkit::text_action;
namespace edit = toolkit::text_edit;
using toolkit::NamedKey;

using FocusOf = text_input::FocusOf<State, &State::focus>;

}  // namespace

// Tries the key in a fixed order and the first match wins: Ctrl letters, editing keys, the text
// the key carries, then motions. No binding means update leaves the key uncaptured.
std::optional<Binding> default_binding(const KeyPress& k) {
  if (!k.focused) return std::nullopt;
  // The Latin letter is preferred to the key's own character, so shortcuts still match on a layout
  // that types another script. The cast is needed because tolower is undefined for negative
  // values.
  const char letter = k.latin ? char(std::tolower(static_cast<unsigned char>(*k.latin)))
                      : k.key.character.size() == 1 ? k.key.character[0]
                                                    : 0;
  if (k.modifiers.control) {
    if (letter == 'a') return Binding{binding::SelectAll{}};
    if (letter == 'c') return Binding{binding::Copy{}};
    if (letter == 'x') return Binding{binding::Cut{}};
    if (letter == 'v' && !k.modifiers.alt) return Binding{binding::Paste{}};
  }
  switch (k.key.named) {
    case NamedKey::Enter:
      // Ctrl+Enter is the panel's (posting a comment), never a line break.
      if (k.modifiers.control) return std::nullopt;
      return Binding{binding::Enter{}};
    case NamedKey::Backspace:
      return Binding{binding::Backspace{}};
    case NamedKey::Delete:
      // A Delete key that carries text other than the DEL character counts as typing and goes on
      // to the text step.
      if (k.text.empty() || k.text == "\x7f") return Binding{binding::Delete{}};
      break;
    case NamedKey::Escape:
      return Binding{binding::Unfocus{}};
    default:
      break;
  }
  // Text comes before the motions, so a named key that also carries text types it. Only the first
  // character that is not a control is inserted; control characters alone bind nothing.
  if (!k.text.empty()) {
    std::size_t i = 0;
    while (i < k.text.size()) {
      const std::size_t start = i;
      const char32_t c = vorlan_core::text::next(k.text, i);
      if (!text_input::is_control(c))
        return Binding{binding::Insert{k.text.substr(start, i - start)}};
    }
    return std::nullopt;
  }
  const bool ctrl = k.modifiers.control;
  // Each case either sets m or returns, which is what makes the dereferences at the end valid.
  std::optional<Motion> m;
  switch (k.key.named) {
    case NamedKey::ArrowLeft:
      m = ctrl ? Motion::WordLeft : Motion::Left;
      break;
    case NamedKey::ArrowRight:
      m = ctrl ? Motion::WordRight : Motion::Right;
      break;
    case NamedKey::ArrowUp:
      m = Motion::Up;
      break;
    case NamedKey::ArrowDown:
      m = Motion::Down;
      break;
    case NamedKey::Home:
      m = ctrl ? Motion::DocumentStart : Motion::Home;
      break;
    case NamedKey::End:
      m = ctrl ? Motion::DocumentEnd : Motion::End;
      break;
    case NamedKey::PageUp:
      m = Motion::PageUp;
      break;
    case NamedKey::PageDown:
      m = Motion::PageDown;
      break;
    default:
      return std::nullopt;
  }
  if (k.modifiers.shift) return Binding{binding::Select{*m}};
  return Binding{binding::Move{*m}};
}

// Edits, motions and selections go out as actions through send; the buffer is only read here.
// Unfocus changes the state directly, so a caller must test s.focus again afterwards.
void TextArea::apply(const Binding& b, State& s, toolkit::Shell& shell) const {
  const toolkit::TextEditor& buffer = content_->buffer();
  std::visit(
      [&](const auto& x) {
        using B = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<B, binding::Unfocus>) {
          s.focus.reset();
          s.drag_click.reset();
        } else if constexpr (std::is_same_v<B, binding::Copy>) {
          if (buffer.selection()) shell.clipboard().write(buffer.selected_text());
        } else if constexpr (std::is_same_v<B, binding::Cut>) {
          // Cut sends the same edit as the Delete key, so without a selection it must stop here or
          // it would act as a plain Delete. The text is copied before the edit goes out, while it
          // is still selected.
          if (!buffer.selection()) return;
          shell.clipboard().write(buffer.selected_text());
          send(act::Edit{edit::Delete{}}, shell);
        } else if constexpr (std::is_same_v<B, binding::Paste>) {
          if (auto text = shell.clipboard().read(); text && !text->empty())
            send(act::Edit{edit::Paste{*text}}, shell);
        } else if constexpr (std::is_same_v<B, binding::Move>) {
          send(act::Move{x.motion}, shell);
        } else if constexpr (std::is_same_v<B, binding::Select>) {
          send(act::Select{x.motion}, shell);
        } else if constexpr (std::is_same_v<B, binding::SelectWord>) {
          send(act::SelectWord{}, shell);
        } else if constexpr (std::is_same_v<B, binding::SelectLine>) {
          send(act::SelectLine{}, shell);
        } else if constexpr (std::is_same_v<B, binding::SelectAll>) {
          send(act::SelectAll{}, shell);
        } else if constexpr (std::is_same_v<B, binding::Insert>) {
          send(act::Edit{edit::Insert{typed(x.character)}}, shell);
        } else if constexpr (std::is_same_v<B, binding::Enter>) {
          send(act::Edit{edit::Enter{}}, shell);
        } else if constexpr (std::is_same_v<B, binding::Backspace>) {
          send(act::Edit{edit::Backspace{}}, shell);
        } else if constexpr (std::is_same_v<B, binding::Delete>) {
          send(act::Edit{edit::Delete{}}, shell);
        } else if constexpr (std::is_same_v<B, binding::Sequence>) {
          for (const Binding& inner : x.bindings) apply(inner, s, shell);
        } else {
          // A binding type added without a branch of its own fails to compile here.
          static_assert(std::is_same_v<B, binding::Custom>);
          shell.publish(x.message);
        }
      },
      b.value);
}

// A return inside the visitor leaves only the lambda, so the status step after it runs for every
// event that gets past the read-only check. The result is Captured only where a branch sets it.
toolkit::Status TextArea::update(toolkit::UpdateArgs& a) const {
  auto* st = std::any_cast<State>(&a.tree.state);
  if (!st || !on_edit_) return toolkit::Status::Ignored;  // read-only: inert
  State& s = *st;
  toolkit::Shell& shell = a.shell;
  const Instant now = shell.now();
  const toolkit::Point origin = text_origin(a.bounds);
  auto local = [&](toolkit::Point p) { return toolkit::Point{p.x - origin.x, p.y - origin.y}; };
  toolkit::Status captured = toolkit::Status::Ignored;
  const theme::InputStatus before = s.last_status.value_or(theme::InputStatus::Active);

  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::PointerPressed>) {
          if (e.button != toolkit::MouseButton::Left) return;
          if (!a.cursor.is_over(a.bounds)) {
            if (s.focus) apply(Binding{binding::Unfocus{}}, s, shell);
            return;
          }
          // Clicks run in cycles of three: 1, 2 and 3 give 0, 1 and 2, and a fourth gives 0 again.
          // This relies on the order of Click's values.
          const Click kind = Click((e.clicks - 1) % 3);
          s.focus = Focus{now, now, true};
          // Kept until the left button's release: only a single click turns later moves into
          // drags. SelectWord and SelectLine carry no position and rely on the Click sent for the
          // first press of the series.
          s.drag_click = kind;
          if (kind == Click::Single)
            send(act::Click{local(e.position)}, shell);
          else if (kind == Click::Double)
            send(act::SelectWord{}, shell);
          else
            send(act::SelectLine{}, shell);
          captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::PointerMoved>) {
          if (s.drag_click == Click::Single && a.cursor.is_over(a.bounds))
            send(act::Drag{local(e.position)}, shell);
        } else if constexpr (std::is_same_v<E, ev::PointerReleased>) {
          if (e.button == toolkit::MouseButton::Left) s.drag_click.reset();
        } else if constexpr (std::is_same_v<E, ev::WheelScrolled>) {
          if (!a.cursor.is_over(a.bounds)) return;
          const float y = e.delta.y;
          // Scrolling has the opposite sign to the delta. In line units a delta counts fourfold
          // and at least one line: 2 gives -8, 0.1 gives -1. Zero is split off because that
          // minimum would turn it into a line. Otherwise 10 gives -2.5.
          float lines = 0;
          if (e.unit == ev::WheelScrolled::Unit::Lines)
            lines = y == 0 ? 0 : -std::copysign(std::max(std::abs(y) * 4, 1.0f), y);
          else
            lines = -y / 4;
          if (content_->buffer().layout_inputs().bounds.height >= 2147483648.0f) return;
          // Scroll takes whole lines, so the fraction is carried over: -2.5 sends -2 and keeps
          // -0.5, and another -2.5 then sends -3. The event is captured even when only the
          // fraction changed.
          const float total = s.partial_scroll + lines;
          const float whole = std::trunc(total);
          s.partial_scroll = total - whole;
          if (whole != 0) send(act::Scroll{int(whole)}, shell);
          captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::KeyPressed>) {
          // A key_binding_ replaces the defaults altogether and is asked even without focus, so it
          // has to look at the press's focused flag itself.
          const KeyPress press{e.key, e.modifiers, e.latin, e.text, bool(s.focus)};
          const std::optional<Binding> b =
              key_binding_ ? key_binding_(press) : default_binding(press);
          if (!b) return;
          apply(*b, s, shell);
          // Unfocus leaves the key uncaptured, unless it came inside a Sequence.
          if (!std::holds_alternative<binding::Unfocus>(b->value))
            captured = toolkit::Status::Captured;
          if (s.focus) s.focus->moved_at = now;
        } else if constexpr (text_input::is_preedit_event<E>) {
          text_input::follow_preedit(e, s.preedit, s.size, true, shell);
        } else if constexpr (std::is_same_v<E, ev::ImeCommit>) {
          if (!s.focus) return;
          send(act::Edit{edit::Paste{e.text}}, shell);
          captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::RedrawRequested>) {
          // Each redraw asks for the next at the coming multiple of 500 ms since moved_at: after
          // 1230 ms the remainder is 230, so the wait is 270 ms. The chain stops while the window
          // is out of focus.
          if (s.focus && s.focus->window_focused) {
            s.focus->redrawn_at = e.now;
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(e.now - s.focus->moved_at)
                    .count();
            shell.request_redraw_at(e.now + std::chrono::milliseconds(500 - ms % 500));
          }
        } else if constexpr (std::is_same_v<E, ev::WindowFocused>) {
          if (!s.focus) return;
          s.focus->window_focused = true;
          s.focus->moved_at = now;
          shell.request_redraw();
        } else if constexpr (std::is_same_v<E, ev::WindowUnfocused>) {
          if (s.focus) s.focus->window_focused = false;
        }
      },
      a.event);

  // The status, and the input-method window at the caret on each redraw.
  const bool over = a.cursor.is_over(a.bounds);
  const theme::InputStatus status = s.focus ? theme::InputStatus::Focused
                                    : over  ? theme::InputStatus::Hovered
                                            : theme::InputStatus::Active;
  // Only a redraw records the status. Other events compare with the recorded one and ask for a
  // redraw when it differs, but not before a first redraw has recorded one.
  if (std::holds_alternative<ev::RedrawRequested>(a.event)) {
    s.last_status = status;
    if (s.focus) {
      const toolkit::TextEditor& buffer = content_->buffer();
      const geometry::Geometry g = geometry::selection_in(buffer, buffer_width(a.bounds), rtl_);
      toolkit::Point at{};
      if (const auto* c = std::get_if<geometry::Caret>(&g))
        at = {c->x, c->top};
      else if (const auto& rects = std::get<std::vector<toolkit::Rect>>(g); !rects.empty())
        at = rects.front().position();
      toolkit::InputMethod im{
          true,
          {origin.x + at.x, origin.y + at.y, 1, s.line_height},
          toolkit::InputPurpose::Normal,
          s.preedit ? std::optional<std::string>(s.preedit->text) : std::nullopt,
          std::nullopt};
      const toolkit::TextPosition c = buffer.cursor();
      const toolkit::TextPosition anchor = buffer.anchor().value_or(c);
      im.surrounding = toolkit::SurroundingText{buffer.line_text(c.line), c.byte,
                                                anchor.line == c.line ? anchor.byte : c.byte};
      shell.request_input_method(im);
    }
  } else if (status != before && s.last_status) {
    shell.request_redraw();
  }
  return captured;
}

// Works through FocusOf on State::focus, the same field that update reads and sets.
void TextArea::operate(toolkit::Tree& tree, toolkit::Rect, toolkit::Operation& op) const {
  (void)text_input::offer_focus<State, FocusOf>(tree, op);
}

}  // namespace vorlan::area
