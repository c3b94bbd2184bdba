// The notice at the bottom of the window: a status icon, the text, at most one action and, for a
// notice that stays, a close button; centred in what the rail and an end-side popover leave.
#include <algorithm>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/icons.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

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

// How far the pill keeps from the end edge so that an open end-side popover does not cover it.
float end_inset(const App& app) {
  if (app.settings_open || app.ai_settings_open || app.about_open) return 444;
  if (app.versions) return 424;
  if (app.keywords_open || app.title_options_open) return 444;
  if (app.export_open || app.checks_open || app.note_scene || app.comments || app.alternates_line ||
      app.profile)
    return 404;
  return 0;
}

}  // namespace

Element App::toast_view() const {
  if (!toast_shown) return toolkit::space();
  const Toast& toast = *toast_shown;
  const bool rtl = is_urdu();
  const auto& strings = i18n::strings_for(ui_language);

  std::vector<Element> row;
  row.push_back(status_icon(toast));
  // A notice reads in the interface's direction even when it starts with a Latin name.
  row.push_back(toolkit::container(
      ui::paragraph(ui::in_direction(rtl, toast.message), theme::p().text, 13, 520),
      {.max_width = 520}));
  if (toast.action) {
    if (auto action = std::visit(ActionButton{*this, strings}, toast.action->value)) {
      kit::Btn b = kit::btn(rtl, kit::BtnKind::Link, action->first);
      b.size = kit::BtnSize::Small;
      row.push_back(std::move(b).with_press(std::any(std::move(action->second))).view());
    }
  }
  if (!toast.expires)
    row.push_back(kit::icon_btn(kit::icons::cross(), kit::IconBtnSize::Small,
                                std::any(Message::dismiss_toast())));
  row.push_back(toolkit::space(Fixed(0), Fixed(32)));
  if (rtl) std::ranges::reverse(row);

  Element pill = toolkit::opaque(toolkit::container(
      toolkit::row(std::move(row), {.spacing = 10, .align_y = toolkit::Align::Center}),
      {.padding = {4, 16, 4, 16}, .style = theme::pill}));
  Element placed = toolkit::container(std::move(pill), {.padding = {0, 0, 84, 0},
                                                        .width = Fill,
                                                        .height = Fill,
                                                        .align_x = toolkit::Align::Center,
                                                        .align_y = toolkit::Align::End});
  const float start = view::rail_inset(*this);
  const float end = end_inset(*this);
  return toolkit::container(
      std::move(placed),
      {.padding = {0, rtl ? start : end, 0, rtl ? end : start}, .width = Fill, .height = Fill});
}

}  // namespace vorlan
