#pragma once
// Text that reaches a writer as bytes that are not UTF-8 is written repaired,
// as the XML writers' escaping does: each ill-formed part becomes U+FFFD, and
// marks keep covering the same characters.
#include <vorlan_core/script.hpp>

#include <optional>

namespace vorlan_formats::detail {

// A copy of the script with every text the text writers read repaired;
// nothing when all of it is valid UTF-8 already (the usual case).
std::optional<vorlan_core::script::Script> with_valid_text(
    const vorlan_core::script::Script& script);

}  // namespace vorlan_formats::detail
