// The assistant and voice keys popover: the Google AI group, then the Read-through group, each
// either a key entry row or the service's settings once a key is stored.
#include <vorlan_core/lang.hpp>

#include <algorithm>
#include <cmath>

#include "ai/key_group.hpp"
#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/field/key_row.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/view_head_fit.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/ui.hpp"
#include "readthrough/run.hpp"
#include "readthrough/views/icons.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough/views/view_detail.hpp"

namespace vorlan::view {
namespace {

using toolkit::Element;
using toolkit::Fill;
using toolkit::Padding;
namespace rt_view = readthrough::view;
namespace detail = readthrough::view::detail;

// Gives the status for each state of the credits: checking, what is left, or the error. A state
// that is none of these gives an empty string, and the row then shows only its name.
std::string credits_text(const App& app) {
  const auto& credits = app.read_through.credits;
  const auto& strings = i18n::strings_for(app.ui_language);
  if (std::holds_alternative<readthrough::Loading>(credits)) return std::string(strings.checking);
  // The comparison keeps the remainder at zero or above: a limit of 100 with 30 used leaves 70,
  // and with 120 used leaves 0.
  if (const auto* c = readthrough::loaded(credits))
    return strings.read_left(app.ui_language, c->limit > c->used ? c->limit - c->used : 0,
                             c->limit);
  if (const auto* f = std::get_if<readthrough::LoadFailed>(&credits))
    return readthrough::error_text(strings, f->error);
  return {};
}

// The optional is read without a test, so it must hold a value; the caller checks that first.
Element key_error(const App& app, const std::optional<std::string>& error) {
  return toolkit::container(ui::aligned(app.is_urdu(), ui::label(*error, theme::p().danger, 12)),
                            {.padding = Padding(8, 12), .width = Fill});
}

// Without a key the group is the entry row, an error if there is one, and the description, and it
// returns early. The rows after that point can therefore count on a key being present.
Element read_through_group(const App& app) {
  const bool rtl = app.is_urdu();
  const auto& rt = app.read_through;
  const auto& p = theme::p();
  const auto& t = i18n::strings_for(app.ui_language);
  std::vector<Element> rows;
  if (!rt.key_state.text) {
    rows.push_back(key_row(rtl, t.elevenlabs_key, rt.key_draft, &Message::read_key_input,
                           Message::read_save_key(), vorlan::readthrough::kKeyField));
    if (rt.key_error) rows.push_back(key_error(app, rt.key_error));
    rows.push_back(rt_view::about(rtl, true));
    return kit::group(rtl, t.read_through, std::move(rows));
  }

  rows.push_back(
      kit::setting(rtl, "ElevenLabs", ui::label(credits_text(app), p.text_tertiary, 12)));
  // Stays empty when no narrator voice is set, and the button is then given no name to show.
  std::optional<std::string> narrator_name;
  if (const auto id = rt.narrator_voice()) narrator_name = rt.voice_name(*id);
  // One value serves twice: it tells the button what is being chosen, and it is compared with
  // `rt.choosing` to decide whether the list is open. That keeps a list opened for something else
  // from appearing here.
  const readthrough::Choosing narrator{readthrough::lines::Narrator{}};
  rows.push_back(
      kit::setting(rtl, t.narrator, rt_view::voice_button(app, narrator_name, narrator)));
  // Pushed right after the button's row, so the open list stands directly under it.
  if (rt.choosing && *rt.choosing == narrator)
    rows.push_back(rt_view::voice_list(app, narrator, rt.narrator));
  rows.push_back(kit::setting(rtl, i18n::view_strings_for(rtl).ai.faster_english,
                              kit::switch_(rt.fast, &Message::read_set_fast)));
  // The sample button gets its message only when the voices are loaded; until then it has no
  // message to send.
  const bool voices = readthrough::loaded(rt.voices) != nullptr;
  // The row has no spacing of its own: the filling space between the two buttons drives them to
  // opposite edges.
  Element actions = detail::mirrored_row(
      rtl,
      {detail::small_btn(rtl, kit::BtnKind::Secondary, i18n::view_strings_for(rtl).ai.hear_a_sample,
                         voices ? std::optional(Message::read_test()) : std::nullopt,
                         &readthrough::icons::speaker()),
       toolkit::space(Fill),
       detail::small_btn(rtl, kit::BtnKind::Ghost, t.remove_key, Message::read_remove_key())},
      0, Fill);
  rows.push_back(toolkit::container(std::move(actions), {.padding = Padding(8, 0), .width = Fill}));
  rows.push_back(rt_view::about(rtl, false, rt.key_state.for_run));
  return kit::group(rtl, t.read_through, std::move(rows));
}

// The card's width: 420, or more when a key row's label, its field with the whole placeholder
// and its Save button need more (the Urdu label of the Google AI key is long).
float card_width(const App& app) {
  // Both key rows are measured with the same placeholder and Save button, so only the label
  // differs between them. The width is the larger result, and never less than 420.
  const bool rtl = app.is_urdu();
  const auto& t = i18n::strings_for(app.ui_language);
  std::string placeholder(t.paste_your_key);
  // Repeats what the Google AI key row does to its placeholder; without it the measured text would
  // be narrower than the one shown.
  if (vorlan_core::lang::detect_direction(placeholder) == vorlan_core::lang::Direction::RightToLeft)
    placeholder = std::string(ui::kThinSpace) + std::string(ui::kThinSpace) +
                  std::string(ui::kThinSpace) + placeholder;
  kit::Btn save = kit::btn(rtl, kit::BtnKind::Secondary, t.save);
  save.size = kit::BtnSize::Small;
  // The field's 12 px sides and a little for the caret; the row's two gaps of 8.
  const float field = ui::line_width(placeholder, false, 13) + 2 * 12 + 4;
  // What a row needs besides its label and the frame. With a placeholder of 140 and a button of 50
  // this is 140 + 28 + 16 + 50 = 234. The frame adds 72, so a label of 150 gives a card of 456,
  // while a label of 100 comes to 406 and the card stays at 420.
  const float rest = field + 2 * 8 + kit::natural_width(save);
  // The card's padding of 18 and the group's of 12 on each side, and the card's scroll bar.
  constexpr float kFrame = 2 * 18 + 2 * 12 + 12;
  float width = 420;
  // Rounding up keeps a fraction of a unit from cutting the text short.
  for (const std::string_view label : {t.google_ai_key, t.elevenlabs_key})
    width = std::max(width, std::ceil(ui::line_width(label, false, 13) + rest + kFrame));
  return width;
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

// The width is measured again at each build, so it follows a change of language. The two groups
// share one column, the Google AI group first.
Element App::ai_settings_view() const {
  const bool rtl = is_urdu();
  kit::Panel panel = kit::Panel::make(rtl).with_title(i18n::view_strings_for(rtl).ai.title);
  panel.width = view::card_width(*this);
  panel = std::move(panel).push(
      toolkit::column({ai::view::key_group(*this), view::read_through_group(*this)},
                      {.spacing = 18, .width = toolkit::Fill}));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
