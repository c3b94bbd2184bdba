#pragma once
// The Urdu television-drama form on the page: the emphasis the form adds to
// a block's shown text (the bold cue with its colon, the bold and underlined
// scene line of a heading and its bold labels).
#include <vorlan_core/element.hpp>
#include <vorlan_core/emphasis.hpp>

#include <string_view>

namespace vorlan_layout::drama {

// Runs over byte ranges of `shown` (the block's shown text, without the
// direction mark), to be shaped after the block's own marks.
vorlan_core::emphasis::Marks form_emphasis(vorlan_core::element::ElementKind kind,
                                           std::string_view shown);

}  // namespace vorlan_layout::drama
