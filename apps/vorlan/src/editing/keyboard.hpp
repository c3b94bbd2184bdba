#pragma once
// Keyboard events as messages: key presses and modifier changes.
#include <cstdint>
#include <optional>

#include <toolkit/event.hpp>

#include "app/message.hpp"

namespace vorlan::editing {

// Modifier bits as Message::ModifiersChanged carries them.
inline constexpr std::uint32_t kShift = 1, kControl = 2, kAlt = 4, kLogo = 8;
std::uint32_t modifier_bits(const toolkit::Modifiers& modifiers);

// KeyPressed for a key press (with Ctrl held, a letter key becomes the Latin letter of its
// physical key, so shortcuts work on any layout), ModifiersChanged for a modifier change,
// nothing for any other event.
std::optional<Message> keyboard_event(const toolkit::Event& event);

}  // namespace vorlan::editing
