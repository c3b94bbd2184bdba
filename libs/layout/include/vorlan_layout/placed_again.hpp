#pragma once
// A retypeset that also tells which pages it placed again, so that a reader that follows the
// pages from one layout to the next looks at those only. Part of the typeset module.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/touched.hpp>

#include <cstdint>
#include <optional>

namespace vorlan_layout::typeset {

struct Typesetter;

// Pages [first, end) of the new document: every other page is the page at the same index of the
// document taken back, row for row, with the same paragraphs, and there are as many pages.
struct PlacedAgain {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  friend bool operator==(const PlacedAgain&, const PlacedAgain&) = default;
};

// Typesetter::retypeset, setting `placed` to the pages placed again when the pass can tell them
// without comparing pages (an empty span when it gave `previous` back unchanged), else to none.
Document retypeset(Typesetter& typesetter, const vorlan_core::script::Script& script,
                   Document previous, Touched touched, std::optional<PlacedAgain>& placed);

}  // namespace vorlan_layout::typeset
