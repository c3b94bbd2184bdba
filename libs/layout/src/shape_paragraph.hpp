#pragma once
// The shaping of one paragraph, shared by Typesetter::shape_with and the shaping helpers
// (shaping_helpers.hpp).
#include <vorlan_core/emphasis.hpp>
#include <vorlan_layout/shaped.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

extern "C" {
typedef struct _PangoFont PangoFont;
}

namespace vorlan_layout::typeset {
struct Typesetter;
struct RunFonts;
}  // namespace vorlan_layout::typeset

namespace vorlan_layout::typeset::detail {

// Typesetter::shape_with without its bookkeeping: neither counted in `shaped_count` nor
// freeing the layouts released to the typesetter meanwhile. Uses the typesetter's fonts,
// contexts and RunFonts, and nothing else of it. A plain Latin paragraph is set without Pango's
// line breaking (plain_latin.hpp) unless `plain` is false; a long one that an edit made of
// `before` is set again around the edit alone. A long paragraph set by Pango is laid out as
// `laying` says.
enum class Laying : std::uint8_t {
  Pieces,  // in pieces of whole lines (pango_pieces.hpp), where the path takes it
  Whole,   // in one layout, cut into items every so many characters
  Uncut,   // in one layout, its items cut only where Pango cuts them, as the pieces are
};
Shaped shape_paragraph(Typesetter& typesetter, std::string_view text,
                       const vorlan_core::emphasis::Marks& marks, float width, float size, bool rtl,
                       Alignment align, Rgba colour, bool plain = true,
                       const Shaped* before = nullptr, Laying laying = Laying::Pieces);

// A new RunFont of a Pango font.
std::shared_ptr<const RunFont> run_font_of(PangoFont* font);

// The RunFont of `fonts` that `font` describes, which becomes it when there is none.
std::shared_ptr<const RunFont> own_run_font(RunFonts& fonts, std::shared_ptr<const RunFont> font);

}  // namespace vorlan_layout::typeset::detail
