/*
 * Asks the core heading grammar, using the script's own vocabulary, whether text is a heading.
 */
#include "heading_detail.hpp"

#include <vorlan_core/heading.hpp>

namespace vorlan_editor::detail {

bool reads_as_heading(const vorlan_core::script::Script& script, std::string_view text) {
  return vorlan_core::heading::is_scene_heading_in(text, script.vocabulary);
}

}  // namespace vorlan_editor::detail
