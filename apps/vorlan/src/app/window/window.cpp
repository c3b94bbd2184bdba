// The window: one stack of the frame (canvas, top bar, rail), the open overlays in a fixed
// order, each above the layer that closes it, the toast, and the three sheets with their own
// backdrops. Under Urdu the frame mirrors: the rail and its rule go to the right.
#include "app/window/window.hpp"

#include <toolkit/memo.hpp>

#include <algorithm>

#include "app/window/top_bar.hpp"
#include "board/board_screen.hpp"
#include "compare/compare_screen.hpp"
#include "home/home_screen.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"
#include "page/canvas.hpp"
#include "report/report.hpp"

namespace vorlan::view {

using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;

// Focus mode hides the rail without touching `rail_shown`, so leaving it brings the rail back as
// it was. The top bar asks this too, and takes over the rail's toggle and Home button when it is
// hidden.
bool rail_visible(const App& app) {
  return app.rail_shown && !app.focus_mode;
}

// The extra pixel is for the rule beside the rail: a 240 px rail takes 241 px from the canvas.
float rail_inset(const App& app) {
  return rail_visible(app) ? app.rail_width + 1.0f : 0.0f;
}

// 8 px below the 44 px bar; in focus mode there is no bar, so popovers start near the window's
// edge.
float popover_top(const App& app) {
  return app.focus_mode ? 16.0f : 52.0f;
}

// Until the window's size is known, the height is taken as the viewport's plus the 44 px of the
// bar.
float available_height(const App& app) {
  return app.window_size ? app.window_size->height : app.viewport_height + 44.0f;
}

// Leaves 12 px free at the bottom: a 700 px window gives 700 - 52 - 12 = 636 px. A window too
// small for that gives zero, not a negative height.
float popover_max_height(const App& app) {
  return std::max(available_height(app) - popover_top(app) - 12.0f, 0.0f);
}

// The height has to be set before `card()`, which uses the panel up. Taking the top from the same
// function as the height keeps the popover's foot inside the window.
Element popover(const App& app, kit::Panel panel) {
  panel.max_height = popover_max_height(app);
  return kit::popover(app.is_urdu(), false, std::move(panel).card(), 0, popover_top(app));
}

namespace {

// Each layer pushed lies above those before it. In focus mode both the board and the scene strip
// are left out, and the strip also gives way to the rail, the board and the screens.
Element canvas_stack(const App& app) {
  // The page canvas fills the stack; the board, the scene strip and the screens lie over it.
  std::vector<Element> layers = toolkit::elements(app.canvas());
  if (app.main_view != 2 && !app.focus_mode) layers.push_back(board::layer(app));
  const bool covered = app.compare || app.report_open || app.home;
  if (!rail_visible(app) && !app.focus_mode && app.main_view == 2 && !covered)
    layers.push_back(app.contents());
  // At most one screen is built, however many are set: compare goes before the report, and the
  // report before home.
  if (app.home && !app.compare && !app.report_open) layers.push_back(home::screen(app));
  if (app.compare)
    layers.push_back(compare::screen(app));
  else if (app.report_open)
    layers.push_back(report::screen(app));
  return toolkit::stack(std::move(layers), {.width = Fill, .height = Fill});
}

// The bar, built again when what it shows changes (the width it is given aside, which lays it
// out again). Its content is built from the application it was made for.
Element top_bar_slot(const App& app) {
  // Focus mode gives the bar no height, so the canvas reaches the top of the window.
  if (app.focus_mode) return toolkit::space(Shrink, Shrink);
  // The closure kept below holds `app` by reference. With the address in the key, an element made
  // for another application object is not reused, as its closure would read that other object.
  const std::uint64_t key = toolkit::MemoKey{top_bar_key(app)}
                                .add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&app)))
                                .value;
  auto& kept = app.kept_controls.top_bar;
  // A matching key hands out the kept element again. A change of width alone goes through the
  // responsive closure, which calls `top_bar` with the new size.
  if (!kept.element || kept.key != key)
    kept = {
        key,
        std::make_shared<const Element>(toolkit::container(
            toolkit::responsive([&app](toolkit::Size size) { return top_bar(app, size.width); }),
            {.width = Fill, .height = Fixed(44)}))};
  return toolkit::shared(kept.element);
}

// The padding leaves the rail's side empty and the rail is laid over it as a separate layer: 241
// px on the left for a 240 px rail, or on the right under Urdu.
Element main_column(const App& app) {
  const float inset = rail_inset(app);
  const bool rtl = app.is_urdu();
  return toolkit::container(toolkit::column(toolkit::elements(top_bar_slot(app), canvas_stack(app)),
                                            {.width = Fill, .height = Fill}),
                            {.padding = {0, rtl ? inset : 0, 0, rtl ? 0 : inset},
                             .width = Fill,
                             .height = Fill,
                             .style = [](const toolkit::Theme&) {
                               return toolkit::ContainerStyle{.background = theme::p().background};
                             }});
}

// As tall as the top bar and, like it, a handle for dragging and maximising the window. The
// filling space pushes the toggle to the side next to the canvas, in either direction.
Element rail_head(const App& app) {
  const bool rtl = app.is_urdu();
  Element toggle = kit::tip_at(
      rtl,
      kit::icon_btn(icons::sidebar(), kit::IconBtnSize::Large, std::any(Message::toggle_rail())),
      i18n::view_strings_for(rtl).common.show_or_hide_scenes, "\\",
      toolkit::TooltipPosition::Bottom);
  std::vector<Element> children{toolkit::space(Fill, Shrink), std::move(toggle)};
  if (rtl) std::ranges::reverse(children);
  return toolkit::mouse_area(toolkit::row(std::move(children), {.padding = {0, 8, 0, 8},
                                                                .width = Fill,
                                                                .height = Fixed(44),
                                                                .align_y = toolkit::Align::Center}),
                             {.on_press = std::any(Message::window_drag()),
                              .on_double_click = std::any(Message::window_toggle_maximize())});
}

Element rail_navigation(const App& app) {
  const bool rtl = app.is_urdu();
  const auto& s = rtl ? i18n::UR : i18n::EN;
  // Rows name only the end of their shortcut; the command sign is put in front here, so "K" goes
  // to `shortcuts::keys` as "⌘K".
  const auto row = [&](const toolkit::SvgSource& icon, std::string_view label, const char* key,
                       bool active, Message message) {
    return kit::nav_row(rtl, icon, label, shortcuts::keys("⌘" + std::string(key)), active,
                        std::any(std::move(message)));
  };
  return toolkit::column(
      {row(icons::new_page(), s.new_script_command, "N", app.new_script_open,
           Message::show_new_script()),
       row(icons::magnifier(), s.search, "K", app.command_bar.has_value(),
           Message::open_command_bar()),
       row(icons::house(), s.home, "⇧H", app.home.has_value(), Message::toggle_home())},
      {.spacing = 2, .padding = {0, 8, 14, 8}, .width = Fill});
}

// The head and the navigation, built again when the language, the look or what they mark as
// open changes.
Element rail_top(const App& app) {
  // Everything `rail_head` and `rail_navigation` read must be in this key, or a row keeps a stale
  // mark. No address is mixed in as for the top bar, because no callback built here refers back to
  // `app`. The rail's width is left out too: the column fills whatever it is given, so dragging
  // the edge reuses the kept element.
  toolkit::MemoKey k;
  k.add(std::uint64_t(app.ui_language))
      .add(std::uint64_t(theme::MODE))
      .add(theme::CONTRAST)
      .add(app.new_script_open)
      .add(app.command_bar.has_value())
      .add(app.home.has_value());
  auto& kept = app.kept_controls.rail_top;
  if (!kept.element || kept.key != k.value)
    kept = {k.value,
            std::make_shared<const Element>(toolkit::column(
                toolkit::elements(rail_head(app), rail_navigation(app)), {.width = Fill}))};
  return toolkit::shared(kept.element);
}

// The outer container fills the whole frame but only places the rail at its side, over the padding
// `main_column` left there.
Element rail_column(const App& app) {
  // The rail's own lists fill what the head and the navigation leave.
  Element column = toolkit::column(toolkit::elements(rail_top(app), app.rail()),
                                   {.width = Fill, .height = Fill});
  Element rail = toolkit::container(
      std::move(column),
      {.width = Fixed(app.rail_width), .height = Fill, .style = [](const toolkit::Theme&) {
         const auto& p = theme::p();
         return toolkit::ContainerStyle{.text_color = p.text, .background = p.sunken};
       }});
  // Rail first, then its rule; the reversal under Urdu keeps the rule on the side facing the
  // canvas.
  std::vector<Element> children = toolkit::elements(std::move(rail), ui::rule_v());
  if (app.is_urdu()) std::ranges::reverse(children);
  return toolkit::container(
      toolkit::row(std::move(children), {.height = Fill}),
      {.width = Fill,
       .height = Fill,
       .align_x = app.is_urdu() ? toolkit::Align::End : toolkit::Align::Start});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

using toolkit::Fill;
using toolkit::Fixed;

// The strip that resizes the rail, laid over the border between rail and canvas. Its line shows
// while the pointer is on it, and throughout a drag even if the pointer gets ahead of the strip.
Element App::rail_edge() const {
  const bool hot = rail_edge_hover || rail_drag.has_value();
  // Only the drawn line shrinks to nothing when idle; the handle around it stays 7 px wide and can
  // still be grabbed.
  Element line = toolkit::container(
      toolkit::space(),
      {.width = Fixed(hot ? 2.0f : 0.0f), .height = Fill, .style = [hot](const toolkit::Theme&) {
         toolkit::ContainerStyle s;
         if (hot) s.background = theme::p().border_strong;
         return s;
       }});
  Element handle = toolkit::mouse_area(
      toolkit::container(std::move(line),
                         {.width = Fixed(7), .height = Fill, .align_x = toolkit::Align::Center}),
      {.on_press = std::any(Message::rail_drag_start()),
       .on_double_click = std::any(Message::rail_width_reset()),
       .on_enter = std::any(Message::rail_edge_hover(true)),
       .on_exit = std::any(Message::rail_edge_hover(false)),
       .interaction = toolkit::Interaction::ResizeHorizontal});
  // Starting 3 px early centres the 7 px handle on the 1 px rule: for a 240 px rail it spans 237
  // to 244, and the rule 240 to 241.
  const float start = rail_width - 3.0f;
  const bool rtl = is_urdu();
  // The 44 px at the top keep the handle off the bar and the rail's head, where a press drags the
  // window.
  return toolkit::container(std::move(handle),
                            {.padding = {44, rtl ? start : 0, 0, rtl ? 0 : start},
                             .width = Fill,
                             .height = Fill,
                             .align_x = rtl ? toolkit::Align::End : toolkit::Align::Start});
}

// Sets the look and the direction before anything is built, since the builders and the memo keys
// below read them as globals. Then it stacks the frame and, over it, the overlays that are open.
Element App::view() const {
  theme::MODE = theme::mode_for(appearance, system_light);
  ui::UI_RTL = is_urdu();

  std::vector<Element> frame = toolkit::elements(view::main_column(*this));
  if (view::rail_visible(*this)) {
    frame.push_back(view::rail_column(*this));
    // Last in the frame, so the handle lies above both the rail and the canvas it overlaps.
    frame.push_back(rail_edge());
  }
  std::vector<Element> layers =
      toolkit::elements(toolkit::stack(std::move(frame), {.width = Fill, .height = Fill}));

  // The overlays in their fixed order; a row whose content is not built yet is left out.
  struct Overlay {
    bool open;
    // Whether a layer that closes the overlay on an outside press goes beneath it. The toast and
    // the sheets have none of these.
    bool click_away;
    Element (App::*build)() const;
  };
  // The order of rows is the order of stacking, bottom first: the toast stays above the popovers,
  // and the sheets cover the toast.
  const Overlay overlays[] = {
      {settings_open, true, &App::settings_view},
      {ai_settings_open, true, &App::ai_settings_view},
      {about_open, true, &App::about_view},
      {versions.has_value(), true, &App::versions_view},
      {title_options_open, true, &App::title_options_view},
      {keywords_open, true, &App::keywords_view},
      {note_scene.has_value(), true, &App::note_view},
      {comments.has_value(), true, &App::comments_view},
      {alternates_line.has_value(), true, &App::alternates_view},
      {episodes_open, true, &App::episodes_view},
      {profile.has_value(), true, &App::profile_view},
      {export_open, true, &App::export_view},
      {checks_open, true, &App::checks_view},
      {rename.has_value(), true, &App::rename_view},
      {new_script_open, true, &App::new_script_view},
      {toast_shown.has_value(), false, &App::toast_view},
      {shortcuts_open, false, &App::shortcuts_sheet},
      {tutorial.has_value(), false, &App::tutorial_view},
      {command_bar.has_value(), false, &App::command_bar_view},
  };
  // The closing layer goes in just before its overlay, so it covers everything beneath but not the
  // overlay itself. With the settings and a toast open, the stack is frame, closing layer,
  // settings, toast. Testing `open` first means a builder whose row tests an optional runs only
  // while that optional holds a value.
  for (const auto& o : overlays) {
    if (!o.open || !o.build) continue;
    if (o.click_away) layers.push_back(view::click_away());
    layers.push_back((this->*o.build)());
  }
  return toolkit::stack(std::move(layers), {.width = Fill, .height = Fill});
}

}  // namespace vorlan
