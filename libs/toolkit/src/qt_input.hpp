#pragma once
// Qt input events turned into toolkit events.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <vector>

#include <toolkit/event.hpp>
#include <toolkit/widget.hpp>

namespace toolkit::qt {

Modifiers modifiers(Qt::KeyboardModifiers m);
event::KeyPressed key_pressed(const QKeyEvent& e);
event::KeyReleased key_released(const QKeyEvent& e);
MouseButton button(Qt::MouseButton b);
event::WheelScrolled wheel(const QWheelEvent& e, float scale);
// A commit comes before the new composition, which may be empty. `composing`
// is the host's record of an open composition: the first composition text opens
// it (ImeOpened comes first) and a commit or an emptied composition closes it
// (ImeClosed comes last).
std::vector<Event> input_method(const QInputMethodEvent& e, bool& composing);
// The answer to Qt's questions about the text around the caret; an invalid
// value for the questions it does not cover.
QVariant surrounding_query(Qt::InputMethodQuery query, const std::optional<InputMethod>& method);
Qt::CursorShape cursor_shape(Interaction i);

}  // namespace toolkit::qt
