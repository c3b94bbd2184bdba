#pragma once
// Qt input events turned into toolkit events.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <vector>

#include <toolkit/event.hpp>

namespace toolkit::qt {

Modifiers modifiers(Qt::KeyboardModifiers m);
event::KeyPressed key_pressed(const QKeyEvent& e);
event::KeyReleased key_released(const QKeyEvent& e);
MouseButton button(Qt::MouseButton b);
event::WheelScrolled wheel(const QWheelEvent& e, float scale);
// A commit comes before the new composition, which may be empty.
std::vector<Event> input_method(const QInputMethodEvent& e);
Qt::CursorShape cursor_shape(Interaction i);

}  // namespace toolkit::qt
