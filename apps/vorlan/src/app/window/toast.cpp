// The notice at the bottom of the window (at the head of the pages while the read-through's
// player stands at their foot): a status icon, the text, its actions and, for a
// notice that stays, a close button; centred in what the rail and an end-side popover leave.
#include <algorithm>

#include "annotations/memo_panel.hpp"
#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/icons.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/text_cut.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "readthrough/run.hpp"

namespace vorlan {
namespace {

using toolkit::Fill;
using toolkit::Fixed;

struct ActionButton {
  const App& app;
  const i18n::Strings& s;
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::Reveal& a) const {
    return std::pair{std::string(s.show), Message::reveal_file(a.path)};
  }
  std::optional<std::pair<std::string, Message>> operator()(
      const ToastAction::RestoreRecovery& a) const {
    return std::pair{std::string(s.restore), Message::restore_recovery(a.path)};
  }
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::Update& a) const {
    if (app.update_status.kind == UpdateStatus::Kind::Downloading) return std::nullopt;
    return view::update_action(s, a.release, app.update_status.target.has_value());
  }
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::Restart&) const {
    return std::pair{std::string(s.restart_to_update), Message::restart_to_update()};
  }
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::Download& a) const {
    return std::pair{std::string(s.download), Message::open_download(a.url)};
  }
  std::optional<std::pair<std::string, Message>> operator()(
      const ToastAction::RestoreEpisode&) const {
    return std::pair{std::string(s.restore), Message::restore_episode()};
  }
  std::optional<std::pair<std::string, Message>> operator()(
      const ToastAction::RenameVersion& a) const {
    return std::pair{std::string(s.rename), Message::start_rename_version(a.id)};
  }
  std::optional<std::pair<std::string, Message>> operator()(
      const ToastAction::UndoDeleteVersion&) const {
    return std::pair{std::string(s.undo), Message::undo_delete_version()};
  }
  std::optional<std::pair<std::string, Message>> operator()(
      const ToastAction::SaveAsVorlan&) const {
    return std::pair{std::string(s.save_as_vorlan), Message::save_as_vorlan()};
  }
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::OpenAsOwn& a) const {
    return std::pair{std::string(i18n::view_strings_for(app.is_urdu()).files.open_as_own),
                     Message::open_as_own(a.path)};
  }
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::OpenTheirs&) const {
    return std::pair{std::string(i18n::view_strings_for(app.is_urdu()).files.open_theirs),
                     Message::open_theirs()};
  }
  std::optional<std::pair<std::string, Message>> operator()(const ToastAction::KeepMine&) const {
    return std::pair{std::string(i18n::view_strings_for(app.is_urdu()).files.keep_mine),
                     Message::save_as()};
  }
  std::optional<std::pair<std::string, Message>> operator()(
      const ToastAction::ReplaceTheirs&) const {
    return std::pair{std::string(i18n::view_strings_for(app.is_urdu()).files.replace_theirs),
                     Message::replace_theirs()};
  }
};

Element status_icon(const Toast& toast) {
  const auto& p = theme::p();
  const bool updating =
      toast.action && (std::holds_alternative<ToastAction::Update>(toast.action->value) ||
                       std::holds_alternative<ToastAction::Restart>(toast.action->value));
  if (updating) return ui::icon(view::icons::download(), p.accent_text, 16);
  if (toast.info) return ui::icon(view::icons::info(), p.text_secondary, 16);
  if (toast.ok) return ui::icon(view::icons::check(), p.success, 16);
  return ui::icon(view::icons::warning(), p.danger, 16);
}

// The window's width where no window size is known yet: the first window's.
constexpr float kDefaultWidth = 1360;
// Below this width a strip beside the cards is too narrow for a notice and its button.
constexpr float kNarrowest = 300;

// A span of the window's width, in pixels from its reading-start edge.
struct Span {
  float from = 0;
  float to = 0;
  float width() const { return to - from; }
};

// The card an open panel stands in, with its 12 px margins: an end-side popover of its width, or
// the profile beside the rail; none while no panel is open.
std::optional<Span> open_card(const App& app, float window) {
  const auto end_side = [window](float width) { return Span{window - width - 24, window}; };
  if (app.settings_open || app.ai_settings_open || app.about_open) return end_side(420);
  if (app.versions) return end_side(400);
  if (app.keywords_open || app.title_options_open || app.checks_open) return end_side(420);
  if (app.profile && app.rail_shown && !app.focus_mode) {
    const float at = view::memo_place(app, true).offset;
    return Span{at - 12, at + 380 + 12};
  }
  if (app.export_open || app.note_scene || app.comments || app.alternates_line || app.profile)
    return end_side(380);
  return std::nullopt;
}

// The widest part of the window that neither the rail nor an open card covers. Where that is
// too narrow for a notice, the rail gives way (the notice then stands over its foot), never the
// card.
Span notice_strip(const App& app, float window) {
  const auto card = open_card(app, window);
  const auto widest = [&](float from) {
    Span best{from, window};
    if (!card) return best;
    const Span before{from, std::max(from, card->from)};
    const Span after{std::max(from, card->to), window};
    return before.width() >= after.width() ? before : after;
  };
  const Span beside_rail = widest(view::rail_inset(app));
  if (beside_rail.width() >= kNarrowest || view::rail_inset(app) == 0) return beside_rail;
  const Span over_rail = widest(0);
  return over_rail.width() > beside_rail.width() ? over_rail : beside_rail;
}

}  // namespace

Element App::toast_view() const {
  if (!toast_shown) return toolkit::space();
  const Toast& toast = *toast_shown;
  const bool rtl = is_urdu();
  const auto& strings = i18n::strings_for(ui_language);

  const float window = window_size ? window_size->width : kDefaultWidth;
  const Span strip = notice_strip(*this, window);

  std::vector<Element> row;
  row.push_back(status_icon(toast));
  // The message takes what the window leaves beside the panels, once the icon and the buttons
  // have their whole width: at most 520, broken there.
  float room = strip.width() - 2 * 12 - 2 * 16 - 16 - 10 - 10;  // the icon, the strut
  if (!toast.expires) room -= 15 + 2 * 5 + 10;
  std::vector<Element> buttons;
  std::vector<ToastAction> actions;
  if (toast.action) actions.push_back(*toast.action);
  actions.insert(actions.end(), toast.more.begin(), toast.more.end());
  for (const auto& each : actions) {
    if (auto action = std::visit(ActionButton{*this, strings}, each.value)) {
      kit::Btn b = kit::btn(rtl, kit::BtnKind::Link, action->first);
      b.size = kit::BtnSize::Small;
      // Measured only where the window is short of room for the widest it could be.
      const float at_most = 2 * 10 + float(text_cut::char_count(b.label)) * 14;
      room -= (room - at_most - 10 >= 520 ? at_most : kit::width_of(b)) + 10;
      buttons.push_back(std::move(b).with_press(std::any(std::move(action->second))).view());
    }
  }
  const float width = std::clamp(room, 80.0f, 520.0f);
  // A notice reads in the interface's direction even when it starts with a Latin name.
  row.push_back(toolkit::container(
      ui::paragraph(ui::in_direction(rtl, toast.message), theme::p().text, 13, width),
      {.max_width = width}));
  for (auto& b : buttons) row.push_back(std::move(b));
  if (!toast.expires)
    row.push_back(kit::icon_btn(kit::icons::cross(), kit::IconBtnSize::Small,
                                std::any(Message::dismiss_toast())));
  row.push_back(toolkit::space(Fixed(0), Fixed(32)));
  if (rtl) std::ranges::reverse(row);

  Element pill = toolkit::opaque(
      toolkit::container(
          toolkit::row(std::move(row), {.spacing = 10, .align_y = toolkit::Align::Center}),
          // Round at the ends like a pill, which a one-line notice (40 high) is; a notice of
          // several lines stays a rounded box instead of growing into an oval that its text stands
          // out of.
          {.padding = {4, 16, 4, 16},
           .style =
               [](const toolkit::Theme& t) {
                 toolkit::ContainerStyle style = theme::pill(t);
                 style.border.radius = 20;
                 return style;
               }}),
      {.keeps_clear = true});
  // The read-through's player stands at the foot of the pages, where the notice would cover it:
  // while it is open the notice stands at their head, under the top bar.
  const bool player = read_through.session && !readthrough::is_voice_test(*this);
  Element placed = toolkit::container(
      std::move(pill),
      {.padding = player ? toolkit::Padding{44 + 16, 0, 0, 0} : toolkit::Padding{0, 0, 84, 0},
       .width = Fill,
       .height = Fill,
       .align_x = toolkit::Align::Center,
       .align_y = player ? toolkit::Align::Start : toolkit::Align::End});
  const float start = strip.from, end = std::max(window - strip.to, 0.0f);
  return toolkit::container(
      std::move(placed),
      {.padding = {0, rtl ? start : end, 0, rtl ? end : start}, .width = Fill, .height = Fill});
}

}  // namespace vorlan
