#pragma once
// Where a field's text stands: by the text's own direction; a text without a strong direction
// stands left when it holds an ASCII digit, else at the interface's reading side.
#include <string_view>

#include "interface/field/field.hpp"

namespace vorlan::view {

field::Align text_alignment(std::string_view text, bool urdu);

}  // namespace vorlan::view
