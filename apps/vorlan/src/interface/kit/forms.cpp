/*
 * Ties the kit's controls to the application's Message type: typed messages and the functions that
 * make them are wrapped in std::any and passed to the general overloads, which do the building.
 */
#include "interface/kit/forms.hpp"

#include <vector>

#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/tags.hpp"

namespace vorlan::kit {

toolkit::Element switch_(bool on, Message (*make)(bool)) {
  // A lambda with a capture doesn't convert to a function pointer, so this call picks the
  // std::function overload and not this one again.
  return switch_(on, [make](bool state) { return std::any(make(state)); });
}

toolkit::Element switch_(bool on, Message flip) {
  // Each toggle sends a fresh copy, so the stored message remains for the next one.
  return switch_(on, [flip = std::move(flip)](bool) { return std::any(flip); });
}

toolkit::Element tabs(bool rtl, std::span<const std::pair<std::uint8_t, std::string_view>> options,
                      std::uint8_t current, Message (*make)(std::uint8_t)) {
  return tabs(rtl, options, current, [make](std::uint8_t v) { return std::any(make(v)); });
}

toolkit::Element tabs(bool rtl, std::span<const std::pair<bool, std::string_view>> options,
                      bool current, Message (*make)(bool)) {
  std::vector<std::pair<std::uint8_t, std::string_view>> bytes;
  // The flags become bytes, false 0 and true 1, so that the byte tabs can be used; the lambda
  // below turns the chosen byte back into a flag. `bytes` is needed only until the buttons are
  // built.
  for (const auto& [value, label] : options) bytes.emplace_back(std::uint8_t(value), label);
  return tabs(rtl, bytes, std::uint8_t(current),
              [make](std::uint8_t v) { return std::any(make(v != 0)); });
}

toolkit::Element sheet(toolkit::Element content, float top, float max_height) {
  return sheet(std::move(content), top, max_height, std::any(Message::close_overlays()));
}

toolkit::Element tray(bool urdu, std::uint8_t current, std::uint8_t hovered, std::size_t scene) {
  // The tray reports the tag first and the block second, while SceneColour takes the block first,
  // so the two change places here.
  const tags::TrayMessages messages{
      [](std::uint8_t tag, std::uint64_t block) {
        return std::any(Message::set_scene_colour(SceneColour{std::size_t(block), tag}));
      },
      [](std::uint8_t tag) { return std::any(Message::tag_tray_hover(tag)); }};
  return tags::tray(urdu, current, hovered, scene, messages);
}

}  // namespace vorlan::kit
