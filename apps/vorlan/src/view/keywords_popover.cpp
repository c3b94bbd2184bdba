// The keywords popover: the script's own words for the fixed words the layout prints and the
// heading grammar recognises, an English and an Urdu field per keyword.
#include <array>

#include "app.hpp"
#include "field/field.hpp"
#include "kit/btn.hpp"
#include "kit/controls.hpp"
#include "kit/panel.hpp"
#include "theme.hpp"
#include "theme_styles.hpp"
#include "ui.hpp"
#include "view/mirror.hpp"
#include "view/window.hpp"

namespace vorlan::view {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using vorlan_core::lang::Keyword;

// The labels name the row in the interface's language, while english and urdu are the usual words,
// shown only as placeholders in the two fields.
struct Row {
  Keyword keyword;
  std::string_view label_en, label_ur, english, urdu;
};
// The order here is the order on screen. The size is written out, so it must change with the list:
// a ninth entry would not compile, and a missing one would leave a value-initialised row with
// empty texts that is still drawn.
constexpr std::array<Row, 8> kRows = {{
    {Keyword::Interior, "Interior", "اندرونی", "INT.", "اندرونی"},
    {Keyword::Exterior, "Exterior", "بیرونی", "EXT.", "بیرونی"},
    {Keyword::InteriorExterior, "Interior and exterior", "اندرونی و بیرونی", "INT./EXT.",
     "اندرونی/بیرونی"},
    {Keyword::Day, "Day", "دن", "DAY", "دن"},
    {Keyword::Night, "Night", "رات", "NIGHT", "رات"},
    {Keyword::Continued, "Continued", "جاری", "(CONT'D)", "(جاری)"},
    {Keyword::More, "More", "مزید", "(MORE)", "(مزید)"},
    {Keyword::CutTo, "Cut to", "کٹ", "CUT TO:", "کٹ:"},
}};
// The caption row and the keyword rows share this width through cells, which keeps the captions
// above their fields.
constexpr float kLabelWidth = 104;

// Chooses the field's text in three steps: the entry in keyword_fields for this keyword and
// language, then the script's own word, then nothing, in which case the placeholder shows the
// usual word.
Element keyword_field(const App& app, const Row& row, bool rtl) {
  std::string value;
  // An entry wins even when its text is empty, so an emptied field with an entry does not fall
  // back to the script's word while the user is editing.
  if (const auto it = app.keyword_fields.find({row.keyword, rtl}); it != app.keyword_fields.end())
    value = it->second;
  else if (const auto own = app.editor.script.vocabulary.own(rtl, row.keyword))
    value = std::string(*own);
  // Thin spaces keep an Urdu placeholder clear of the field's right edge.
  std::string placeholder =
      rtl ? "\u2009\u2009\u2009" + std::string(row.urdu) : std::string(row.english);
  field::Field f(std::move(placeholder), value);
  // This function runs sixteen times, for eight keywords in two languages, and the condition holds
  // for just one of them, so the id stays unique.
  if (row.keyword == Keyword::Interior && !rtl) f.id("keyword-interior-en");
  f.text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({.top = 2, .right = 12, .bottom = 2, .left = 12})
      .style(&theme::form_input)
      .align_x(rtl ? field::Align::Right : field::Align::Left)
      .on_input([k = row.keyword, rtl](std::string text) {
        // The closure keeps its own copies of the keyword and the language flag, so it does not
        // depend on row or rtl after this function returns.
        return Message::set_keyword({k, rtl, std::move(text)});
      });
  return f.into_element();
}

// The two fields sit in a plain row, so English stays on the left and Urdu on the right in both
// interface languages. Only the outer pair, label and fields, goes through reading_row with the
// interface's direction.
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
  using view::pick;
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& vocabulary = editor.script.vocabulary;

  // The captions are laid out by cells as if they were a keyword row, with an empty label. The
  // Urdu caption is aligned to the end because the text of the Urdu fields is right-aligned.
  std::vector<Element> grid{view::cells(
      urdu, toolkit::space(),
      kit::text(kit::TextStyle::Caption, pick(urdu, "English", "انگریزی"), p.text_tertiary),
      toolkit::container(
          kit::text(kit::TextStyle::Caption, pick(urdu, "Urdu", "اردو"), p.text_tertiary),
          {.width = toolkit::Fill, .align_x = toolkit::Align::End}))};
  for (const auto& row : view::kRows) {
    // One own word in either language is enough to give the label the stronger colour. This asks
    // the script's vocabulary, not the text held in keyword_fields.
    const bool own = vocabulary.own(false, row.keyword) || vocabulary.own(true, row.keyword);
    Element label =
        ui::aligned(urdu, kit::text(kit::TextStyle::Small, pick(urdu, row.label_en, row.label_ur),
                                    own ? p.text : p.text_secondary));
    grid.push_back(view::cells(urdu, std::move(label), view::keyword_field(*this, row, false),
                               view::keyword_field(*this, row, true)));
  }

  std::vector<Element> content{
      ui::paragraph(pick(urdu,
                         "Words this script prints and recognises in place of the usual ones. "
                         "Leave a box empty for the usual word.",
                         "وہ الفاظ جو یہ اسکرپٹ معمول کے الفاظ کی جگہ چھاپتا اور پہچانتا ہے۔ "
                         "معمول کے لفظ کے لیے خانہ خالی چھوڑ دیں۔"),
                    p.text_secondary, 12, 372),
      toolkit::column(std::move(grid), {.spacing = 6, .width = toolkit::Fill})};
  // The reset button appears only while the script has words of its own; with an empty vocabulary
  // there would be nothing to reset.
  if (!vocabulary.words.empty()) {
    auto reset = kit::btn(urdu, kit::BtnKind::Secondary,
                          pick(urdu, "Use the usual words", "معمول کے الفاظ لیں"));
    reset.size = kit::BtnSize::Small;
    content.push_back(ui::aligned(urdu, std::move(reset).with_press(Message::reset_keywords())));
  }

  auto panel = kit::Panel::make(urdu);
  panel.title = std::string(pick(urdu, "Keywords", "کلیدی الفاظ"));
  panel.width = 420;
  // The way back is offered only when the popover was reached from the settings; otherwise
  // panel.back stays as Panel::make left it.
  if (keywords_from_settings)
    panel.back = std::pair{std::any(Message::open_script_settings()),
                           std::string(pick(urdu, "Back to settings", "ترتیبات پر واپس"))};
  panel.items.push_back(
      toolkit::column(std::move(content), {.spacing = 16, .width = toolkit::Fill}));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
