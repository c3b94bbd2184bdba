#pragma once
// Where a laid-out paragraph needs Urdu properties: runs of Arabic-script
// characters (Urdu size), colons after them and spaces between two Urdu words
// (Urdu-first font stack and size; the spaces also widened).
#include <vorlan_core/text.hpp>

#include <string_view>
#include <vector>

namespace vorlan_layout::typeset::detail {

struct UrduRuns {
  std::vector<vorlan_core::text::Range> arabic;  // maximal runs of Arabic-script characters
  std::vector<vorlan_core::text::Range>
      colons;  // each ":" directly after an Arabic-script character
  std::vector<vorlan_core::text::Range> spaces;  // U+0020 or U+00A0 between two Urdu words
};

UrduRuns urdu_runs(std::string_view text);

}  // namespace vorlan_layout::typeset::detail
