#pragma once
// Input and window events as the widgets and the application's listeners see them.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <toolkit/geometry.hpp>

namespace toolkit {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool logo = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class NamedKey : std::uint8_t {
  None,  // the key produces a character instead
  Enter,
  Tab,
  Space,
  Backspace,
  Delete,
  Escape,
  Insert,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Home,
  End,
  PageUp,
  PageDown,
  Shift,
  Control,
  Alt,
  Super,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  ContextMenu,  // the Menu key, beside the right Ctrl on most keyboards
  Unidentified,
};

// The logical key: what the current keyboard layout makes of the press.
struct Key {
  NamedKey named = NamedKey::None;
  std::string character;  // UTF-8, lower case for letters; empty for named keys
  friend bool operator==(const Key&, const Key&) = default;
  static Key named_key(NamedKey k) { return {k, {}}; }
  static Key of(std::string c) { return {NamedKey::None, std::move(c)}; }
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

// The shape the pointer takes; the host asks the widget under the pointer.
enum class Interaction : std::uint8_t {
  None,
  Idle,
  Pointer,
  Text,
  Grab,
  Grabbing,
  Crosshair,
  ResizeHorizontal,
  ResizeVertical,
  NotAllowed,
  Move,
};

namespace event {
struct KeyPressed {
  Key key;
  Modifiers modifiers;
  std::string text;           // what the press types (UTF-8), empty for most named keys
  std::optional<char> latin;  // the Latin letter or symbol of the physical key, in US order
  bool repeat = false;
};
struct KeyReleased {
  Key key;
  Modifiers modifiers;
};
struct ModifiersChanged {
  Modifiers modifiers;
};
struct PointerPressed {
  MouseButton button = MouseButton::Left;
  Point position;  // window coordinates, logical pixels
  int clicks = 1;  // 1 single, 2 double, 3 triple (then 1 again)
};
struct PointerMoved {
  Point position;
};
struct PointerReleased {
  MouseButton button = MouseButton::Left;
  Point position;
};
struct PointerLeft {};
struct WheelScrolled {
  enum class Unit : std::uint8_t { Lines, Pixels } unit = Unit::Lines;
  Vector delta;  // positive y scrolls towards the start (wheel away from the user)
  Point position;
};
struct WindowResized {
  Size size;
  float device_ratio = 1;  // device pixels per logical pixel of the window's screen
  // The interface scale the window draws at (window pixels per logical pixel): the one asked
  // for, or less where a shown window fitted to its screen could not hold its least size; 0 in
  // an event the window did not send.
  float scale = 0;
};
struct WindowFocused {};
struct WindowUnfocused {};
struct WindowCloseRequested {};
// Sent before every frame is drawn; widgets make their input-method request and
// schedule their next redraw here.
struct RedrawRequested {
  Instant now;
};
// Sent after a rebuild, a layout change or a scroll so that widgets recompute
// hover against the last cursor position.
struct HoverRefresh {};
struct ImeOpened {};
struct ImePreedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> selection;  // byte offsets into text
};
struct ImeCommit {
  std::string text;
};
struct ImeClosed {};
}  // namespace event

using Event = std::variant<event::KeyPressed, event::KeyReleased, event::ModifiersChanged,
                           event::PointerPressed, event::PointerMoved, event::PointerReleased,
                           event::PointerLeft, event::WheelScrolled, event::WindowResized,
                           event::WindowFocused, event::WindowUnfocused,
                           event::WindowCloseRequested, event::RedrawRequested, event::HoverRefresh,
                           event::ImeOpened, event::ImePreedit, event::ImeCommit, event::ImeClosed>;

bool is_pointer_event(const Event& e);
bool is_key_event(const Event& e);

// Whether a widget has consumed an event.
enum class Status : std::uint8_t { Ignored, Captured };

// The pointer as one widget sees it: absent when it is outside the window or
// covered by an opaque layer above the widget.
struct Cursor {
  std::optional<Point> position;
  bool is_over(const Rect& r) const { return position && r.contains(*position); }
};

// The Latin character (US layout) of an X11/Wayland key code (evdev code + 8),
// so that shortcuts follow the physical key on any layout.
std::optional<char> latin_of_key_code(std::uint32_t key_code);

// Click counting: a press of the same button within the interval and distance
// of the previous one counts on (1, 2, 3, then 1 again).
struct Click {
  Instant at;
  Point position;
  MouseButton button = MouseButton::Left;
  int count = 1;

  static constexpr std::chrono::milliseconds kInterval{400};
  static constexpr float kDistance = 5.0f;
  static Click next(const std::optional<Click>& previous, Point position, MouseButton button,
                    Instant now);
};

}  // namespace toolkit
