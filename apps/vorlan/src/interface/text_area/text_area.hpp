#pragma once
// The multi-line text area of the scene note, the profile and the comment. It
// never changes its content itself: every edit action leaves as a message made
// by its on-edit function, and the handler applies it with Content::perform.
// Lines wrap, each script run gets its own font, and the caret and selection are
// drawn from the laid-out clusters (interface/text_area/geometry.hpp), so right-to-left and
// mixed lines highlight correctly.
//
// text_area.cpp holds the settings, layout and drawing; text_area_events.cpp
// the events, the key bindings and the operations.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <toolkit/element.hpp>
#include <toolkit/text_editor.hpp>
#include <toolkit/widget.hpp>

#include "interface/field/text_input.hpp"
#include "interface/field/text_input_settings.hpp"
#include "interface/text_area/content.hpp"
#include "interface/theme/theme_styles.hpp"

namespace vorlan::area {

using toolkit::Instant;
using toolkit::Motion;

struct Binding;
namespace binding {
struct Unfocus {};
struct Copy {};
struct Cut {};
struct Paste {};
struct Move {
  Motion motion;
};
struct Select {
  Motion motion;
};
struct SelectWord {};
struct SelectLine {};
struct SelectAll {};
struct Insert {
  std::string character;
};
struct Enter {};
struct Backspace {};
struct Delete {};
struct Sequence {
  std::vector<Binding> bindings;
};
struct Custom {
  std::any message;
};
}  // namespace binding

// What a key press does.
struct Binding {
  std::variant<binding::Unfocus, binding::Copy, binding::Cut, binding::Paste, binding::Move,
               binding::Select, binding::SelectWord, binding::SelectLine, binding::SelectAll,
               binding::Insert, binding::Enter, binding::Backspace, binding::Delete,
               binding::Sequence, binding::Custom>
      value;
};

struct KeyPress {
  toolkit::Key key;
  toolkit::Modifiers modifiers;
  std::optional<char> latin;  // the Latin letter of the physical key
  std::string text;
  bool focused = false;
};

// The default mapping: the shortcuts by Latin letter, the editing keys, typed
// text, and the motions (Shift selects).
std::optional<Binding> default_binding(const KeyPress& press);

using LineHeight = text_input::LineHeight;
using Padding = text_input::Padding;

enum class Click : std::uint8_t { Single, Double, Triple };

struct Focus {
  Instant moved_at{};  // the caret last moved: the blink restarts solid
  Instant redrawn_at{};
  bool window_focused = true;
};

using text_input::Preedit;

// The widget state, kept by the toolkit between frames.
struct State {
  std::optional<Focus> focus;
  std::optional<Preedit> preedit;
  std::optional<Click> drag_click;
  float partial_scroll = 0;
  bool highlighting = false;  // the Scripts highlighter is set up on the buffer
  std::optional<theme::InputStatus> last_status;
  // From the last layout.
  float line_height = 20.8f;
  float size = 16;
  std::string family;
};

class TextArea final : public text_input::Settings<TextArea> {
 public:
  using OnEdit = std::function<std::any(toolkit::TextAction)>;

  explicit TextArea(const Content& content);

  TextArea& placeholder(std::string text) { return with(placeholder_, std::move(text)); }
  TextArea& font(toolkit::Font f) { return with(font_, std::move(f)); }
  TextArea& height(toolkit::Length h) { return with(height_, h); }
  TextArea& min_height(float h) { return with(min_height_, h); }
  TextArea& max_height(float h) { return with(max_height_, h); }
  TextArea& wrapping(toolkit::Wrapping w) { return with(wrapping_, w); }
  TextArea& right_to_left(bool rtl) { return with(rtl_, rtl); }
  // One font per script run (Scripts with scripts::format).
  TextArea& highlight_scripts() { return with(scripts_, true); }
  TextArea& key_binding(std::function<std::optional<Binding>(const KeyPress&)> f) {
    return with(key_binding_, std::move(f));
  }
  // Without it the area is read-only and inert.
  template <class F>
  TextArea& on_action(F f) {
    on_edit_ = [f = std::move(f)](toolkit::TextAction a) { return std::any(f(std::move(a))); };
    return *this;
  }
  toolkit::Element into_element() const;

  // Without an edit handler the pointer shows it takes no text.
  static constexpr toolkit::Interaction kInert = toolkit::Interaction::NotAllowed;
  bool editable() const { return bool(on_edit_); }

  toolkit::Length height() const override { return height_; }
  std::any state() const override { return State{}; }
  toolkit::LayoutNode layout(toolkit::LayoutArgs& args) const override;
  void draw(toolkit::DrawArgs& args) const override;
  toolkit::Status update(toolkit::UpdateArgs& args) const override;
  void operate(toolkit::Tree& tree, toolkit::Rect bounds, toolkit::Operation& op) const override;

 private:
  toolkit::Point text_origin(toolkit::Rect bounds) const {
    return {bounds.x + padding_.left, bounds.y + padding_.top};
  }
  float buffer_width(toolkit::Rect bounds) const {
    return std::max(0.0f, bounds.width - padding_.left - padding_.right);
  }
  void apply(const Binding& b, State& s, toolkit::Shell& shell) const;
  void send(toolkit::TextAction a, toolkit::Shell& shell) const {
    shell.publish(on_edit_(std::move(a)));
  }

  const Content* content_;
  std::optional<std::string> placeholder_;
  std::optional<toolkit::Font> font_;
  toolkit::Length height_ = toolkit::Shrink;
  float min_height_ = 0;
  float max_height_ = toolkit::kInfinity;
  toolkit::Wrapping wrapping_ = toolkit::Wrapping::Word;
  bool rtl_ = false;
  bool scripts_ = false;
  std::function<std::optional<Binding>(const KeyPress&)> key_binding_;
  OnEdit on_edit_;
};

}  // namespace vorlan::area
