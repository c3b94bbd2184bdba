// The About popover: the application's name and version, the update check and the self-update
// action, the daily check switch, the way into the tutorial, the maker's card and the notes.
#include <string>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "updates/version.hpp"

namespace vorlan {
namespace {

using toolkit::Align;
using toolkit::Color;
using toolkit::Fill;
using toolkit::Fixed;
using view::reading_row;

constexpr std::string_view kMaker = "Vorlan Studio";
constexpr std::string_view kMakerUrl = "https://vorlan.app";
constexpr std::string_view kNotice = "© 2026 Vorlan Studio";

// What the version row shows beside the version number. Text and action are independent and either
// may be absent: a running check has text but no button, the idle state a button but no text.
struct StatusLine {
  std::optional<std::pair<std::string, Color>> text;
  std::optional<std::pair<std::string, Message>> action;
  bool accent = false;  // the action is the offer of a release
};

// Turns the update state into words, a colour and at most one button, and version_row() lays them
// out.
StatusLine status_line(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& strings = i18n::strings_for(app.ui_language);
  const auto check_now =
      std::pair{std::string(strings.check_now), Message::check_for_updates(false)};
  using Kind = UpdateStatus::Kind;
  switch (app.update_status.kind) {
    case Kind::Idle:
      return {std::nullopt, check_now};
    case Kind::Checking:
      // No action while a check runs, and none while a download runs further down, so this row
      // offers no way to start a second one.
      return {std::pair{std::string(strings.checking), p.text_tertiary}, std::nullopt};
    case Kind::UpToDate:
      return {std::pair{std::string(strings.up_to_date_short), p.text_tertiary}, check_now};
    case Kind::Offered:
      // A staged download is tested before the offered release, so once one is waiting the row
      // offers the restart and not the download again. accent stays false here, which gives the
      // restart a secondary button.
      if (app.staged)
        return {
            std::pair{std::string(i18n::view_strings_for(urdu).about.update_ready), p.accent_text},
            std::pair{std::string(strings.restart_to_update), Message::restart_to_update()}};
      // update_action() supplies both the label and the message, and is told whether there is a
      // target image to replace. This is the only result with accent set, so it alone gets the
      // primary button.
      if (app.update_status.release)
        return {std::pair{strings.new_version(app.update_status.release->version), p.accent_text},
                view::update_action(strings, *app.update_status.release,
                                    app.update_status.target.has_value()),
                true};
      // An offer with neither a staged file nor a release falls back to the plain check button.
      return {std::nullopt, check_now};
    case Kind::Downloading:
      return {std::pair{std::string(strings.downloading), p.text_tertiary}, std::nullopt};
    case Kind::Failed:
      return {std::pair{std::string(strings.couldnt_check), p.danger}, check_now};
  }
  // Covers a kind without a case: the row then shows the version alone.
  return {};
}

Element version_row(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  StatusLine line = status_line(app);
  std::vector<Element> children{kit::text(kit::TextStyle::Body, version(), p.text_secondary)};
  if (line.text) {
    children.push_back(kit::text(kit::TextStyle::Small, "·", p.text_tertiary));
    // A long status wraps within 140 px, so that the button beside it is never cut.
    children.push_back(toolkit::container(
        kit::text(kit::TextStyle::Small, line.text->first, line.text->second), {.max_width = 140}));
  }
  if (line.action) {
    // The label is copied from line.action before its message is moved out two steps later. The
    // size must be set before with_press(), which consumes b. The message travels inside a
    // std::any, as it does for the other buttons here.
    kit::Btn b = kit::btn(urdu, line.accent ? kit::BtnKind::Primary : kit::BtnKind::Secondary,
                          line.action->first);
    b.size = kit::BtnSize::Small;
    children.push_back(std::move(b).with_press(std::any(std::move(line.action->second))).view());
  }
  return reading_row(urdu, std::move(children), {.spacing = 10, .align_y = Align::Center});
}

Element head(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  Element name = reading_row(urdu,
                             {kit::text(kit::TextStyle::Heading, "Vorlan", p.text),
                              kit::badge(i18n::view_strings_for(urdu).about.free_beta, true)},
                             {.spacing = 8, .align_y = Align::Center});
  Element tagline = kit::text(kit::TextStyle::Small, i18n::strings_for(app.ui_language).tagline,
                              p.text_secondary);
  // A column takes no language flag as reading_row() does, so its alignment is chosen by hand: the
  // end side for Urdu, the start side otherwise.
  Element words = toolkit::column({std::move(name), std::move(tagline)},
                                  {.spacing = 2, .align_x = urdu ? Align::End : Align::Start});
  Element icon = toolkit::image(view::app_icon_image(), {.width = Fixed(72), .height = Fixed(72)});
  return reading_row(urdu, {std::move(icon), std::move(words)},
                     {.spacing = 12, .align_y = Align::Center});
}

// The whole card is one button, so a press anywhere on it sends the OpenUrl message, and the icon
// is only a sign. The filling space keeps the name and the icon at opposite ends of the row.
Element maker_card(bool urdu) {
  const auto& p = theme::p();
  Element name = reading_row(urdu,
                             {ui::strong(kMaker, p.accent_text, 15), toolkit::space(Fill),
                              ui::icon(view::icons::external_link(), p.text_tertiary, 14)},
                             {.width = Fill, .align_y = Align::Center});
  Element column =
      toolkit::column({kit::text(kit::TextStyle::Caption,
                                 i18n::view_strings_for(urdu).about.powered_by, p.text_tertiary),
                       std::move(name),
                       kit::text(kit::TextStyle::Small,
                                 i18n::view_strings_for(urdu).about.maker_note, p.text_secondary)},
                      {.spacing = 4, .width = Fill, .align_x = urdu ? Align::End : Align::Start});
  return toolkit::button(std::move(column),
                         {.on_press = std::any(Message::open_url(std::string(kMakerUrl))),
                          .padding = 12,
                          .width = Fill,
                          .style = theme::link_card});
}

Element notes(bool urdu) {
  const auto& p = theme::p();
  // Only the flag is passed in, so it is mapped back to a language to reach the general string
  // table.
  const auto& t = i18n::strings_for(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English);
  Element fonts = ui::paragraph(t.fonts_note, p.text_tertiary, 11, 384);
  Element origin = reading_row(
      urdu,
      {kit::text(kit::TextStyle::Caption, i18n::view_strings_for(urdu).about.made_in_pakistan,
                 p.text_tertiary),
       toolkit::space(Fill), kit::text(kit::TextStyle::Caption, kNotice, p.text_tertiary)},
      {.width = Fill, .align_y = Align::Center});
  return toolkit::column({std::move(fonts), std::move(origin)}, {.spacing = 6, .width = Fill});
}

}  // namespace

// Builds the popover from the current state and changes nothing, as the const demands. Its
// controls only carry messages, which take effect in App::handle().
Element App::about_view() const {
  const bool urdu = is_urdu();
  const auto& p = theme::p();
  const auto& t = i18n::strings_for(ui_language);
  kit::Btn learn = kit::btn(urdu, kit::BtnKind::Secondary, t.learn_vorlan);
  learn.size = kit::BtnSize::Small;
  learn.icon = view::icons::info();
  // The switch is given the message factory itself and not a finished message, because the new
  // value is known only when the switch is used.
  Element updates =
      kit::group(urdu, i18n::view_strings_for(urdu).about.updates,
                 {kit::setting(urdu, t.version, version_row(*this)),
                  kit::setting(urdu, t.check_updates_daily,
                               kit::switch_(check_updates, &Message::set_check_updates))});
  // The paragraphs here and in notes() wrap at 384, which has to stay below the panel width of 420
  // set further down. learn and updates are moved from in this list and must not be used after it.
  Element content = toolkit::column(
      {head(*this), ui::paragraph(t.origin_note, p.text_secondary, 13, 384),
       ui::aligned(urdu, std::move(learn).with_press(std::any(Message::open_tutorial())).view()),
       std::move(updates), maker_card(urdu), notes(urdu)},
      {.spacing = 16, .width = Fill});
  kit::Panel panel = kit::Panel::make(urdu).with_title(i18n::view_strings_for(urdu).about.about);
  panel.width = 420;
  panel.items.push_back(std::move(content));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
