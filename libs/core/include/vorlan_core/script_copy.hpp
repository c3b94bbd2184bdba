#pragma once
// Bringing a kept copy of a script up to date: a long script's copy, made again whole, takes far
// longer than finding what changed in it.
#include <vorlan_core/script.hpp>

namespace vorlan_core::script {

// Makes `copy` equal `source`. The blocks before and after the stretch that differs are left as
// they are, and those inside it are assigned in place where they can be, so a copy a few edits
// behind costs a comparison of the blocks and the copying of those edits.
void copy_into(Script& copy, const Script& source);

}  // namespace vorlan_core::script
