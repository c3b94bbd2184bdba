/*
 * Reports the broken rule on stderr, then aborts, so it never returns.
 */
#include "invariant_detail.hpp"

#include <cstdio>
#include <cstdlib>

namespace vorlan_editor::detail {

void broken_invariant(const char* what) {
  std::fprintf(stderr, "vorlan_editor: broken invariant: %s\n", what);
  std::abort();
}

}  // namespace vorlan_editor::detail
