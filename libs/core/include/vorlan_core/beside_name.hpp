#pragma once
// The one name every writer gives a file it writes beside its target before renaming it over the
// target: ".NAME.~vorlan-HEX" with 16 lower-case hex digits, and the store's journal of it with
// "-journal" after. A form no writer or program of the writer's own picks by chance, so that the
// start-up sweep can take every such file for this program's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan_core::beside {

// The bytes the longest name of this form adds to the target's name: the dot before it, the
// marker, the digits and the journal's suffix.
inline constexpr std::size_t kExtraBytes = 1 + 9 + 16 + 8;

// The name beside a target named `target` (a file name, no folder), with the random number
// written in its 16 digits.
std::string name_for(std::string_view target, std::uint64_t random);
// A random number for name_for, from the system's source of randomness.
std::uint64_t random_number();
// Whether `name` has exactly that form (with or without the journal's suffix).
bool is_beside_name(std::string_view name);

}  // namespace vorlan_core::beside
