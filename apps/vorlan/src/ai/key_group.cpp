/*
 * Builds the Google AI group as a tree of elements from the current App state, which it reads and
 * never changes. Whether a key is present selects one of two sets of rows: entry, error and
 * description with a link, or model setting, removal and description. Typing and presses are
 * carried out as Message values, so a change shows only when the group is built again from new
 * state. Rows are written in one order and passed through `ui::mirrored` together with the
 * language flag.
 */
#include "ai/key_group.hpp"

#include <array>
#include <string>
#include <utility>

#include <vorlan_core/lang.hpp>

#include "ai/assistant.hpp"
#include "ai/texts.hpp"
#include "app/app.hpp"
#include "interface/field/field.hpp"
#include "interface/field/key_row.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::ai::view {
namespace {

using toolkit::Align;
using toolkit::Element;
using toolkit::Fill;
using toolkit::Padding;

// Built on the first call and kept until the program ends, so the returned reference stays good.
const toolkit::SvgSource& external_link() {
  static const toolkit::SvgSource svg = toolkit::SvgSource::from_memory(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" width="20" height="20" )"
      R"(fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round" )"
      R"(stroke-linejoin="round"><path d="M11 4h5v5"/><path d="M16 4l-7 7"/>)"
      R"(<path d="M14 12v3a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h3"/></svg>)");
  return svg;
}

// The typed text lives in `app.ai.key_draft`, not in the field: each edit sends the new text as a
// message, and the next build shows the draft. Submitting the field and pressing Save send the
// same message.
Element key_row(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& t = i18n::strings_for(app.ui_language);
  const std::string_view label = t.google_ai_key;
  Element name = ui::label(label, theme::p().text_secondary, 13);
  kit::set_latin_font(name, label, toolkit::Weight::Normal);
  std::string placeholder(t.paste_your_key);
  // The placeholder's own script decides this, not the interface language. `card_width` in the
  // keys popover adds three thin spaces too when it measures the placeholder, so the two must
  // change together.
  if (vorlan_core::lang::detect_direction(placeholder) == vorlan_core::lang::Direction::RightToLeft)
    placeholder = "\u2009\u2009\u2009" + placeholder;
  field::Field input(std::move(placeholder), app.ai.key_draft);
  input.on_input([](std::string typed) { return Message::ai_key_input(std::move(typed)); })
      .on_submit(Message::ai_save_key())
      .id("ai-key")
      .secure(true)
      .style(theme::form_input)
      .text_size(13)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({2, 12, 2, 12})
      .align_x(vorlan::view::key_alignment(urdu, app.ai.key_draft));
  kit::Btn save =
      kit::btn(urdu, kit::BtnKind::Secondary, t.save).with_press(Message::ai_save_key());
  save.size = kit::BtnSize::Small;
  std::vector<Element> parts;
  parts.push_back(std::move(name));
  parts.push_back(input.into_element());
  parts.push_back(save.view());
  Element row = ui::mirrored(urdu, std::move(parts));
  // The props are a variant, and `std::get` throws for another kind: this and the similar lines
  // below rely on `ui::mirrored` returning a row.
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = 8;
  props.width = Fill;
  props.align_y = Align::Center;
  // The height is fixed, four units more for Urdu, with the row centred in it.
  return toolkit::container(
      std::move(row),
      {.width = Fill, .height = toolkit::Fixed(urdu ? 44 : 40), .align_y = Align::Center});
}

// What the model list says beside the Fast/Best control.
std::string model_status(const App& app) {
  // The visitor covers a loaded, a loading and a failed list; any other state gives an empty
  // string, so nothing is said before a list has been asked for or received.
  return std::visit(
      [&](const auto& state) -> std::string {
        using S = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<S, Loaded>) {
          // The choice is worked out again from the list and the setting at each build, so the
          // name follows both and no chosen model has to be kept in step. No choice gives an empty
          // text.
          const auto chosen = gemini::pick(state.models, app.ai.model);
          return chosen ? chosen->display_name : std::string();
        } else if constexpr (std::is_same_v<S, Loading>) {
          return std::string(i18n::strings_for(app.ui_language).checking);
        } else if constexpr (std::is_same_v<S, Failed>) {
          return error_text(i18n::strings_for(app.ui_language), state.error);
        } else {
          return std::string();
        }
      },
      app.ai.models);
}

// The status normally stands in the same row as the Fast/Best control. Only a failed list with a
// message to show takes the early return with a second line.
Element model_row(const App& app) {
  const bool urdu = app.is_urdu();
  const theme::Palette& c = theme::p();
  const std::string status = model_status(app);
  Element shown = ui::label(status, c.text_tertiary, 12);
  kit::set_latin_font(shown, status, toolkit::Weight::Normal);
  const auto& t = i18n::strings_for(app.ui_language);
  // The numbers are the values of `ModelChoice`, Fast 0 and Best 1. The current setting is cast to
  // the same type for the comparison, and `ai_set_model` receives the number, so the enum and this
  // table must agree.
  const std::array<std::pair<std::uint8_t, std::string_view>, 2> models = {
      {{0, t.model_fast}, {1, t.model_best}}};
  Element choice =
      ui::segmented<std::uint8_t>(urdu, std::span(models), std::uint8_t(app.ai.model),
                                  [](std::uint8_t v) { return Message::ai_set_model(v); });
  // A failed list's message is a sentence, which beside the control would push it off the card:
  // it stands under the row instead, broken to the card's width.
  if (std::holds_alternative<Failed>(app.ai.models) && !status.empty()) {
    Element row = kit::setting(urdu, t.model, std::move(choice));
    // The message is wrapped at 336, the same width that `gemini_about` works out for its
    // paragraph.
    Element said = ui::paragraph(ui::in_direction(urdu, status), c.text_tertiary, 12, 336);
    return toolkit::column(
        {std::move(row), toolkit::container(ui::aligned(urdu, std::move(said)),
                                            {.padding = Padding(0, 12, 8, 12), .width = Fill})},
        {.width = Fill});
  }
  std::vector<Element> parts;
  parts.push_back(std::move(shown));
  parts.push_back(std::move(choice));
  Element control = ui::mirrored(urdu, std::move(parts));
  auto& props = std::get<toolkit::RowProps>(control.props);
  props.spacing = 10;
  props.align_y = Align::Center;
  return kit::setting(urdu, t.model, std::move(control));
}

Element remove_row(const App& app) {
  const bool urdu = app.is_urdu();
  kit::Btn remove =
      kit::btn(urdu, kit::BtnKind::Ghost, i18n::strings_for(app.ui_language).remove_key)
          .with_press(Message::ai_remove_key());
  remove.size = kit::BtnSize::Small;
  std::vector<Element> parts;
  // The filling space takes all the free width and pushes the button to the far edge; mirroring
  // moves it to the other edge.
  parts.push_back(toolkit::space(Fill));
  parts.push_back(remove.view());
  Element row = ui::mirrored(urdu, std::move(parts));
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.width = Fill;
  props.align_y = Align::Center;
  return toolkit::container(std::move(row), {.padding = Padding(8, 0), .width = Fill});
}

// The caller tests that there is an error and passes the text itself, so this row needs no empty
// case.
Element key_error(const App& app, const std::string& error) {
  Element shown = ui::label(error, theme::p().danger, 12);
  kit::set_latin_font(shown, error, toolkit::Weight::Normal);
  return toolkit::container(ui::aligned(app.is_urdu(), std::move(shown)),
                            {.padding = Padding(8, 12), .width = Fill});
}

}  // namespace

// The text for a key held only for this run needs both the flag and a key. With the flag set but
// no key present, the general description is used.
std::string_view about_text(const App& app, bool urdu) {
  return app.ai.key_for_run && app.ai.key() ? i18n::view_strings_for(urdu).keys.ai_about_for_run
                                            : said::kAbout.in(urdu);
}

// `key_group` asks for the link only while there is no key, beside the entry row.
Element gemini_about(const App& app, bool urdu, bool link) {
  // At most 360 wide; inside the popover's card (420 less its padding, the group's and this
  // container's) the room is 336.
  constexpr float kWidth = 336;
  std::vector<Element> parts;
  parts.push_back(ui::aligned(
      urdu, ui::paragraph(about_text(app, urdu), theme::p().text_secondary, 12, kWidth)));
  if (link) {
    // The label is picked by the `urdu` argument, like the paragraph above, so both follow the
    // caller's language even if it differs from the app's.
    kit::Btn get = kit::btn(urdu, kit::BtnKind::Link, (urdu ? i18n::UR : i18n::EN).get_a_key)
                       .with_press(Message::ai_open_key_page());
    get.size = kit::BtnSize::Small;
    get.icon = external_link();
    parts.push_back(ui::aligned(urdu, get.view()));
  }
  return toolkit::container(toolkit::column(std::move(parts), {.spacing = 6, .width = Fill}),
                            {.padding = Padding(8, 12), .width = Fill});
}

Element key_group(const App& app) {
  const bool urdu = app.is_urdu();
  std::vector<Element> rows;
  // A key error is shown only in the entry branch; once a key is present, an error still held in
  // the state does not appear.
  if (app.ai.key()) {
    rows.push_back(model_row(app));
    rows.push_back(remove_row(app));
    rows.push_back(gemini_about(app, urdu, false));
  } else {
    rows.push_back(key_row(app));
    if (app.ai.key_error) rows.push_back(key_error(app, *app.ai.key_error));
    rows.push_back(gemini_about(app, urdu, true));
  }
  return kit::group(urdu, said::kGoogleAi.in(urdu), std::move(rows));
}

}  // namespace vorlan::ai::view
