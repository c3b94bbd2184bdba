#pragma once
// Small builders several layers of the window share.
#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <toolkit/element.hpp>
#include <toolkit/picture.hpp>

#include "app/message.hpp"
#include "interface/strings/strings.hpp"
#include "updates/updates.hpp"

namespace vorlan::view {

using toolkit::Element;

// A pointer-catching layer over the whole window whose press closes every overlay.
Element click_away();
// A segment of the Pages / Index cards switch; the active one takes no presses.
Element view_switch(const toolkit::SvgSource& icon, bool active, Message message);
// The round colour dot of a revision level.
Element revision_swatch(std::uint8_t level);
// A count or short label in a small rounded badge.
Element capsule(bool urdu_digits, std::string_view label, bool active);
// The application icon at 216 × 216, drawn once per process.
toolkit::Picture app_icon_image();
// The update offer's button: install when the release has a checksum and this copy can replace
// itself (`can_update`: the answer kept in the update status when the release was offered; the
// view never probes the disk), else download.
std::pair<std::string, Message> update_action(const i18n::Strings& strings,
                                              const updates::Release& release, bool can_update);

}  // namespace vorlan::view
