// The keywords popover: the script's own words for the fixed words the layout prints and the
// heading grammar recognises, an English and an Urdu field per keyword.
#include <array>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/field/field.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using vorlan_core::lang::Keyword;

// Each keyword with the interface text that names it; the boxes show the built-in words.
struct Row {
  Keyword keyword;
  std::string_view i18n::Strings::*label;
};
// The grid shows its rows in this order. A label is a pointer to a member of `Strings`, so one
// constant table serves both interface languages and `t.*row.label` picks the text when the view
// is built. Keep the count equal to the entries: a spare slot would be value-initialised, with a
// null label pointer.
constexpr std::array<Row, 8> kRows = {{
    {Keyword::Interior, &i18n::Strings::keyword_interior},
    {Keyword::Exterior, &i18n::Strings::keyword_exterior},
    {Keyword::InteriorExterior, &i18n::Strings::keyword_interior_exterior},
    {Keyword::Day, &i18n::Strings::keyword_day},
    {Keyword::Night, &i18n::Strings::keyword_night},
    {Keyword::Continued, &i18n::Strings::keyword_continued},
    {Keyword::More, &i18n::Strings::keyword_more},
    {Keyword::CutTo, &i18n::Strings::keyword_cut_to},
}};
// The header row uses the same width as the keyword rows, which keeps the two captions above their
// columns of fields.
constexpr float kLabelWidth = 104;

// The text comes from the first source that has one: what `keyword_fields` holds for this keyword
// and language, then the script's own word, then nothing, which leaves the built-in word showing
// as the placeholder.
Element keyword_field(const App& app, const Row& row, bool rtl) {
  std::string value;
  // An entry counts even when its text is empty, so a field that has just been cleared stays empty
  // instead of filling again with the script's word.
  if (const auto it = app.keyword_fields.find({row.keyword, rtl}); it != app.keyword_fields.end())
    value = it->second;
  else if (const auto own = app.editor.script.vocabulary.own(rtl, row.keyword))
    value = std::string(*own);
  // Thin spaces keep an Urdu placeholder clear of the field's right edge.
  std::string placeholder = (rtl ? "\u2009\u2009\u2009" : "") +
                            std::string(vorlan_core::lang::builtin_word(rtl, row.keyword));
  field::Field f(std::move(placeholder), value);
  if (row.keyword == Keyword::Interior && !rtl) f.id("keyword-interior-en");
  if (row.keyword == Keyword::Interior && rtl) f.id("keyword-interior-ur");
  // The Urdu words are script text: typed like the page's, through the phonetic keyboard.
  if (rtl && app.urdu_keys) f.phonetic(app.urdu_layout != 0);
  // Both languages get the same size, line height and padding, so the two fields of a row match in
  // height; only the alignment follows the script's direction.
  f.text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({.top = 2, .right = 12, .bottom = 2, .left = 12})
      .style(&theme::form_input)
      .align_x(rtl ? field::Align::Right : field::Align::Left)
      .on_input([k = row.keyword, rtl](std::string text) {
        // Captured by value because the handler runs after this call has returned. The message
        // carries the same keyword and language pair that `keyword_fields` is looked up by.
        return Message::set_keyword({k, rtl, std::move(text)});
      });
  return f.into_element();
}

// Shared by the header and the keyword rows. Only the outer row is told the interface language;
// the two fields sit in a plain row, English first, whichever language the interface is in.
Element cells(bool urdu, Element label, Element english, Element urdu_field) {
  Element fields = toolkit::row({toolkit::container(std::move(english), {.width = Fill}),
                                 toolkit::container(std::move(urdu_field), {.width = Fill})},
                                {.spacing = 6, .width = Fill, .align_y = Align::Center});
  Element labelled = toolkit::container(std::move(label), {.width = Fixed(kLabelWidth)});
  return reading_row(urdu, {std::move(labelled), std::move(fields)},
                     {.spacing = 8, .width = Fill, .align_y = Align::Center});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

Element App::keywords_view() const {
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& t = i18n::strings_for(ui_language);
  const auto& vocabulary = editor.script.vocabulary;

  // The header has an empty space where the keyword rows have a label, and its Urdu caption is set
  // to the end to stand over the right-aligned Urdu text.
  std::vector<Element> grid{view::cells(
      urdu, toolkit::space(), kit::text(kit::TextStyle::Caption, t.english, p.text_tertiary),
      toolkit::container(kit::text(kit::TextStyle::Caption, t.urdu, p.text_tertiary),
                         {.width = toolkit::Fill, .align_x = toolkit::Align::End}))};
  for (const auto& row : view::kRows) {
    // One own word in either language is enough to give the label the stronger colour. This reads
    // the vocabulary, not the text held in `keyword_fields`.
    const bool own = vocabulary.own(false, row.keyword) || vocabulary.own(true, row.keyword);
    Element label = ui::aligned(
        urdu, kit::text(kit::TextStyle::Small, t.*row.label, own ? p.text : p.text_secondary));
    grid.push_back(view::cells(urdu, std::move(label), view::keyword_field(*this, row, false),
                               view::keyword_field(*this, row, true)));
  }

  std::vector<Element> content{
      ui::paragraph(t.keywords_intro, p.text_secondary, 12, 372),
      toolkit::column(std::move(grid), {.spacing = 6, .width = toolkit::Fill})};
  // With no own words there is nothing to reset, so the button is left out.
  if (!vocabulary.words.empty()) {
    auto reset = kit::btn(urdu, kit::BtnKind::Secondary, t.use_usual_words);
    reset.size = kit::BtnSize::Small;
    content.push_back(ui::aligned(urdu, std::move(reset).with_press(Message::reset_keywords())));
  }

  auto panel = kit::Panel::make(urdu);
  panel.title = std::string(t.keywords);
  panel.width = 420;
  // The way back is offered only when the popover was reached from the script settings.
  if (keywords_from_settings)
    panel.back =
        std::pair{std::any(Message::open_script_settings()), std::string(t.back_to_settings)};
  panel.items.push_back(
      toolkit::column(std::move(content), {.spacing = 16, .width = toolkit::Fill}));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
