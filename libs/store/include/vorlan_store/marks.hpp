#pragma once
// Emphasis marks as stored in one text column: "0-5:b;7-12:iu".
#include <vorlan_core/emphasis.hpp>

#include <string>
#include <string_view>

namespace vorlan_store {

std::string encode_marks(const vorlan_core::emphasis::Marks& marks);
// Malformed entries are skipped, never reported; the others still apply.
vorlan_core::emphasis::Marks decode_marks(std::string_view text);

}  // namespace vorlan_store
