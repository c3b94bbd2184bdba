// The alternates popover: every version of one line, the one in use marked, the others to use
// or delete.
#include "annotations/alternates_popover.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>

#include "annotations/annotation_pieces.hpp"
#include "app/window/window.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using vorlan_core::element::ElementKind;

// For a speech line, walks back from the block before it to the nearest character cue. With a cue
// at 4, a parenthetical at 5 and dialogue at 6, block 6 looks at 5, then takes the name at 4.
// Without a cue above, it falls back to the scene's place, and a block past the end gives an empty
// label.
std::string alternates_label(const vorlan_core::script::Script& script, std::size_t block) {
  const auto& blocks = script.blocks;
  if (block >= blocks.size()) return {};
  const auto kind = blocks[block].kind;
  if (kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
      kind == ElementKind::Lyric)
    for (std::size_t i = block; i-- > 0;)
      if (blocks[i].kind == ElementKind::Character)
        return vorlan_core::text::to_upper(vorlan_core::script::character_name(blocks[i].text));
  return annotation::place_of(script, block);
}

float alternates_list_cap(float viewport_height) {
  // Leaves 260 for the rest of the window but never goes under 160: a height of 900 gives 640,
  // while 300 would give 40 and so gets 160. The floor takes over below 420.
  return std::max(viewport_height - 260.0f, 160.0f);
}

namespace {

// Builds one card. The version in use gets a badge and no actions, so it can be neither chosen
// again nor deleted from here; the others get a use button and a bin.
Element version_card(const App& app, std::size_t block, std::size_t i,
                     const vorlan_core::script::Alternate& version, bool in_use) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& t = i18n::strings_for(app.ui_language);
  std::vector<Element> top{
      annotation::figure(i18n::number(app.ui_language, i + 1), 11, p.text_tertiary),
      toolkit::space(Fill)};
  // Carries the zero-based index, while the figure on the card shows i + 1: the first version
  // reads 1 and is sent as 0.
  const auto ref = AlternateRef{block, i};
  if (in_use) {
    top.push_back(kit::badge(t.in_use, true));
  } else {
    auto use = kit::btn(urdu, kit::BtnKind::Secondary, t.use_this);
    use.size = kit::BtnSize::Small;
    top.push_back(std::move(use).with_press(Message::use_alternate(ref)));
    top.push_back(
        kit::tool(urdu, annotation::bin(), t.delete_action, true, Message::remove_alternate(ref)));
  }
  Element head = toolkit::container(
      reading_row(urdu, std::move(top), {.spacing = 4, .width = Fill, .align_y = Align::Center}),
      {.width = Fill, .height = Fixed(30), .align_y = Align::Center});
  // The whole line, wrapped within the card (about 300 px).
  Element text =
      ui::aligned(urdu, ui::paragraph(version.text, in_use ? p.text : p.text_secondary, 13, 300));
  Element card = toolkit::container(
      toolkit::column({std::move(head), std::move(text)}, {.spacing = 6, .width = Fill}),
      {.padding = {10, 12}, .width = Fill, .style = in_use ? theme::tile_chosen : theme::tile});
  if (in_use) return card;
  // A press anywhere on the card sends the same message as its use button.
  return toolkit::mouse_area(std::move(card), {.on_press = std::any(Message::use_alternate(ref)),
                                               .interaction = toolkit::Interaction::Pointer});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

// Must be called only while `alternates_line` holds a value, since it is dereferenced unchecked.
Element App::alternates_view() const {
  const std::size_t b = *alternates_line;
  const auto& blocks = editor.script.blocks;
  // The remembered line can lie past the end once the script has become shorter; an empty element
  // of no size is drawn then.
  if (b >= blocks.size()) return toolkit::space(toolkit::Fixed(0), toolkit::Fixed(0));
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& block = blocks[b];
  const auto versions = block.versions();
  // Clamped to the number of alternates, so a stored position that is too large still gives a
  // bounded index: with two alternates, 5 becomes 2.
  const std::size_t live = std::min(block.alternate_at, block.alternates.size());
  std::vector<Element> cards;
  // The loop index does double duty: it marks the live card and becomes the version number in the
  // card's messages, so the cards must keep the order of versions().
  for (std::size_t i = 0; i < versions.size(); ++i)
    cards.push_back(view::version_card(*this, b, i, versions[i], i == live));
  // The cap limits only the list, which scrolls inside it; the title and the hints below stay in
  // view.
  Element list = toolkit::container(
      toolkit::scrollable(
          toolkit::column(std::move(cards), {.spacing = 8, .width = toolkit::Fill}),
          {.scrollbar = {6, 3, 6, true}, .width = toolkit::Fill, .style = theme::scrollbar}),
      {.width = toolkit::Fill, .max_height = view::alternates_list_cap(viewport_height)});
  const auto& t = i18n::strings_for(ui_language);
  const auto hint = [&](std::string_view text) {
    return ui::aligned(urdu, view::annotation::plain(text, 11, p.text_tertiary));
  };

  auto panel = kit::Panel::make(urdu);
  panel.title = std::string(t.alternates_of_line);
  panel.icon = view::annotation::swap();
  panel.meta = ui::any_script(view::alternates_label(editor.script, b), p.text_tertiary, true, 11);
  panel.spacing = 12;
  panel.items.push_back(std::move(list));
  panel.items.push_back(hint(t.alternates_keys_hint));
  panel.items.push_back(hint(t.alternates_print_note));
  return kit::popover(urdu, false, std::move(panel).card(), 0, view::popover_top(*this));
}

}  // namespace vorlan
