// The 44 px bar over the canvas: the screen switch on the start side, the popover switches and
// Export on the end side, the document's name and state in the middle. It is the title bar too:
// a press on a free part drags the window, a double click maximises it.
#include "app/window/top_bar.hpp"

#include <toolkit/memo.hpp>
#include <vorlan_core/revision.hpp>

#include <algorithm>

#include "app/window/window.hpp"
#include "interface/fit_text.hpp"
#include "interface/icons.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/canvas.hpp"

namespace vorlan::view {
namespace {

using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;

// True while one of the listed popovers is open. It feeds both `Bar::tips` and `top_bar_key`, so
// opening or closing one gives the bar a new key and the hints are dropped or come back with the
// rebuild.
bool any_popover(const App& app) {
  return app.settings_open || app.ai_settings_open || app.about_open || app.versions ||
         app.keywords_open || app.title_options_open || app.export_open || app.checks_open ||
         app.note_scene || app.comments || app.alternates_line || app.profile;
}

// What the builders and the width sums below share. It holds the application by reference and is
// made afresh in each `top_bar` call, so it must not outlive that call.
struct Bar {
  const App& app;
  bool urdu;
  bool tips;  // no popover is open

  // Returns the control bare while a popover is open. Hints drop below the bar, which is where
  // popovers begin as well.
  Element tip(Element control, std::string_view en, std::string_view ur,
              std::optional<std::string_view> key = std::nullopt) const {
    if (!tips) return control;
    return kit::tip_at(urdu, std::move(control), urdu ? ur : en, key,
                       toolkit::TooltipPosition::Bottom);
  }
  // Callers pass the hint in both languages and `tip` picks one, so no caller has to branch on the
  // language.
  Element icon(const toolkit::SvgSource& svg, Message m, std::string_view en, std::string_view ur,
               std::optional<std::string_view> key = std::nullopt) const {
    return tip(kit::icon_btn(svg, kit::IconBtnSize::Large, std::any(std::move(m))), en, ur, key);
  }
};

// Children are listed in left-to-right order and reversed at the end for Urdu. With the rail on
// show, its own head and navigation carry the scenes toggle and Home, so only the two view
// switches are built here. `left_cluster_width` adds up the same pieces and has to change with
// them.
Element left_cluster(const Bar& bar, bool rail_visible) {
  const App& app = bar.app;
  std::vector<Element> children;
  if (!rail_visible) {
    children.push_back(bar.icon(icons::sidebar(), Message::toggle_rail(),
                                i18n::VIEW_EN.common.show_or_hide_scenes,
                                i18n::VIEW_UR.common.show_or_hide_scenes, "\\"));
    children.push_back(
        bar.icon(icons::house(), Message::toggle_home(), i18n::EN.home, i18n::UR.home, "⇧H"));
    children.push_back(kit::divider());
  }
  // A screen covers the page canvas whatever `main_view` says, so the pages switch is not lit
  // while one is open.
  const bool screen = app.compare || app.report_open || app.home;
  std::vector<Element> segments{
      bar.tip(view_switch(icons::pages(), app.main_view == 2 && !screen, Message::show_pages()),
              i18n::EN.pages, i18n::UR.pages, "⇧B"),
      bar.tip(view_switch(icons::cards(), app.main_view != 2, Message::toggle_board()),
              i18n::EN.index_cards, i18n::UR.index_cards, "⇧B")};
  // The reversal at the end moves this group as one piece and leaves its inside alone, hence a
  // reversal of its own. Toggle, home, divider, [pages, cards] becomes [cards, pages], divider,
  // home, toggle.
  if (bar.urdu) std::ranges::reverse(segments);
  children.push_back(toolkit::container(toolkit::row(std::move(segments), {.spacing = 2}),
                                        {.padding = {2}, .style = [](const auto&) {
                                           auto c = theme::p().text;
                                           // A faint tint made from the text colour, so it follows
                                           // the light and dark themes without a colour of its
                                           // own.
                                           c.a = 0.06f;
                                           return toolkit::ContainerStyle{.background = c,
                                                                          .border = {.radius = 8}};
                                         }}));
  if (bar.urdu) std::ranges::reverse(children);
  return toolkit::row(std::move(children), {.spacing = 4, .align_y = toolkit::Align::Center});
}

// `wide` decides only whether Export carries its label. The pieces are counted by hand in
// `right_cluster_width`, so one added or removed here must be added or removed there too.
Element right_cluster(const Bar& bar, bool wide) {
  const App& app = bar.app;
  std::vector<Element> children;
  const std::pair<std::uint8_t, std::string_view> kLanguages[] = {{0, "EN"}, {1, i18n::UR.urdu}};
  // The values 0 and 1 match `is_urdu()` cast to an integer, which is how the current language is
  // marked.
  children.push_back(ui::segmented(
      bar.urdu, std::span<const std::pair<std::uint8_t, std::string_view>>(kLanguages),
      std::uint8_t(app.is_urdu()), [](std::uint8_t v) { return Message::set_ui_language(v); }));
  children.push_back(kit::divider());
  // This goes by the mode in effect, the chosen appearance resolved with the system's, so the
  // button offers the opposite of what is on screen even when the appearance follows the system.
  const bool dark = theme::mode_for(app.appearance, app.system_light) == 0;
  const auto& s = i18n::strings_for(app.ui_language);
  // `strings_for` has already picked the language, so the same text is passed for both.
  children.push_back(
      bar.tip(kit::icon_btn(dark ? icons::sun() : icons::moon(), kit::IconBtnSize::Large,
                            std::any(Message::set_appearance(dark ? 1 : 2))),
              dark ? s.appearance_to_light : s.appearance_to_dark,
              dark ? s.appearance_to_light : s.appearance_to_dark));
  children.push_back(bar.icon(icons::history(), Message::toggle_versions(), i18n::EN.versions,
                              i18n::UR.versions, "⇧⌥S"));
  children.push_back(bar.icon(icons::sliders(), Message::toggle_settings(),
                              i18n::VIEW_EN.top_bar.page_setup, i18n::VIEW_UR.top_bar.page_setup,
                              ","));
  children.push_back(bar.icon(icons::sparkles(), Message::toggle_ai_settings(),
                              i18n::VIEW_EN.common.ai_settings, i18n::VIEW_UR.common.ai_settings));
  const auto kind = app.update_status.kind;
  // An offered update and one being downloaded both put the dot on the About button and change its
  // hint. The kind is part of `top_bar_key`, so a change of state redraws the button.
  const bool dot = kind == UpdateStatus::Kind::Offered || kind == UpdateStatus::Kind::Downloading;
  Element about =
      kit::icon_btn(icons::info(), kit::IconBtnSize::Large, std::any(Message::toggle_about()));
  // The dot is a second layer over the button: a filling container pushes it into the top right
  // corner, 4 px in from the edges.
  if (dot)
    about = toolkit::stack(
        {std::move(about),
         toolkit::container(
             toolkit::container(toolkit::space(), {.width = Fixed(7),
                                                   .height = Fixed(7),
                                                   .style =
                                                       [](const auto&) {
                                                         return toolkit::ContainerStyle{
                                                             .background = theme::p().accent,
                                                             .border = {.radius = 3}};
                                                       }}),
             {.padding = {4},
              .width = Fill,
              .height = Fill,
              .align_x = toolkit::Align::End,
              .align_y = toolkit::Align::Start})});
  children.push_back(
      dot ? bar.tip(std::move(about), i18n::EN.a_new_version_is_ready,
                    i18n::UR.a_new_version_is_ready)
          : bar.tip(std::move(about), i18n::VIEW_EN.about.about, i18n::VIEW_UR.about.about));
  children.push_back(kit::divider());
  // On a narrow bar the label is empty and only the icon is left, so the hint below supplies the
  // name and the key. A wide bar shows the label and needs no hint.
  kit::Btn exporter =
      kit::btn(bar.urdu, kit::BtnKind::Secondary,
               wide ? (bar.urdu ? i18n::UR.export_title : i18n::EN.export_title) : "");
  exporter.icon = icons::upload();
  exporter.on_press = std::any(Message::toggle_export());
  children.push_back(
      wide ? exporter.view()
           : bar.tip(exporter.view(), i18n::EN.export_title, i18n::UR.export_title, "E"));
  if (bar.urdu) std::ranges::reverse(children);
  return toolkit::row(std::move(children), {.spacing = 4, .align_y = toolkit::Align::Center});
}

// The widths in pixels of the two clusters as they are built above, so that the name in the
// middle, centred on the bar, stops short of both.
float right_cluster_width(const Bar& bar, bool wide) {
  // A segment counts as its text plus 20 px. If "EN" measured 16 px and the Urdu name 24 px, the
  // segments would be 36 and 44, and the language switch 2 + 36 + 2 + 44 + 2 = 86 px.
  const auto segment = [](std::string_view text) { return 20 + ui::line_width(text, true, 12); };
  const float languages = 2 + segment("EN") + 2 + segment(i18n::UR.urdu) + 2;
  // 40 px without the label; with it, 6 px more and the label's own width, measured in the same
  // language the button uses.
  const float exporter =
      24 + 16 +
      (wide ? 6 + ui::line_width(bar.urdu ? i18n::UR.export_title : i18n::EN.export_title, true, 13)
            : 0);
  // The 13s are the two dividers and the 32s the five icon buttons. A piece missing from this sum
  // would let the name run under the cluster.
  return languages + 2 * 13 + 5 * 32 + exporter + 9 * 4;
}

// 66 px for the switches alone while the rail is on show; otherwise 64 for two icon buttons, 13
// for the divider, 66 and 12 of spacing, 155 px in all.
float left_cluster_width(bool rail_visible) {
  const float switches = 2 + 2 * 30 + 2 + 2;
  return rail_visible ? switches : 2 * 32 + 13 + switches + 3 * 4;
}

// Both the measuring in `centre_others` and the drawing in `centre_block` take the text from here,
// so the room set aside matches what is shown.
std::string revision_text(const Bar& bar) {
  const auto& colour = vorlan_core::revision::color(bar.app.editor.script.settings.revision);
  return std::string(bar.urdu ? colour.urdu : colour.english) +
         std::string(i18n::view_strings_for(bar.urdu).common.revision_suffix);
}

// The width of the middle beside the name: the episode, the revision chip, the edited dot and
// the spacing between them. Absent pieces take no room, so a narrow bar keeps it for the name.
float centre_others(const Bar& bar) {
  const App& app = bar.app;
  // The gap before the edited dot and the dot itself. They count even when everything is saved,
  // because `centre_block` then puts a blank of the same size there.
  float others = 10 + 7;
  if (app.serial)
    others +=
        10 +
        ui::line_width(
            i18n::strings_for(app.ui_language).episode(app.ui_language, app.serial->open_number()),
            false, 13);
  // The gap before the chip, 9 px for the swatch, 6 between swatch and text, and the chip's
  // padding of 9 on either side: 43 px plus the text. A text of 60 px makes the chip cost the name
  // 103 px.
  if (app.editor.script.settings.mark_revisions)
    others += 10 + 9 + 6 + 18 + ui::line_width(revision_text(bar), false, 11);
  return others;
}

// Lays out name, episode, revision chip and dot, mirrored for Urdu. Text sizes, weights and the
// spacing of 10 must agree with `centre_others`, which has worked out the room they need
// beforehand.
Element centre_block(const Bar& bar, float limit) {
  const App& app = bar.app;
  const auto& p = theme::p();
  std::vector<Element> children;
  // The name gets what the other pieces leave: with a limit of 400 and only the dot beside it, 400
  // - 17 = 383 px. On a very narrow bar the difference can be negative, so it is held at zero.
  children.push_back(ui::any_script(
      fit_line(app.document_name(), true, 13, std::max(limit - centre_others(bar), 0.0f)), p.text,
      true, 13));
  if (app.serial)
    children.push_back(ui::label(
        i18n::strings_for(app.ui_language).episode(app.ui_language, app.serial->open_number()),
        p.text_tertiary, 13));
  const auto& settings = app.editor.script.settings;
  // The chip doubles as a button for the page setup popover, the same message the sliders button
  // sends.
  if (settings.mark_revisions) {
    std::vector<Element> chip{revision_swatch(settings.revision),
                              ui::label(revision_text(bar), p.text_secondary, 11)};
    if (bar.urdu) std::ranges::reverse(chip);
    children.push_back(toolkit::button(
        toolkit::row(std::move(chip), {.spacing = 6, .align_y = toolkit::Align::Center}),
        {.on_press = std::any(Message::toggle_settings()),
         .padding = {2, 9, 2, 9},
         .style = theme::chip}));
  }
  // The dot's place is kept while there is nothing to save, so that the name does not shift.
  if (app.editor.revision != app.editor.saved_revision) {
    Element dot = toolkit::container(
        toolkit::space(), {.width = Fixed(7), .height = Fixed(7), .style = [](const auto&) {
                             return toolkit::ContainerStyle{.background = theme::p().accent,
                                                            .border = {.radius = 3}};
                           }});
    children.push_back(bar.tips ? kit::tip_at(bar.urdu, std::move(dot),
                                              bar.urdu ? i18n::UR.edited : i18n::EN.edited,
                                              std::nullopt, toolkit::TooltipPosition::Bottom)
                                : std::move(dot));
  } else {
    children.push_back(toolkit::space(Fixed(7), Fixed(7)));
  }
  if (bar.urdu) std::ranges::reverse(children);
  return toolkit::row(std::move(children), {.spacing = 10, .align_y = toolkit::Align::Center});
}

}  // namespace

// Whatever new state the clusters or the middle come to read has to be added here, or the kept bar
// goes on showing the old value. `theme::MODE` is read as a global, so `App::view` must set it
// before the key is taken. Having no serial counts as 0.
std::uint64_t top_bar_key(const App& app) {
  toolkit::MemoKey k;
  k.add(std::uint64_t(app.ui_language))
      .add(any_popover(app))
      .add(rail_visible(app))
      .add(app.compare.has_value())
      .add(app.report_open)
      .add(app.home.has_value())
      .add(std::uint64_t(app.main_view))
      .add(std::uint64_t(theme::MODE))
      .add(theme::CONTRAST)
      .add(std::uint64_t(app.update_status.kind))
      .add(app.document_name())
      .add(std::uint64_t(app.serial ? app.serial->open_number() : 0))
      .add(app.editor.script.settings.mark_revisions)
      .add(std::uint64_t(app.editor.script.settings.revision))
      .add(app.editor.revision != app.editor.saved_revision);
  return k.value;
}

namespace {

// The middle's room between the clusters, and whether it is centred on the bar: centred when
// the name and the pieces beside it fit there, else what the clusters leave; 12 px of bar
// padding and an 8 px gap stand on each side of it.
struct Middle {
  float limit = 0;
  bool centred = false;
  // Pixels taken at each physical edge, padding and gap included. Under Urdu the clusters change
  // places, so these follow the screen and not the reading direction.
  float on_left = 0, on_right = 0;
};

// Works out the middle's room for one choice of `wide`. On a 1000 px bar with 175 taken on the
// left and 350 on the right, centring leaves 1000 - 2 * 350 = 300 px. A middle of 280 px is
// centred in that; one of 400 px goes off centre and gets 1000 - 175 - 350 = 475 px.
Middle middle(const Bar& bar, float width, bool wide) {
  const float rail_side = left_cluster_width(rail_visible(bar.app));
  const float end_side = right_cluster_width(bar, wide);
  Middle m;
  m.on_left = (bar.urdu ? end_side : rail_side) + 12 + 8;
  m.on_right = (bar.urdu ? rail_side : end_side) + 12 + 8;
  const float natural = ui::line_width(bar.app.document_name(), true, 13) + centre_others(bar);
  // Twice the larger side, because a block centred on the bar needs the same room left and right.
  const float centred = std::max(width - 2 * std::max(m.on_left, m.on_right), 0.0f);
  m.centred = natural <= centred;
  m.limit = m.centred ? centred : std::max(width - m.on_left - m.on_right, 0.0f);
  return m;
}

// The least of the name a bar shows before the export button gives up its label.
constexpr float kReadableName = 160;

}  // namespace

// Puts two layers in a 44 px bar: the clusters at the ends, and the middle over them. The
// responsive wrapper in the window calls it with the width it was given, so the fitting follows a
// resize without a new memo key.
Element top_bar(const App& app, float width) {
  const Bar bar{app, app.is_urdu(), !any_popover(app)};
  // A short name asks only for its own width: a 90 px name wants 90, a 300 px name wants 160.
  const float wanted = std::min(ui::line_width(app.document_name(), true, 13), kReadableName);
  // The labelled layout is tried first and kept only if the name still has the room it wants.
  // Under 880 px it is not tried at all.
  const bool wide = width >= 880 && middle(bar, width, true).limit - centre_others(bar) >= wanted;
  // The filling left container pushes the other cluster to the far end. Under Urdu the order turns
  // round and the left cluster aligns to the end, so it still sits at the bar's edge.
  std::vector<Element> sides = toolkit::elements(
      toolkit::container(
          left_cluster(bar, rail_visible(app)),
          {.width = Fill, .align_x = bar.urdu ? toolkit::Align::End : toolkit::Align::Start}),
      toolkit::container(right_cluster(bar, wide)));
  if (bar.urdu) std::ranges::reverse(sides);
  Element side_row = toolkit::row(std::move(sides), {.padding = {0, 12, 0, 12},
                                                     .width = Fill,
                                                     .height = Fixed(44),
                                                     .align_y = toolkit::Align::Center});
  // Measured again with the final choice, since an Export button without its label leaves the name
  // more room.
  const Middle m = middle(bar, width, wide);
  const float limit = m.limit, on_left = m.on_left, on_right = m.on_right;
  const bool centre_fits = m.centred;
  // A centred block needs no padding, as its limit already keeps it off both clusters. Otherwise
  // the padding, given as top, right, bottom, left, confines it to the gap between them. The clip
  // cuts whatever still exceeds the limit.
  Element centre = toolkit::container(
      toolkit::container(centre_block(bar, limit), {.height = Fixed(44),
                                                    .max_width = limit,
                                                    .align_y = toolkit::Align::Center,
                                                    .clip = true}),
      {.padding = centre_fits ? toolkit::Padding(0) : toolkit::Padding(0, on_right, 0, on_left),
       .width = Fill,
       .height = Fixed(44),
       .align_x = toolkit::Align::Center,
       .align_y = toolkit::Align::Center});
  return toolkit::mouse_area(
      toolkit::container(toolkit::stack(toolkit::elements(std::move(side_row), std::move(centre)),
                                        {.width = Fill, .height = Fixed(44)}),
                         {.width = Fill,
                          .height = Fixed(44),
                          .style =
                              [](const auto&) {
                                return toolkit::ContainerStyle{.background = theme::p().background};
                              }}),
      {.on_press = std::any(Message::window_drag()),
       .on_double_click = std::any(Message::window_toggle_maximize())});
}

}  // namespace vorlan::view
