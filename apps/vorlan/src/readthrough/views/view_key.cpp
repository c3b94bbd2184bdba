// The speech-key card and the voice button.
#include "app/app.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme_styles.hpp"
#include "readthrough/views/icons.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough/views/view_detail.hpp"

namespace vorlan::readthrough::view {

using toolkit::Padding;

// The narrator is the fallback: whatever is not a Character becomes a Narrator choice with an
// empty name.
VoiceChoice choice_of(const Choosing& choosing) {
  if (const auto* c = std::get_if<lines::Character>(&choosing))
    return VoiceChoice{VoiceChoice::For::Character, c->name};
  return VoiceChoice{VoiceChoice::For::Narrator, {}};
}

// At most 360 wide, but the popover's card leaves 336 (as the assistant's group does).
constexpr float kAboutWidth = 336;

// Takes `rtl` instead of the App, so it can be built without the application state. `for_run`
// exchanges the general text for the one about a run, and `link` adds the button under either.
Element about(bool rtl, bool link, bool for_run) {
  const auto& p = theme::p();
  const auto& words = i18n::view_strings_for(rtl);
  std::vector<Element> parts;
  parts.push_back(ui::aligned(
      rtl, ui::paragraph(for_run ? words.keys.speech_about_for_run : words.readthrough.about,
                         p.text_tertiary, 12, kAboutWidth)));
  if (link) {
    // Without an App to ask, the language is derived from the direction: right to left means Urdu
    // and left to right English.
    const auto& strings = i18n::strings_for(rtl ? i18n::UiLang::Urdu : i18n::UiLang::English);
    parts.push_back(
        ui::aligned(rtl, detail::small_btn(rtl, kit::BtnKind::Link, strings.get_a_key,
                                           Message::read_open_key_page(), &icons::external())));
  }
  return toolkit::container(
      toolkit::column(std::move(parts), {.spacing = 6, .width = toolkit::Fill}),
      {.padding = Padding(8, 12), .width = toolkit::Fill});
}

// The label is the first that applies: the given name, then the state of the voice list (loading,
// or the text of its error), then the words for an automatic choice. A known name therefore shows
// even while the list is loading or has failed.
Element voice_button(const App& app, const std::optional<std::string>& name,
                     const Choosing& choosing) {
  const auto& p = theme::p();
  const auto& strings = i18n::strings_for(app.ui_language);
  const auto& voices = app.read_through.voices;
  std::string label;
  if (name)
    label = *name;
  else if (std::holds_alternative<Loading>(voices))
    label = strings.getting_voices;
  else if (const auto* failed = std::get_if<LoadFailed>(&voices))
    label = error_text(strings, failed->error);
  else
    label = strings.chosen_for_them;
  const bool rtl = app.is_urdu();
  Element content = detail::mirrored_row(rtl,
                                         {ui::any_script(label, p.text, false, 12),
                                          ui::icon(icons::chevron_down(), p.text_tertiary, 12)},
                                         6);
  // The button can be pressed in each of these states; the message carries the speaker, so one
  // handler can serve the narrator and the characters.
  return toolkit::button(std::move(content),
                         {.on_press = std::any(Message::read_choose_voice(choice_of(choosing))),
                          .padding = Padding(4, 10),
                          .style = theme::chip});
}

}  // namespace vorlan::readthrough::view
