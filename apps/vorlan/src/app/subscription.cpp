// The event sources and timers the application wants, recomputed after every update: a timer
// exists only while its feature has something to do, so an idle window stays idle.
#include <chrono>

#include "app/app.hpp"
#include "app/window/shell.hpp"
#include "editing/keyboard.hpp"
#include "files/released_layouts.hpp"
#include "serial/episode_layouts.hpp"

namespace vorlan {
namespace {

using namespace std::chrono_literals;

// The window's input events. A key press that a widget took (a text field typing, editing or
// submitting) is that widget's and goes no further, but for Escape, which also closes the layer
// the field stands in.
std::optional<Message> listen(const toolkit::Event& event, toolkit::Status status) {
  using namespace toolkit::event;
  if (const auto* press = std::get_if<KeyPressed>(&event);
      press && status == toolkit::Status::Captured && press->key.named != toolkit::NamedKey::Escape)
    return std::nullopt;
  if (toolkit::is_key_event(event)) return editing::keyboard_event(event);
  if (const auto* up = std::get_if<PointerReleased>(&event))
    return up->button == toolkit::MouseButton::Left ? std::optional(Message::drag_release())
                                                    : std::nullopt;
  if (const auto* resized = std::get_if<WindowResized>(&event))
    return Message::window_resized({resized->size, resized->device_ratio, resized->scale});
  if (std::holds_alternative<WindowFocused>(event)) return Message::window_focus(true);
  if (std::holds_alternative<WindowUnfocused>(event)) return Message::window_focus(false);
  return std::nullopt;
}

// While the rail is being resized.
std::optional<Message> listen_drag(const toolkit::Event& event, toolkit::Status) {
  using namespace toolkit::event;
  if (const auto* moved = std::get_if<PointerMoved>(&event))
    return Message::rail_drag_move(moved->position);
  if (const auto* up = std::get_if<PointerReleased>(&event))
    return up->button == toolkit::MouseButton::Left ? std::optional(Message::rail_drag_end())
                                                    : std::nullopt;
  return std::nullopt;
}

bool caret_blinks(const App& app) {
  if (!app.window_focused) return false;
  if (app.command_bar || app.versions || app.keywords_open || app.note_scene || app.profile ||
      app.export_open || app.shortcuts_open || app.tutorial || app.new_script_open || app.rename)
    return false;
  if (app.find && app.find->has_keyboard) return false;
  if (!app.editor.selection.is_collapsed()) return false;
  return std::chrono::duration_cast<std::chrono::seconds>(app.clock.now() - app.last_input)
             .count() <= 59;
}

}  // namespace

Subscription App::subscription() const {
  std::vector<Subscription> subs{
      Subscription::listen(&listen),
      Subscription::close_requests(Message::close_requested(WindowId{})),
      Subscription::color_scheme_changes([](toolkit::ColorScheme scheme) {
        return Message::system_theme(scheme == toolkit::ColorScheme::Light ? 1 : 0);
      }),
  };
  if (editor.revision != editor.saved_revision)
    subs.push_back(Subscription::every(2s, Message::autosave_tick()));
  // One source of frames at a time: the update check due at start waits for the pending text.
  if (pending_text)
    subs.push_back(
        Subscription::frames([](toolkit::Instant) { return Message::pending_text_frame(); }));
  else if (check_after_first_frame)
    subs.push_back(Subscription::frames([](toolkit::Instant) { return Message::update_tick(); }));
  if (rail_drag) subs.push_back(Subscription::listen(&listen_drag));
  if (qa)
    subs.push_back(Subscription::every(220ms, Message::qa_tick()));
  else if (caret_blinks(*this))
    subs.push_back(Subscription::every(530ms, Message::caret_blink()));
  if (check_updates && prefs_path)
    subs.push_back(Subscription::every(3600s, Message::update_tick()));
  if (sprint) subs.push_back(Subscription::every(1s, Message::sprint_tick()));
  if (read_through.polling()) subs.push_back(Subscription::every(80ms, Message::read_poll()));
  // Episodes laid out ahead, and the layouts a long document left behind freed, while the window
  // is idle: the tick right after the frame being drawn while any wait.
  const bool freeing = files::frees_released(*this);
  if (freeing || serial::lays_out_ahead(*this))
    subs.push_back(Subscription::every(freeing ? 16ms : serial::ahead_tick_period(*this),
                                       Message::lay_out_ahead(document_count)));
  // The rows of the report's or the comparison's long lists not yet measured, a slice a tick;
  // while the window's edge is dragged, a tick now and then that waits for the drag to end.
  if (shell::screen_rows_pending(*this))
    subs.push_back(Subscription::every(shell::screen_rows_period(*this), Message::measure_rows()));
  if (import) subs.push_back(Subscription::every(100ms, Message::import_progress()));
  if (toast_shown && toast_shown->expires)
    subs.push_back(Subscription::every(250ms, Message::toast_tick()));
  return Subscription::batch(std::move(subs));
}

}  // namespace vorlan
