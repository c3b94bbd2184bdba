#pragma once
// Broken invariants stop the program, in every build type.

namespace vorlan_editor::detail {

[[noreturn]] void broken_invariant(const char* what);

inline void require(bool condition, const char* what) {
  if (!condition) broken_invariant(what);
}

}  // namespace vorlan_editor::detail
