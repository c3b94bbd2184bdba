#pragma once
// Joined letters kept joined across the spans of a rich text.
#include <vector>

#include <toolkit/text.hpp>

namespace vorlan::ui {

// The toolkit shapes each span apart, so a word split between spans (to colour some of its
// letters) would fall apart into unjoined forms: a zero-width joiner on each side of a span edge
// between two letters that join keeps their forms.
void keep_joins(std::vector<toolkit::Span>& spans);

}  // namespace vorlan::ui
