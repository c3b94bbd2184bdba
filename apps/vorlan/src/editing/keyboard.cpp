/*
 * Translates toolkit keyboard events into application messages, keeping no state of its own.
 */
#include "editing/keyboard.hpp"

namespace vorlan::editing {

std::uint32_t modifier_bits(const toolkit::Modifiers& m) {
  // The bits combine freely: Shift with Alt gives 1 | 4 = 5, and no modifier gives 0.
  return (m.shift ? kShift : 0) | (m.control ? kControl : 0) | (m.alt ? kAlt : 0) |
         (m.logo ? kLogo : 0);
}

std::optional<Message> keyboard_event(const toolkit::Event& event) {
  if (const auto* key = std::get_if<toolkit::event::KeyPressed>(&event)) {
    // Copied because the event is const and its character may be replaced.
    toolkit::event::KeyPressed press = *key;
    if (press.modifiers.control && press.key.named == toolkit::NamedKey::None && press.latin)
      press.key.character = std::string(1, *press.latin);
    return Message::key_pressed(std::move(press));
  }
  if (const auto* mods = std::get_if<toolkit::event::ModifiersChanged>(&event))
    return Message::modifiers_changed(modifier_bits(mods->modifiers));
  return std::nullopt;
}

}  // namespace vorlan::editing
