/*
 * Supplies the drawings and text pieces that the annotation popovers are put together from. Each
 * icon is a function that builds its drawing once and then hands out the same object. The label
 * helpers build on one another, figure on plain, while place_of reads the script and by_direction
 * chooses a side from the text itself.
 */
#include "annotations/annotation_pieces.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/ui.hpp"

namespace vorlan::view::annotation {

// The function-local static is built on the first call and lives until the program ends, so the
// returned reference can be kept. The body holds only the shapes; icons::stroked turns them into
// the source.
#define VORLAN_ICON(name, body)                   \
  const toolkit::SvgSource& name() {              \
    static const auto svg = icons::stroked(body); \
    return svg;                                   \
  }

VORLAN_ICON(note, R"(<rect x="4.25" y="3.75" width="11.5" height="12.5" rx="2"/>)"
                  R"(<path d="M7.25 8h5.5M7.25 11h3.5"/>)")
VORLAN_ICON(bubble,
            R"(<path d="M5 4.25h10a1.75 1.75 0 0 1 1.75 1.75v6.25a1.75 1.75 0 0 1-1.75 1.75H9.75)"
            R"(L6.25 16.75V14H5a1.75 1.75 0 0 1-1.75-1.75V6A1.75 1.75 0 0 1 5 4.25z"/>)")
VORLAN_ICON(
    person,
    R"(<circle cx="10" cy="7" r="3"/><path d="M4.5 16.25c.9-2.9 3-4.25 5.5-4.25s4.6 1.35 5.5 4.25"/>)")
VORLAN_ICON(tick, R"(<path d="M5 10.5l3.25 3.25L15 7"/>)")
VORLAN_ICON(
    reopen,
    R"(<path d="M7.5 5.25L4 8.75l3.5 3.5"/><path d="M4 8.75h7.75a4.25 4.25 0 0 1 0 8.5H9"/>)")
VORLAN_ICON(pencil,
            R"(<path d="M12.6 4.4L15.6 7.4L6.5 16.5L4.5 16L4 13.5z"/><path d="M11.5 5.5l3 3"/>)")
VORLAN_ICON(bin,
            R"(<path d="M3.75 5.75h12.5"/><path d="M8.25 5.75V3.5h3.5v2.25"/>)"
            R"(<path d="M5.25 5.75l.75 11.25h8l.75-11.25"/><path d="M8.5 9v4.75M11.5 9v4.75"/>)")
VORLAN_ICON(cross, R"(<path d="M5.75 5.75l8.5 8.5M14.25 5.75l-8.5 8.5"/>)")
VORLAN_ICON(add, R"(<path d="M5.5 10h9"/><path d="M10 5.5v9"/>)")
VORLAN_ICON(minus, R"(<path d="M5.5 10h9"/>)")
VORLAN_ICON(swap, R"(<path d="M3.75 6.25h12.5M13.25 3.25l3 3-3 3"/>)"
                  R"(<path d="M16.25 13.75H3.75M6.75 10.75l-3 3 3 3"/>)")

#undef VORLAN_ICON

toolkit::Element plain(std::string_view text, float size, toolkit::Color colour) {
  auto label = ui::label_plain(text, size);
  ui::text_data(label).props.color = colour;
  return label;
}

toolkit::Element figure(std::string_view text, float size, toolkit::Color colour) {
  auto label = plain(text, size, colour);
  kit::set_latin_font(label, text, toolkit::Weight::Medium);
  return label;
}

std::string place_of(const vorlan_core::script::Script& script, std::size_t block) {
  const auto& blocks = script.blocks;
  if (blocks.empty()) return {};
  // Starts at the block itself and counts down to 0 without wrapping below it, as the test comes
  // before the decrement. A block past the end is clamped first: with 10 blocks, 25 becomes 9, the
  // loop starts from 10 and the first one looked at is 9. Clamping needs a last block, hence the
  // earlier return for an empty script.
  for (std::size_t i = std::min(block, blocks.size() - 1) + 1; i-- > 0;) {
    if (blocks[i].kind != vorlan_core::element::ElementKind::SceneHeading) continue;
    const auto parts = vorlan_core::heading::parts_in(blocks[i].text, script.vocabulary);
    // A heading that doesn't parse, or parses without a location, falls through to its whole text;
    // the search doesn't go on to an earlier heading.
    if (parts && !parts->location.empty()) return vorlan_core::text::to_upper(parts->location);
    return vorlan_core::text::to_upper(vorlan_core::text::trim(blocks[i].text));
  }
  return {};
}

toolkit::Element by_direction(bool urdu, std::string_view text, toolkit::Element content) {
  using vorlan_core::lang::Direction;
  const auto direction = vorlan_core::lang::detect_direction(text);
  // The interface language decides only when the text has no direction of its own, as with digits
  // alone.
  const bool right = direction == Direction::None ? urdu : direction == Direction::RightToLeft;
  return ui::aligned(right, std::move(content));
}

}  // namespace vorlan::view::annotation
