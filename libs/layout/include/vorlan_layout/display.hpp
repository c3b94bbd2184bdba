#pragma once
// The text a page shows for a block (capitals, a continued word, drama
// pieces) and the map between offsets of the block's stored text ("source")
// and offsets of its shaped text ("shown": the shown text after the 3-byte
// direction mark of every shaped paragraph).
#include <vorlan_core/drama.hpp>
#include <vorlan_core/emphasis.hpp>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_layout::display {

struct OffsetPair {
  std::size_t source = 0;
  std::size_t shown = 0;  // direction mark included
  friend bool operator==(const OffsetPair&, const OffsetPair&) = default;
};

// Source and shown offsets of a block. Empty `pairs` is the identity shifted
// by the mark (the common case; it costs no memory). Otherwise there is one
// pair per source character, at its first byte, and one for the end of the
// source; both columns never decrease. A source character that is not shown
// pairs with the place where the next shown content begins.
struct DisplayMap {
  std::vector<OffsetPair> pairs;
  std::size_t source_len = 0;

  // The shown offset of a source offset (clamped to the source); an offset
  // inside a character maps to the start of that character's shown form.
  std::size_t to_display(std::size_t source) const;
  // The source offset of a shown offset: 0 inside the direction mark, the
  // end of the source inside a suffix, and the last source character shown
  // before a position inside inserted text.
  std::size_t to_source(std::size_t shown) const;

  friend bool operator==(const DisplayMap&, const DisplayMap&) = default;
};

struct Shown {
  std::string text;                    // without the direction mark
  vorlan_core::emphasis::Marks marks;  // byte ranges of `text`
  DisplayMap map;
};

std::ostream& operator<<(std::ostream& out, const OffsetPair& pair);

// A block shown whole: upper-cased by the full Unicode mapping when `upper`,
// followed by a space and the suffix when there is one (the suffix maps back
// to the end of the source). Marks keep their order and may become empty.
Shown display_text(std::string_view text, const vorlan_core::emphasis::Marks& marks, bool upper,
                   std::optional<std::string_view> suffix);

// A block shown as it is stored (no capitals, no suffix): the map and marks display_text gives
// it, and no text, the shown text being the stored one, which a long block is then not copied
// into.
Shown display_as_stored(std::string_view text, const vorlan_core::emphasis::Marks& marks);

// A block shown as drama pieces, in source order: ranges of its own text
// (source skipped between them is hidden) and inserted texts. Range bounds
// beyond the text are clamped to it and snapped back to character boundaries.
Shown display_pieces(std::string_view text, const vorlan_core::emphasis::Marks& marks,
                     const vorlan_core::drama::Pieces& pieces);

}  // namespace vorlan_layout::display
