// The scene note popover: the memo card of a scene heading's note, with the story-day block
// under it.
#include <vorlan_core/text.hpp>

#include "annotations/annotation_pieces.hpp"
#include "annotations/memo_panel.hpp"
#include "annotations/note_popover.hpp"
#include "annotations/notes.hpp"
#include "app/app.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

using toolkit::Align;
using vorlan_core::element::ElementKind;

// Counts the headings before the block to get the scene's ordinal, which indexes the list of story
// days. With headings at blocks 0, 4 and 9, block 9 has two before it and reads days[2]. That
// entry belongs to this heading's own scene, not to the one before.
std::optional<std::uint16_t> inherited_day(const vorlan_core::script::Script& script,
                                           std::size_t block) {
  if (block >= script.blocks.size() || script.blocks[block].kind != ElementKind::SceneHeading)
    return std::nullopt;
  std::size_t position = 0;
  for (std::size_t i = 0; i < block; ++i)
    if (script.blocks[i].kind == ElementKind::SceneHeading) ++position;
  const auto days = script.story_days();
  // An ordinal past the end of the list gives no day instead of reading beyond it.
  return position < days.size() ? days[position] : std::nullopt;
}

// The row takes one of two forms. A heading with its own day gets minus, the day, plus and a
// cross; one without gets the inherited day, dimmed, and a button that starts a new day. The block
// index is not checked here, so callers check it first, as note_view does.
Element story_day_block(const App& app, std::size_t block) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  const auto& heading = app.editor.script.blocks[block];
  std::vector<Element> row;
  if (const auto d = heading.story_day) {
    // Holds the block by value, since the lambda makes messages that are delivered after this
    // function has returned.
    const auto set = [block](std::optional<std::uint16_t> day) {
      return std::any(Message::set_story_day({block, day}));
    };
    // Stops at day 1: 1 - 1 gives 0, which max raises back to 1.
    row.push_back(kit::icon_btn(annotation::minus(), kit::IconBtnSize::Small,
                                set(std::max<std::uint16_t>(*d - 1, 1))));
    row.push_back(annotation::plain(s.day_n(app.ui_language, *d), 13, p.text));
    // The top value stays put, because adding 1 to 65535 would wrap to 0 in 16 bits.
    row.push_back(kit::icon_btn(annotation::add(), kit::IconBtnSize::Small,
                                set(*d == 65535 ? std::uint16_t(65535) : std::uint16_t(*d + 1))));
    // Sends an empty day rather than a number, which takes the mark off the heading instead of
    // changing it.
    row.push_back(kit::tip_at(
        urdu, kit::icon_btn(annotation::cross(), kit::IconBtnSize::Small, set(std::nullopt)),
        s.same_day, std::nullopt, toolkit::TooltipPosition::Bottom));
  } else {
    const auto inherited = inherited_day(app.editor.script, block);
    // The label is empty when no day is in effect, so the button then stands without a day before
    // it.
    row.push_back(annotation::plain(inherited ? s.day_n(app.ui_language, *inherited) : "", 13,
                                    p.text_tertiary));
    auto button = kit::btn(urdu, kit::BtnKind::Secondary, s.new_story_day);
    button.size = kit::BtnSize::Small;
    // The number is worked out while the row is built, and the press carries that number.
    row.push_back(std::move(button).with_press(
        Message::set_story_day({block, notes::next_story_day(app, block)})));
  }
  Element line = reading_row(
      urdu, std::move(row), {.spacing = heading.story_day ? 4.0f : 8.0f, .align_y = Align::Center});
  Element hint = annotation::plain(s.story_day_hint, 11, p.text_tertiary);
  return toolkit::column(
      {kit::setting(urdu, s.story_day, std::move(line)), ui::aligned(urdu, std::move(hint))},
      {.spacing = 4, .width = toolkit::Fill});
}

}  // namespace vorlan::view

namespace vorlan {

// Call only while note_scene is set, as it is dereferenced unchecked. The stored index can outlive
// its block when the script gets shorter, and the card then gives way to an element of no size.
Element App::note_view() const {
  const std::size_t i = *note_scene;
  if (i >= editor.script.blocks.size()) return toolkit::space(toolkit::Fixed(0), toolkit::Fixed(0));
  const auto& t = i18n::strings_for(ui_language);
  return view::memo_panel(*this,
                          {.title = vorlan_core::text::to_upper(editor.script.blocks[i].text),
                           .icon = view::annotation::note(),
                           .content = &note_area,
                           .id = "scene-note",
                           .placeholder = t.scene_note_placeholder,
                           .on_edit = &Message::note_edit,
                           .hint = t.notes_note,
                           .extra = view::story_day_block(*this, i),
                           .beside_rail = false});
}

}  // namespace vorlan
