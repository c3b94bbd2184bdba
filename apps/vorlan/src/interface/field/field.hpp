#pragma once
// The single-line text field of the panels: a widget of the toolkit, built
// afresh with every view, whose state (cursor, focus, shaped text) the toolkit
// keeps between frames. Its text is shaped in runs by script (Arabic script in
// the interface's Arabic face, the rest in the interface font), a right-aligned field is
// a right-to-left one (anchored right, arrows mirrored), and the caret is placed
// from the shaped clusters.
//
// field.cpp holds the layout, shaping, measuring and drawing; field_events.cpp
// the events, the input method and the operations.
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/element.hpp>
#include <toolkit/text.hpp>
#include <toolkit/widget.hpp>

#include "interface/field/cursor.hpp"
#include "interface/field/text_input.hpp"
#include "interface/field/text_input_settings.hpp"
#include "interface/field/value.hpp"
#include "interface/theme/theme_styles.hpp"

namespace vorlan::field {

using toolkit::Instant;

enum class Align : std::uint8_t { Left, Center, Right };

using LineHeight = text_input::LineHeight;
using Padding = text_input::Padding;

struct Status {
  theme::InputStatus kind = theme::InputStatus::Active;
  bool over = false;  // focused with the pointer over the field
  friend bool operator==(const Status&, const Status&) = default;
};

// What a paragraph was last shaped from; unset before the first shaping.
struct Description {
  std::string font;  // family
  std::string text;
  float size = 0;
  float bounds_height = 0;
  float line_height = 0;  // pixels
  friend bool operator==(const Description&, const Description&) = default;
};

// A shaped line of the field. A long line (a paste of a scene) is shaped only around the caret:
// the window reaches past the box on both sides, so what shows and where the caret and the
// scroll stand are as the whole line would give them, and the line is shaped again when the
// caret comes near the window's edge.
struct Shaped {
  std::optional<Description> description;
  std::shared_ptr<const toolkit::Paragraph> paragraph;  // the whole line, or its window
  bool windowed = false;
  std::size_t start = 0;  // the window's bytes in the text
  std::size_t end = 0;
  std::size_t first = 0;              // the grapheme index at `start`
  std::vector<std::uint32_t> starts;  // a window's graphemes' starts in it, and its size
  float left = 0;    // where the paragraph's left edge stands in the whole line, pixels
  float width = 0;   // the whole line's (past a window's edges an estimate wider than the box)
  bool rtl = false;  // the line's base direction
  std::size_t shaped = 0;  // bytes shaped over the state's life
  // Shapes the whole line again when the description differs from the last one.
  void update(const Description& d);
  // The value's line (d.text is value's text) in a box `box_width` wide, with the caret before
  // grapheme `caret`, or none (the box shows the line's first end for the alignment): a long
  // line is shaped when the description differs or the caret nears its window's edge.
  void update(const Description& d, const value::Value& value, std::optional<std::size_t> caret,
              Align alignment, float box_width);
};
struct Focus {
  Instant updated_at{};  // the caret last moved or typed at
  Instant now{};         // the latest redraw
  bool is_window_focused = true;
};

struct Drag {
  enum class Kind : std::uint8_t { Select, SelectWords } kind = Kind::Select;
  std::size_t anchor = 0;  // grapheme index, for word drags
};

using text_input::Preedit;

// The field's own undo history: the text and cursor around each edit. It holds while the
// application hands back what the field typed; a text set from elsewhere drops it.
struct Snapshot {
  std::string text;
  cursor::Cursor cursor;
};
struct History {
  std::vector<Snapshot> undo;        // oldest first
  std::vector<Snapshot> redo;        // the most recently undone last
  bool typing = false;               // the newest undo step is a run of typing that a key extends
  std::optional<std::string> after;  // the text the newest edit, undo or redo left
};

// The widget state the toolkit keeps while a field stays at its place.
struct State {
  cursor::Cursor cursor;
  std::optional<Drag> is_dragging;
  std::optional<Preedit> preedit;
  Shaped value;
  Shaped placeholder;
  std::optional<value::Value> is_pasting;
  std::optional<Focus> is_focused;
  History history;
  toolkit::Modifiers keyboard_modifiers;
  Align alignment = Align::Left;
  std::optional<Status> last_status;  // computed at the last redraw
  // The value of the last layout, segmented: the next view's value, made afresh from the text,
  // is segmented from it around what changed.
  value::Value segmented;
  // From the last layout, for the events that follow it.
  toolkit::Rect text_box;  // relative to the field's top-left
  std::string family;
  float size = 16;
  float line_height = 20.8f;
};

// The spans of a text cut into runs by script; Arabic-script runs are set in
// the interface's Arabic face, 2 px larger up to size 12 and 1.5 px above.
std::vector<toolkit::Span> spans_by_script(std::string_view text, float size);

// Where a long line is shaped around: the caret while the field is edited in a focused window
// (the box scrolls to it), else none.
std::optional<std::size_t> window_caret(const State& state, const value::Value& shown);
// Shapes the value's line again where the caret or the focus moved past its window.
void follow_caret(State& state, const value::Value& shown);

// The field's line while the input method composes: the value with the composition put in at
// grapheme `at` and underlined, shaped as the value's own line is (one baseline for both); none
// without a composition.
std::optional<Shaped> composed_line(const State& state, const value::Value& value, std::size_t at);

// The caret's x in the paragraph for a grapheme index, and the scroll offset
// that keeps it 5 px inside the box (negative for a right-aligned overflow).
std::pair<float, float> measure_cursor_and_scroll_offset(const toolkit::Paragraph* paragraph,
                                                         std::size_t index, Align alignment,
                                                         float width);
// The same in the whole line of a shaped line, which may hold a window of it.
std::pair<float, float> measure_cursor_and_scroll_offset(const Shaped& line, std::size_t index,
                                                         Align alignment, float width);
// Where a paragraph of width P sits in a box of width W.
float alignment_offset(float box_width, float paragraph_width, Align alignment);
// The grapheme index of `shown` (the value as shown) under x, measured from the text box's left
// edge after the alignment offset.
std::optional<std::size_t> find_cursor_position(const State& state, const value::Value& shown,
                                                float x);

class Field final : public text_input::Settings<Field> {
 public:
  using OnInput = std::function<std::any(std::string)>;

  Field(std::string placeholder, std::string_view value);

  template <class F>
  Field& on_input(F f) {
    on_input_ = [f = std::move(f)](std::string s) { return std::any(f(std::move(s))); };
    return *this;
  }
  template <class M>
  Field& on_submit(M message) {
    on_submit_ = std::any(std::move(message));
    return *this;
  }
  // Published by each press of the left button inside the field, which takes the keyboard.
  template <class M>
  Field& on_focus(M message) {
    on_focus_ = std::any(std::move(message));
    return *this;
  }
  Field& secure(bool on) { return with(is_secure_, on); }
  Field& align_x(Align a) { return with(alignment_, a); }
  // The element, under its id when it has one.
  toolkit::Element into_element() const;

  // Without an edit handler the pointer shows it takes no text.
  static constexpr toolkit::Interaction kInert = toolkit::Interaction::Idle;
  bool editable() const { return bool(on_input_); }

  const value::Value& value() const { return value_; }

  // The toolkit widget interface.
  toolkit::Length height() const override { return toolkit::Shrink; }
  std::any state() const override { return State{}; }
  void diff(toolkit::Tree& tree) const override;
  toolkit::LayoutNode layout(toolkit::LayoutArgs& args) const override;
  void draw(toolkit::DrawArgs& args) const override;
  toolkit::Status update(toolkit::UpdateArgs& args) const override;
  void operate(toolkit::Tree& tree, toolkit::Rect bounds, toolkit::Operation& op) const override;

  // The input-method request for a state at the field's window bounds.
  toolkit::InputMethod input_method(const State& state, toolkit::Rect bounds) const;

 private:
  value::Value shown() const { return is_secure_ ? value_.secure() : value_; }
  Status status(const State& state, toolkit::Rect bounds, const toolkit::Cursor& cursor) const;
  void replace_paragraph(State& state, const value::Value& edited) const;
  // After an edit: the step kept for undo (typing extends a run of typing), the input
  // message, the caret shown solid, the paragraph rebuilt. `before` is the cursor the edit
  // started from.
  enum class Edit : std::uint8_t { Typing, Other };
  void edited(State& state, const value::Value& v, const cursor::Cursor& before, Edit kind,
              toolkit::Shell& shell) const;
  // Ctrl+Z (back) and Ctrl+Shift+Z or Ctrl+Y (forward).
  void step_history(State& state, bool back, toolkit::Shell& shell) const;
  // A key press of a focused field; none when the field leaves it to the status step.
  std::optional<toolkit::Status> key(State& state, const toolkit::event::KeyPressed& k,
                                     toolkit::Shell& shell) const;

  std::string placeholder_;
  value::Value value_;
  bool is_secure_ = false;
  Align alignment_ = Align::Left;
  OnInput on_input_;
  std::optional<std::any> on_submit_;
  std::optional<std::any> on_focus_;
};

// The toolkit's default text-input look, as the application's input style.
theme::InputStyle default_style(const toolkit::Theme& theme, theme::InputStatus status);

}  // namespace vorlan::field
