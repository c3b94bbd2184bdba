#pragma once
// Reading one script from the script tables of an open database, older
// files included.
#include <vorlan_store/database.hpp>

#include <vorlan_core/element.hpp>
#include <vorlan_core/script.hpp>

#include <optional>
#include <string_view>

namespace vorlan_store {

// Checks the format number, then reads every script table the file has.
// Never writes. Unknown texts fall back to defaults; a value of the wrong
// storage class or invalid UTF-8 fails the whole read.
[[nodiscard]] Result<vorlan_core::script::Script> read_script(const Connection& db);

// The element kind of a stored kind text, matched exactly.
std::optional<vorlan_core::element::ElementKind> parse_kind(std::string_view text);

}  // namespace vorlan_store
