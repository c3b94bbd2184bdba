/*
 * Copies the script-wide fields and a leading run of blocks into a new script, leaving the source
 * as it was.
 */
#include "page/first_blocks.hpp"

#include <algorithm>

namespace vorlan::pages {

vorlan_core::script::Script first_blocks(const vorlan_core::script::Script& script,
                                         std::size_t end) {
  vorlan_core::script::Script part;
  part.title_page = script.title_page;
  part.settings = script.settings;
  part.profiles = script.profiles;
  part.vocabulary = script.vocabulary;
  // Clamped first, since an iterator past the end of blocks would be undefined.
  end = std::min(end, script.blocks.size());
  part.blocks.assign(script.blocks.begin(), script.blocks.begin() + std::ptrdiff_t(end));
  return part;
}

}  // namespace vorlan::pages
