#pragma once
// Strict UTF-8 validation of texts read from a document.
#include <string_view>

namespace vorlan_store::detail {

// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace vorlan_store::detail
