// The rename card: a sheet near the top of the window with the new name's field, a note on what
// renaming changes, and Cancel and Rename.
#include "app/app.hpp"
#include "editing/keys.hpp"
#include "interface/field/field.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/panel.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/find_views.hpp"

namespace vorlan {

using toolkit::Fill;

// Builds the card from the open rename state, so rename must be set when this is called. Enter in
// the field and the Rename button send the same message.
Element App::rename_view() const {
  const bool urdu = is_urdu();
  const auto& panel = *rename;
  std::string title(i18n::view_strings_for(urdu).editing.rename_everywhere);
  // The translated title must contain {name}: without it find returns npos, and replace throws.
  title.replace(title.find("{name}"), 6, panel.old_name);
  // The old name is the placeholder, so it still shows when the field has been emptied; the
  // field's value is the name typed so far.
  field::Field f(view::placeholder_text(panel.old_name), panel.name);
  f.id("rename")
      .phonetic(editing::phonetic_layout(*this))
      .on_input([](std::string s) { return Message::rename_input(std::move(s)); })
      .on_submit(Message::rename_character())
      .text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({2, 12, 2, 12})
      .style(&theme::form_input)
      .align_x(view::text_alignment(panel.name, urdu));
  Element note = ui::label_plain((urdu ? i18n::UR : i18n::EN).rename_note, 11);
  // The colour is set while note is still owned here, before it is moved into the card.
  ui::text_data(note).props.color = theme::p().text_tertiary;
  std::vector<Element> footer{
      toolkit::space(Fill, toolkit::Shrink),
      kit::btn(urdu, kit::BtnKind::Ghost, (urdu ? i18n::UR : i18n::EN).cancel)
          .with_press(Message::close_overlays())
          .with_key("Esc"),
      kit::btn(urdu, kit::BtnKind::Primary, (urdu ? i18n::UR : i18n::EN).rename)
          .with_press(Message::rename_character())
          .with_key("↩")};
  // Mirrors the row for Urdu. The swap works because there are exactly three items: spacer,
  // Cancel, Rename becomes Rename, Cancel, spacer, which puts the buttons on the left with Rename
  // outermost.
  if (urdu) std::swap(footer.front(), footer.back());
  kit::Panel card = kit::Panel::make(urdu).with_title(title);
  card.width = 340;
  card.spacing = 12;
  Element body = std::move(card)
                     .push(f.into_element())
                     .push(ui::aligned(urdu, std::move(note)))
                     .with_footer(toolkit::row(std::move(footer), {.spacing = 8, .width = Fill}))
                     .card();
  return kit::sheet(std::move(body), 140, 320);
}

}  // namespace vorlan
