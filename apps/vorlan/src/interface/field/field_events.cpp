// The single-line field: keys, pointer, input method, window events, the
// status, the input-method request and the focus and text operations.
#include <vorlan_core/text.hpp>

#include <cctype>
#include <cmath>

#include "interface/field/text_input.hpp"

#include "interface/field/editor.hpp"
#include "interface/field/field.hpp"

namespace vorlan::field {
namespace {

namespace ev = toolkit::event;
using toolkit::NamedKey;

// Cap on the undo list, applied in edited(): the 101st step pushes out the oldest. step_history()
// only moves steps between the two lists, so it needs no check.
constexpr std::size_t kHistorySteps = 100;

std::string without_controls(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    // next() moves `i` past the character it reads, so [start, i) is its bytes. Pasted "a\tb\n"
    // comes out as "ab", which keeps the field to one line.
    const char32_t c = vorlan_core::text::next(text, i);
    if (!text_input::is_control(c)) out.append(text.substr(start, i - start));
  }
  return out;
}

// The byte offset of a grapheme index.
std::size_t byte_of(const value::Value& v, std::size_t index) {
  return v.byte_of(index);
}

// The grapheme index of a byte offset; the end marker stays the end marker.
std::size_t index_of(const value::Value& v, std::size_t byte) {
  // The marker is no byte offset, so it must not reach the value's lookup.
  if (byte == cursor::kEnd) return cursor::kEnd;
  return v.index_of(byte);
}

// A field the keyboard comes to puts its caret at the end.
void caret_to_end(State& s) {
  s.cursor.move_to(cursor::kEnd);
}
using FocusOf = text_input::FocusOf<State, &State::is_focused, &caret_to_end>;

// Positions from the toolkit's operations are byte offsets of the value.
class TextOf final : public toolkit::TextInput {
 public:
  // Holds references only: operate() builds it on the stack for one call, and an operation must
  // not keep it.
  TextOf(State& s, const value::Value& v) : s_(s), v_(v) {}
  void select_all() override { s_.cursor.select_range(0, cursor::kEnd); }
  void select_range(std::size_t start, std::size_t end) override {
    s_.cursor.select_range(index_of(v_, start), index_of(v_, end));
  }
  void move_cursor_to(std::size_t position) override { s_.cursor.move_to(index_of(v_, position)); }
  void move_cursor_to_end() override { s_.cursor.move_to(cursor::kEnd); }
  void move_cursor_to_front() override { s_.cursor.move_to(0); }
  // The shaped value (bullets when secret), else the shaped placeholder.
  std::string text() const override {
    // An empty value falls through to the placeholder, as on screen.
    if (s_.value.description && !s_.value.description->text.empty())
      return s_.value.description->text;
    return s_.placeholder.paragraph ? std::string(s_.placeholder.paragraph->text()) : std::string();
  }

 private:
  State& s_;
  const value::Value& v_;
};

}  // namespace

Status Field::status(const State& state, toolkit::Rect bounds,
                     const toolkit::Cursor& cursor) const {
  // The missing edit handler is tested first, so such a field reads as disabled even while it
  // holds the focus.
  if (!on_input_) return {theme::InputStatus::Disabled};
  const bool over = cursor.is_over(bounds);
  if (state.is_focused) return {theme::InputStatus::Focused, over};
  return {over ? theme::InputStatus::Hovered : theme::InputStatus::Active};
}

// Needs `on_input_` set: calling an empty std::function throws, so each caller tests it first. The
// widget is const, so `value_` is still the text before the edit and serves as the undo snapshot,
// while `v` is the edited copy.
void Field::edited(State& state, const value::Value& v, const cursor::Cursor& before, Edit kind,
                   toolkit::Shell& shell) const {
  std::string text = v.text();
  History& h = state.history;
  // An edit that changes nothing, such as Backspace at the start, keeps no step and leaves redo
  // alone, yet is still published. Typing "abc" into an empty field pushes a single snapshot, "",
  // so one undo clears all three letters.
  if (text != value_.text()) {
    // A run of typing is one step; anything else, or typing after it, starts a new one.
    if (kind != Edit::Typing || !h.typing || h.undo.empty()) {
      h.undo.push_back({value_.text(), before});
      if (h.undo.size() > kHistorySteps) h.undo.erase(h.undo.begin());
    }
    // The undone steps led on from a text that this edit has replaced.
    h.redo.clear();
    h.typing = kind == Edit::Typing;
    // Copied here because `text` is moved into the message below.
    h.after = text;
  }
  shell.publish(on_input_(std::move(text)));
  if (state.is_focused) state.is_focused->updated_at = shell.now();
  replace_paragraph(state, v);
}

// Moves one snapshot from one list to the other: the current text and cursor go onto the opposite
// list, so the reverse step brings them back exactly. Like edited(), it needs `on_input_` set.
void Field::step_history(State& s, bool back, toolkit::Shell& shell) const {
  History& h = s.history;
  // Set even when there is nothing to step to; the next typed key then opens a step of its own.
  h.typing = false;
  std::vector<Snapshot>& from = back ? h.undo : h.redo;
  std::vector<Snapshot>& to = back ? h.redo : h.undo;
  if (from.empty()) return;
  Snapshot step = std::move(from.back());
  from.pop_back();
  to.push_back({value_.text(), s.cursor});
  s.cursor = step.cursor;
  s.is_pasting.reset();
  h.after = step.text;
  // Made before `step.text` is moved into the message.
  const value::Value v(step.text);
  shell.publish(on_input_(std::move(step.text)));
  if (s.is_focused) s.is_focused->updated_at = shell.now();
  replace_paragraph(s, v);
  shell.request_redraw();
}

// Captured means the key was used here. Ignored means the field has no edit handler, and update()
// then stops before the status step. None leaves the key unhandled but lets update() go on to that
// step.
std::optional<toolkit::Status> Field::key(State& s, const ev::KeyPressed& k,
                                          toolkit::Shell& shell) const {
  using toolkit::Status;
  // An event that carries no modifiers falls back on those kept from the last ModifiersChanged.
  const toolkit::Modifiers mods =
      k.modifiers != toolkit::Modifiers{} ? k.modifiers : s.keyboard_modifiers;
  // Lowercased so that Ctrl+Shift+Z still matches 'z'. A key with neither a Latin letter nor a
  // single-byte character gives 0, which matches no shortcut.
  const char letter = k.latin ? char(std::tolower(static_cast<unsigned char>(*k.latin)))
                      : k.key.character.size() == 1 ? k.key.character[0]
                                                    : 0;
  value::Value v = value_;
  // The editor changes the copy `v` but the live cursor, so `before` has to be taken ahead of any
  // operation for undo to restore the caret.
  editor::Editor e(v, s.cursor);
  const cursor::Cursor before = s.cursor;
  auto moved = [&] {
    // A caret key ends the run of typing even when the caret could not move; the redraw is asked
    // for only when it did.
    s.history.typing = false;
    if (s.cursor != before) {
      if (s.is_focused) s.is_focused->updated_at = shell.now();
      shell.request_redraw();
    }
    return Status::Captured;
  };

  if (mods.control) {
    // A secret field copies and cuts nothing, and keeps the keys from going anywhere else.
    if (letter == 'c') {
      if (auto sel = s.cursor.selection(v); sel && !is_secure_)
        shell.clipboard().write(v.select(sel->first, sel->second).text());
      return Status::Captured;
    }
    if (letter == 'x') {
      if (!on_input_) return Status::Ignored;
      if (is_secure_) return Status::Captured;
      if (auto sel = s.cursor.selection(v))
        shell.clipboard().write(v.select(sel->first, sel->second).text());
      e.forward_delete();
      edited(s, v, before, Edit::Other, shell);
      return Status::Captured;
    }
    if (letter == 'z' || letter == 'y') {
      if (!on_input_) return Status::Ignored;
      step_history(s, letter == 'z' && !mods.shift, shell);
      return Status::Captured;
    }
    if (letter == 'v' && !mods.alt) {
      if (!on_input_) return Status::Ignored;
      value::Value content;
      // While the key is held, repeats paste the content already read and stripped, without going
      // back to the clipboard. A key release, typing, undo or Escape drops it.
      if (s.is_pasting)
        content = *s.is_pasting;
      else if (const auto text = shell.clipboard().read())
        content = value::Value(without_controls(*text));
      e.paste(content);
      edited(s, v, before, Edit::Other, shell);
      s.is_pasting = std::move(content);
      return Status::Captured;
    }
    if (letter == 'a') {
      s.cursor.select_all(v);
      return moved();
    }
  }

  if (!k.text.empty()) {
    if (!on_input_) return Status::Ignored;
    s.is_pasting.reset();
    std::size_t i = 0;
    // `i` ends after the first character, the only part of the key's text that is inserted.
    // Control characters, such as the "\r" an Enter key may carry, fall through to the named keys
    // below.
    const char32_t c = vorlan_core::text::next(k.text, i);
    if (!text_input::is_control(c)) {
      e.insert(typed(std::string_view(k.text).substr(0, i)));
      edited(s, v, before, Edit::Typing, shell);
      return Status::Captured;
    }
  }

  NamedKey named = k.key.named;
  // The cursor's moves follow text order, and in a right-to-left field later text lies to the
  // left, so Left has to act as Right. Home and End already mean the text's first and last
  // positions and are not swapped.
  if (alignment_ == Align::Right) {
    if (named == NamedKey::ArrowLeft)
      named = NamedKey::ArrowRight;
    else if (named == NamedKey::ArrowRight)
      named = NamedKey::ArrowLeft;
  }
  const bool shift = mods.shift, ctrl = mods.control;
  auto home = [&] {
    // The selection's start stays as the anchor and only its moving end jumps.
    if (shift)
      s.cursor.select_range(s.cursor.start(v), 0);
    else
      s.cursor.move_to(0);
    return moved();
  };
  auto end = [&] {
    if (shift)
      s.cursor.select_range(s.cursor.start(v), v.len());
    else
      s.cursor.move_to(v.len());
    return moved();
  };
  switch (named) {
    case NamedKey::Enter:
      if (!on_submit_) return std::nullopt;
      shell.publish(*on_submit_);
      return Status::Captured;
    case NamedKey::Backspace:
    case NamedKey::Delete: {
      if (!on_input_) return Status::Ignored;
      const bool back = named == NamedKey::Backspace;
      // Without a selection, Ctrl first selects up to the word's edge and the delete below removes
      // that selection. A secret field selects to the text's end instead, as stopping at a word
      // would show where the hidden words part.
      if (ctrl && !s.cursor.selection(v)) {
        if (is_secure_)
          s.cursor.select_range(s.cursor.start(v), back ? 0 : v.len());
        else if (back)
          s.cursor.select_left_by_words(v);
        else
          s.cursor.select_right_by_words(v);
      }
      if (back)
        e.backspace();
      else
        e.forward_delete();
      edited(s, v, before, Edit::Other, shell);
      return Status::Captured;
    }
    case NamedKey::Home:
      return home();
    case NamedKey::End:
      return end();
    case NamedKey::ArrowLeft:
      // The same rule for the caret: in a secret field it jumps the whole way, with Shift still
      // extending the selection.
      if (ctrl && is_secure_) return home();
      if (ctrl)
        shift ? s.cursor.select_left_by_words(v) : s.cursor.move_left_by_words(v);
      else
        shift ? s.cursor.select_left(v) : s.cursor.move_left(v);
      return moved();
    case NamedKey::ArrowRight:
      if (ctrl && is_secure_) return end();
      if (ctrl)
        shift ? s.cursor.select_right_by_words(v) : s.cursor.move_right_by_words(v);
      else
        shift ? s.cursor.select_right(v) : s.cursor.move_right(v);
      return moved();
    case NamedKey::Escape:
      // Gives up the keyboard and whatever was under way; the cursor and the undo history stay.
      s.is_focused.reset();
      s.is_dragging.reset();
      s.is_pasting.reset();
      s.keyboard_modifiers = {};
      return Status::Captured;
    default:
      return std::nullopt;
  }
}

// Handles one event in three stages: the visitor acts on it, follow_caret() reshapes a long line
// if needed, and the status is compared with the last drawn one. A `return` inside the visitor
// leaves only the visitor; `ended` is what skips the last stage.
toolkit::Status Field::update(toolkit::UpdateArgs& a) const {
  auto* st = std::any_cast<State>(&a.tree.state);
  if (!st) return toolkit::Status::Ignored;
  State& s = *st;
  toolkit::Shell& shell = a.shell;
  const Instant now = shell.now();
  toolkit::Status captured = toolkit::Status::Ignored;
  // Pointer positions are looked up in the shown text, yet the same grapheme indices edit
  // `value_`, so the bullets must match the value grapheme for grapheme.
  const value::Value shown_value = shown();
  const float box_x = a.bounds.x + s.text_box.x;
  // Turns a window x into an x within the line. With the field at 100, the text box at 12 and no
  // alignment offset, a pointer at 150 gives 38.
  auto target_x = [&](float pointer_x) {
    return pointer_x - box_x -
           alignment_offset(s.text_box.width, s.value.paragraph ? s.value.width : 0, s.alignment);
  };
  bool ended = false;

  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::KeyPressed>) {
          if (!s.is_focused) return;
          const std::optional<toolkit::Status> r = key(s, e, shell);
          if (r) captured = *r;
          // The keys a field without an input callback leaves end here.
          if (r && *r == toolkit::Status::Ignored) ended = true;
        } else if constexpr (std::is_same_v<E, ev::KeyReleased>) {
          s.is_pasting.reset();
          if (s.is_focused && e.key.character == "v") captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::ModifiersChanged>) {
          s.keyboard_modifiers = e.modifiers;
        } else if constexpr (std::is_same_v<E, ev::PointerPressed>) {
          if (e.button != toolkit::MouseButton::Left) return;
          // A press elsewhere drops the focus but is not captured, so another widget can take it.
          if (!a.cursor.is_over(a.bounds)) {
            s.is_focused.reset();
            return;
          }
          s.is_focused = Focus{now, now, true};
          s.history.typing = false;
          if (on_focus_) shell.publish(*on_focus_);
          const cursor::Cursor before = s.cursor;
          const float x = target_x(e.position.x);
          // Clicks cycle through caret, word and all: 1, 2, 3 give those kinds and a fourth click
          // gives 1 again.
          const int kind = (e.clicks - 1) % 3 + 1;
          if (kind == 1) {
            const std::size_t at = x > 0 ? find_cursor_position(s, shown_value, x).value_or(0) : 0;
            const bool shift = s.keyboard_modifiers.shift;
            if (shift)
              s.cursor.select_range(s.cursor.start(shown_value), at);
            else
              s.cursor.move_to(at);
            // The anchor is unused for this kind; the drag extends from the cursor's own start.
            s.is_dragging = Drag{Drag::Kind::Select, 0};
          } else if (kind == 2 && is_secure_) {
            s.cursor.select_all(shown_value);
            s.is_dragging.reset();
          } else if (kind == 2) {
            const std::size_t at = find_cursor_position(s, shown_value, x).value_or(0);
            s.cursor.select_range(shown_value.previous_start_of_word(at),
                                  shown_value.next_end_of_word(at));
            s.is_dragging = Drag{Drag::Kind::SelectWords, at};
          } else {
            s.cursor.select_all(shown_value);
            s.is_dragging.reset();
          }
          if (s.cursor != before) shell.request_redraw();
          captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::PointerMoved>) {
          // There is no test of the bounds, so a drag goes on selecting while the pointer is
          // outside the field.
          if (!s.is_dragging) return;
          const auto before = s.cursor.selection(shown_value);
          const std::size_t at =
              find_cursor_position(s, shown_value, target_x(e.position.x)).value_or(0);
          if (s.is_dragging->kind == Drag::Kind::Select) {
            s.cursor.select_range(s.cursor.start(shown_value), at);
          } else {
            const std::size_t anchor = s.is_dragging->anchor;
            // The word first pressed stays selected whichever way the drag goes. In "one two
            // three" pressed at 5, dragging to 9 selects 4 to 13 and dragging back to 1 selects 0
            // to 7.
            if (at >= anchor)
              s.cursor.select_range(shown_value.previous_start_of_word(anchor),
                                    shown_value.next_end_of_word(at));
            else
              s.cursor.select_range(shown_value.previous_start_of_word(at),
                                    shown_value.next_end_of_word(anchor));
          }
          if (s.is_focused) s.is_focused->updated_at = now;
          if (s.cursor.selection(shown_value) != before) shell.request_redraw();
          captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::PointerReleased>) {
          if (e.button == toolkit::MouseButton::Left) s.is_dragging.reset();
        } else if constexpr (text_input::is_preedit_event<E>) {
          text_input::follow_preedit(e, s.preedit, size_, bool(s.is_focused), shell);
        } else if constexpr (std::is_same_v<E, ev::ImeCommit>) {
          if (!s.is_focused) return;
          if (!on_input_) {
            ended = true;
            return;
          }
          value::Value v = value_;
          const cursor::Cursor before = s.cursor;
          // A commit can bring several characters at once, so it goes in as a paste and makes an
          // undo step of its own.
          editor::Editor(v, s.cursor).paste(value::Value(e.text));
          s.is_pasting.reset();
          edited(s, v, before, Edit::Other, shell);
          captured = toolkit::Status::Captured;
        } else if constexpr (std::is_same_v<E, ev::WindowFocused>) {
          if (!s.is_focused) return;
          s.is_focused->is_window_focused = true;
          s.is_focused->updated_at = now;
          shell.request_redraw();
        } else if constexpr (std::is_same_v<E, ev::WindowUnfocused>) {
          // The field keeps its focus while the window is away, so the caret resumes when the
          // window returns.
          if (s.is_focused) s.is_focused->is_window_focused = false;
        } else if constexpr (std::is_same_v<E, ev::RedrawRequested>) {
          if (!s.is_focused || !s.is_focused->is_window_focused) return;
          if (!s.cursor.selection(shown_value)) {
            s.is_focused->now = e.now;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                e.now - s.is_focused->updated_at)
                                .count();
            // Wakes at the next half-second boundary since the caret last moved: 1230 ms after it,
            // 1230 % 500 is 230, so the redraw comes 270 ms later. With a selection no wake-up is
            // asked for.
            shell.request_redraw_at(e.now + std::chrono::milliseconds(500 - ms % 500));
          }
          shell.request_input_method(input_method(s, a.bounds));
        }
      },
      a.event);
  // Moves, clicks and focus changes shape a long line again where the caret went; an edit
  // shaped its own line already.
  follow_caret(s, shown_value);
  if (ended) return captured;

  const Status now_status = status(s, a.bounds, a.cursor);
  // A redraw records the status it drew; any other event only compares against it and asks for a
  // redraw when, say, the pointer has entered.
  if (std::holds_alternative<ev::RedrawRequested>(a.event))
    s.last_status = now_status;
  else if (s.last_status && *s.last_status != now_status)
    shell.request_redraw();
  return captured;
}

toolkit::InputMethod Field::input_method(const State& s, toolkit::Rect bounds) const {
  // A default request, when the field or its window lacks the focus.
  if (!s.is_focused || !s.is_focused->is_window_focused) return {};
  const value::Value shown_value = shown();
  const std::size_t index = s.cursor.left(shown_value);
  const auto [x, offset] =
      measure_cursor_and_scroll_offset(s.value, index, s.alignment, s.text_box.width);
  const float shift =
      alignment_offset(s.text_box.width, s.value.paragraph ? s.value.width : 0, s.alignment);
  toolkit::InputMethod im;
  im.enabled = true;
  // The caret's x in the line, less the scroll, plus the alignment shift, gives its place in the
  // window, where the input method can put its candidates.
  im.caret = {std::floor(bounds.x + s.text_box.x + x) - offset + shift, bounds.y + s.text_box.y, 1,
              s.text_box.height};
  im.purpose = is_secure_ ? toolkit::InputPurpose::Secure : toolkit::InputPurpose::Normal;
  if (s.preedit) im.preedit = s.preedit->text;
  // The surrounding text is the real value rather than bullets, so a secret field leaves it out.
  // Both positions are byte offsets, the caret being the selection's moving end.
  if (!is_secure_) {
    const std::size_t caret = byte_of(value_, s.cursor.end(value_));
    im.surrounding =
        toolkit::SurroundingText{value_.text(), caret, byte_of(value_, s.cursor.start(value_))};
  }
  return im;
}

void Field::operate(toolkit::Tree& tree, toolkit::Rect, toolkit::Operation& op) const {
  // Null when the tree's state gives no field to work on; the text operation runs only after the
  // focus one was offered.
  if (auto* s = text_input::offer_focus<State, FocusOf>(tree, op)) {
    TextOf text(*s, value_);
    op.text_input(text, tree.id);
  }
}

}  // namespace vorlan::field
