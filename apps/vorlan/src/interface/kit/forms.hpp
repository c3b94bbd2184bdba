#pragma once
// The kit controls in the forms that send the application's own messages: a
// switch per setting message, the settings, export and board tabs, the sheet
// whose backdrop closes the overlays and the scene-colour tray.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include <toolkit/element.hpp>

#include "app/message.hpp"

namespace vorlan::kit {

// Sends make(new state): Message::set_contrast, Message::lock_pages and the others.
toolkit::Element switch_(bool on, Message (*make)(bool));
// Sends the same message whichever way it is toggled (the setting flips itself):
// Message::toggle_typewriter(), Message::toggle_urdu_keyboard().
toolkit::Element switch_(bool on, Message flip);

// Message::set_settings_tab.
toolkit::Element tabs(bool rtl, std::span<const std::pair<std::uint8_t, std::string_view>> options,
                      std::uint8_t current, Message (*make)(std::uint8_t));
// Message::set_export_every_episode, Message::set_board_scope.
toolkit::Element tabs(bool rtl, std::span<const std::pair<bool, std::string_view>> options,
                      bool current, Message (*make)(bool));

// A press on the backdrop sends Message::close_overlays.
toolkit::Element sheet(toolkit::Element content, float top, float max_height);

// Sends Message::set_scene_colour and Message::tag_tray_hover.
toolkit::Element tray(bool urdu, std::uint8_t current, std::uint8_t hovered, std::size_t scene);

}  // namespace vorlan::kit
