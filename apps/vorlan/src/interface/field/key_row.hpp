#pragma once
// The key entry row of the assistant and voice keys popover: a label, a secure field that draws
// every character as a bullet, and a Save button.
#include <functional>
#include <string>
#include <string_view>

#include <toolkit/element.hpp>

#include "app/message.hpp"
#include "interface/field/field.hpp"

namespace vorlan::view {

// Where a typed key sits in its field: by its own direction; a key without a strong character
// keeps left when it holds a digit, else follows the interface.
field::Align key_alignment(bool rtl, std::string_view typed);

// `input` makes the message for the field's new text; Enter and Save send `save`. The field is
// known by `id` for focus.
toolkit::Element key_row(bool rtl, std::string_view label, std::string_view typed,
                         Message (*input)(std::string), Message save, std::string_view id);

}  // namespace vorlan::view
