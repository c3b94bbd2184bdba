#pragma once
// The widget interface: what the built-in widgets do internally and what the
// application's own widgets implement. A widget is an immutable description
// rebuilt every frame; what must outlive a frame lives in its Tree node.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toolkit/event.hpp>
#include <toolkit/length.hpp>
#include <toolkit/painter.hpp>
#include <toolkit/theme.hpp>

namespace toolkit {

struct Element;

// The result of layout: one node per element, positioned relative to its parent.
struct LayoutNode {
  Rect bounds{};  // x, y relative to the parent node's top-left
  std::vector<LayoutNode> children{};
  std::shared_ptr<const Paragraph> paragraph{};  // text widgets only
};

// Widget state that persists across rebuilds. A node is kept while the element
// at its place has the same tag (or the same explicit id).
struct Tree {
  std::uint64_t tag = 0;
  std::string id{};  // the element's explicit id, if any
  std::any state{};
  std::vector<Tree> children{};
  // A canvas or custom widget took a left press and the button is still down: it keeps seeing
  // the pointer wherever it goes, even outside a scrollable's viewport or under another layer.
  bool holds_pointer = false;
  // Which events other than the pointer's the widgets of this subtree may act on, worked out
  // when it is reconciled (the runtime's own bits): an event none of them hears passes the
  // subtree by. Every event until then.
  std::uint8_t hears = 0xFF;
};

enum class InputPurpose : std::uint8_t { Normal, Secure };

// The text around the caret, which an input method may read to refine its
// suggestions. A secret input gives none.
struct SurroundingText {
  std::string text{};
  std::size_t cursor = 0;  // byte offsets into text
  std::size_t anchor = 0;  // the selection's fixed end; the cursor when none
  friend bool operator==(const SurroundingText&, const SurroundingText&) = default;
};

struct InputMethod {
  bool enabled = false;
  Rect caret{};  // window coordinates, logical pixels
  InputPurpose purpose = InputPurpose::Normal;
  std::optional<std::string> preedit{};  // the composition to show
  std::optional<SurroundingText> surrounding{};
  friend bool operator==(const InputMethod&, const InputMethod&) = default;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::optional<std::string> read() = 0;
  virtual void write(std::string text) = 0;
};

// What a widget may ask of the runtime while it handles an event.
class Shell {
 public:
  Shell(Clipboard& clipboard, Instant now) : clipboard_(clipboard), now_(now) {}
  void publish(std::any message) { messages_.push_back(std::move(message)); }
  void request_redraw() { redraw_ = true; }
  // The runtime keeps the earliest of the requested times.
  void request_redraw_at(Instant at) {
    if (!redraw_at_ || at < *redraw_at_) redraw_at_ = at;
  }
  // The first widget to ask in a frame wins.
  void request_input_method(const InputMethod& method) {
    if (!input_method_) input_method_ = method;
  }
  void invalidate_layout() { relayout_ = true; }
  Clipboard& clipboard() { return clipboard_; }
  Instant now() const { return now_; }

  std::vector<std::any>& messages() { return messages_; }
  bool redraw_requested() const { return redraw_; }
  const std::optional<Instant>& redraw_at() const { return redraw_at_; }
  const std::optional<InputMethod>& input_method() const { return input_method_; }
  bool layout_invalidated() const { return relayout_; }

 private:
  Clipboard& clipboard_;
  Instant now_{};
  std::vector<std::any> messages_{};
  bool redraw_ = false;
  std::optional<Instant> redraw_at_{};
  std::optional<InputMethod> input_method_{};
  bool relayout_ = false;
};

// Operations visit widgets that offer themselves; ids are the widgets' explicit ids.
class Focusable {
 public:
  virtual ~Focusable() = default;
  virtual bool is_focused() const = 0;
  virtual void focus() = 0;
  virtual void unfocus() = 0;
};

class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual void select_all() = 0;
  virtual void select_range(std::size_t start, std::size_t end) = 0;  // byte offsets
  virtual void move_cursor_to(std::size_t position) = 0;
  virtual void move_cursor_to_end() = 0;
  virtual void move_cursor_to_front() = 0;
  // What the input shows: its text, or its placeholder while it has none; a secret input's
  // text is its mask.
  virtual std::string text() const = 0;
};

class ScrollTarget {
 public:
  virtual ~ScrollTarget() = default;
  // Offsets from the start of the content; unset axes stay.
  virtual void scroll_to(std::optional<float> x, std::optional<float> y) = 0;
  virtual void scroll_by(Vector delta) = 0;
};

class Operation {
 public:
  virtual ~Operation() = default;
  virtual void focusable(Focusable&, std::string_view /*id*/) {}
  virtual void text_input(TextInput&, std::string_view /*id*/) {}
  virtual void scrollable(ScrollTarget&, std::string_view /*id*/, Rect /*bounds*/,
                          Size /*content*/) {}
};

struct TextDefaults {
  std::string family{};
  float size = 16;
};

struct LayoutArgs {
  Tree& tree;
  Limits limits{};
  const TextDefaults& text;
  // Lays out the element's child i (the children of the custom element).
  std::function<LayoutNode(std::size_t, const Limits&)> layout_child{};
};

struct DrawArgs {
  const Tree& tree;
  Painter& painter;
  const Theme& theme;
  Rect bounds{};  // window coordinates
  Cursor cursor{};
  Color text_color{};  // inherited from the enclosing containers
  // Draws the children with their layout; call it where they belong in the stacking.
  std::function<void()> draw_children{};
  // Set while the draw is reported for a layout check: a widget that draws text
  // itself notes each paragraph drawn at `at` for a text given `box` (window
  // coordinates), which the widget clips to; `scrolls` when the text scrolls in
  // that box (an input being edited), so that what lies past it is out of sight, not cut.
  std::function<void(const Paragraph&, Rect box, Rect at, TextAlign align, bool scrolls)>
      report_text{};
};

struct UpdateArgs {
  Tree& tree;
  const Event& event;
  Rect bounds{};  // window coordinates
  Cursor cursor{};
  Shell& shell;
};

// A draw-only element in the top layer, at a window position.
struct OverlayItem {
  std::shared_ptr<const Element> element{};
  Point position{};
};

class Widget {
 public:
  virtual ~Widget() = default;
  virtual Length width() const { return Shrink; }
  virtual Length height() const { return Shrink; }
  // Identifies the widget's kind for state persistence; the type by default.
  virtual std::uint64_t tag() const;
  virtual std::any state() const { return {}; }
  // Brings a kept state in line with this frame's widget.
  virtual void diff(Tree& /*tree*/) const {}
  // By default: the first child laid out in the limits, or an empty box.
  virtual LayoutNode layout(LayoutArgs& args) const;
  // By default: draws the children.
  virtual void draw(DrawArgs& args) const;
  // Children get the event first; a widget sees it only if none captured it.
  virtual Status update(UpdateArgs& /*args*/) const { return Status::Ignored; }
  virtual Interaction mouse_interaction(const Tree& /*tree*/, Rect /*bounds*/,
                                        const Cursor& /*cursor*/) const {
    return Interaction::None;
  }
  virtual void operate(Tree& /*tree*/, Rect /*bounds*/, Operation& /*op*/) const {}
  virtual std::optional<OverlayItem> overlay(const Tree& /*tree*/, Rect /*bounds*/) const {
    return std::nullopt;
  }
};

// A canvas program draws paths and reacts to events; its state persists like a widget's.
struct CanvasAction {
  std::optional<std::any> message{};
  bool capture = false;
  static CanvasAction publish(std::any message) { return {std::move(message), true}; }
  static CanvasAction captured() { return {std::nullopt, true}; }
};

class CanvasProgram {
 public:
  virtual ~CanvasProgram() = default;
  virtual std::any state() const { return {}; }
  // The painter's origin is the canvas's top-left; bounds and cursor are in window coordinates.
  virtual void draw(const std::any& state, Painter& painter, const Theme& theme, Rect bounds,
                    const Cursor& cursor) const = 0;
  virtual std::optional<CanvasAction> update(std::any& /*state*/, const Event& /*event*/,
                                             Rect /*bounds*/, const Cursor& /*cursor*/) const {
    return std::nullopt;
  }
  // The same with the current instant of the interface's clock, for programs that time the
  // pointer (click counting); by default the instant is not needed.
  virtual std::optional<CanvasAction> update_at(std::any& state, const Event& event, Rect bounds,
                                                const Cursor& cursor, Instant /*now*/) const {
    return update(state, event, bounds, cursor);
  }
  virtual Interaction mouse_interaction(const std::any& /*state*/, Rect /*bounds*/,
                                        const Cursor& /*cursor*/) const {
    return Interaction::None;
  }
};

}  // namespace toolkit
