// The controls floating over the pages: the bottom bar with the format bar and the status pill,
// and the element menu above the element hint.

#include <toolkit/memo.hpp>

#include <algorithm>
#include <cmath>

#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/element_names.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/aftermath.hpp"
#include "page/canvas.hpp"

namespace vorlan::view {
namespace {

using toolkit::Fill;
using toolkit::Fixed;
using vorlan_core::script::ElementKind;

// Rows are written in left-to-right order and turned round here for Urdu, so one list of children
// serves both directions. The vector is changed in place, so callers do this before they move it
// into a row.
void reverse_if(bool urdu, std::vector<Element>& children) {
  if (urdu) std::ranges::reverse(children);
}

// The line is 1 px wide, which the width sums below count on. Its colour is looked up inside the
// style function, so it is read when the style is evaluated and not fixed when the element is
// built.
Element divider(float height) {
  return toolkit::container(
      toolkit::space(),
      {.width = Fixed(1), .height = Fixed(height), .style = [](const toolkit::Theme&) {
         return toolkit::ContainerStyle{.background = theme::p().border};
       }});
}

// A 28 px square control with its content centred both ways.
Element square_toggle(Element content, Message message, bool on) {
  // The inner container fills the button so that the centring works over the whole 28 px square;
  // the button's own padding is zero for the same reason. format_bar_width and status_pill_width
  // count this size by hand, so a change here must be made there too.
  return toolkit::button(
      toolkit::container(std::move(content), {.width = Fill,
                                              .height = Fill,
                                              .align_x = toolkit::Align::Center,
                                              .align_y = toolkit::Align::Center}),
      {.on_press = std::any(std::move(message)),
       .padding = {0},
       .width = Fixed(28),
       .height = Fixed(28),
       .style = theme::format_toggle(on)});
}

Element pill_icon(const toolkit::SvgSource& icon, Message message) {
  return square_toggle(ui::icon(icon, theme::p().text_secondary, 15), std::move(message), false);
}

// True while one of these panels is open, which hides the bottom bar through bottom_bar_shown. The
// element menu is left out on purpose of the layout: it opens from the format bar, and counting it
// here would take away the bar it belongs to. A new sheet or popover that should hide the bar
// needs its flag added.
bool popover_or_sheet_open(const App& app) {
  return app.settings_open || app.ai_settings_open || app.about_open || app.versions ||
         app.keywords_open || app.title_options_open || app.export_open || app.checks_open ||
         app.note_scene || app.comments || app.alternates_line || app.profile ||
         app.shortcuts_open || app.tutorial || app.new_script_open || app.rename;
}

// The button showing the element at the caret; pressing it toggles the element menu. The
// stretching space pushes the key cap to the far end, so the name and chevron stay together
// whatever the name's length. The fixed width of 176 keeps the bar from shifting as the caret
// moves between elements, and format_bar_width relies on it.
Element element_hint(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto name = element_name(urdu, app.editor.current_kind());
  Element label = ui::label_plain(name, 12);
  ui::text_data(label).props.color = p.text;
  std::vector<Element> row{ui::centred_in_control(name, std::move(label)),
                           ui::icon(icons::chevron_down(), p.text_tertiary, 12),
                           toolkit::space(Fill, toolkit::Shrink), ui::keycap("⇥")};
  reverse_if(urdu, row);
  return toolkit::button(
      toolkit::container(
          toolkit::row(std::move(row),
                       {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center}),
          {.width = Fill, .height = Fill, .align_y = toolkit::Align::Center}),
      {.on_press = std::any(Message::toggle_element_menu()),
       .padding = {0, 10},
       .width = Fixed(176),
       .height = Fixed(28),
       .style = theme::format_toggle(false)});
}

// `which` indexes the three tables below, so it must be 0, 1 or 2. The message carries one set
// flag, the one to toggle: 1 gives {false, true, false}, for italic. The glyph wears the style it
// stands for, bold, italic or underlined.
Element format_toggle(bool urdu, int which, bool on) {
  const auto& p = theme::p();
  static constexpr const char* glyphs[] = {"B", "I", "U"};
  static constexpr const char* ids[] = {"format-bold", "format-italic", "format-underline"};
  // Pointers to members, so that one index picks the tooltip's text from either the Urdu or the
  // English table.
  static constexpr std::string_view i18n::Strings::*kFormats[] = {
      &i18n::Strings::bold, &i18n::Strings::italic, &i18n::Strings::underline};
  toolkit::Span span{glyphs[which]};
  auto font = ui::figtree(which == 0 ? toolkit::Weight::Bold : toolkit::Weight::Medium);
  font.italic = which == 1;
  span.font = font;
  span.underline = which == 2;
  span.size = 15;
  span.color = on ? p.accent_text : p.text_secondary;
  vorlan_core::emphasis::Emphasis flags{which == 0, which == 1, which == 2};
  Element button = square_toggle(toolkit::rich_text({span}), Message::toggle_emphasis(flags), on);
  return kit::tip_at(urdu, toolkit::with_id(ids[which], toolkit::container(std::move(button))),
                     (urdu ? i18n::UR.*kFormats[which] : i18n::EN.*kFormats[which]),
                     std::string_view(glyphs[which]), toolkit::TooltipPosition::Top);
}

Element keyboard_label(std::string_view text, bool active, bool keys_on) {
  const auto& p = theme::p();
  // The side not in use is dim. The side in use takes the accent when the Urdu keys are on, to
  // match the lit button, and the plain text colour otherwise. With urdu_keys true, "Ab" is
  // tertiary and "اب" accented; with it false, "Ab" is plain and "اب" tertiary.
  const toolkit::Color colour = !active ? p.text_tertiary : keys_on ? p.accent_text : p.text;
  return ui::centred_in_control(text, ui::any_script(text, colour, active, 12));
}

// Both labels stay visible and the button flips between them, so its width of 86 holds in either
// state. That number is counted again in format_bar_width.
Element urdu_keyboard_toggle(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  std::vector<Element> row{
      ui::icon(icons::keyboard(), app.urdu_keys ? p.accent_text : p.text_tertiary, 15),
      keyboard_label("Ab", !app.urdu_keys, app.urdu_keys),
      keyboard_label("اب", app.urdu_keys, app.urdu_keys)};
  reverse_if(urdu, row);
  Element button = toolkit::button(
      toolkit::container(
          toolkit::row(std::move(row), {.spacing = 6, .align_y = toolkit::Align::Center}),
          {.width = Fill,
           .height = Fill,
           .align_x = toolkit::Align::Center,
           .align_y = toolkit::Align::Center}),
      {.on_press = std::any(Message::toggle_urdu_keyboard()),
       .padding = {0, 10},
       .width = Fixed(86),
       .height = Fixed(28),
       .style = theme::format_toggle(app.urdu_keys)});
  return kit::tip_at(urdu, std::move(button), (urdu ? i18n::UR : i18n::EN).urdu_phonetic_keyboard,
                     std::string_view("⇧U"), toolkit::TooltipPosition::Top);
}

Element build_format_bar(const App& app) {
  const bool urdu = app.is_urdu();
  std::vector<Element> children;
  // A title field takes no element or emphasis controls, so the bar shrinks to the keyboard
  // toggle. format_bar_width makes the same choice, and the two must agree for the placing of the
  // bar to be right.
  if (app.title_edit) {
    children.push_back(urdu_keyboard_toggle(app));
  } else {
    const auto on = app.editor.styles_on();
    children.push_back(element_hint(app));
    children.push_back(divider(18));
    children.push_back(urdu_keyboard_toggle(app));
    children.push_back(divider(18));
    children.push_back(format_toggle(urdu, 0, on.bold));
    children.push_back(format_toggle(urdu, 1, on.italic));
    children.push_back(format_toggle(urdu, 2, on.underline));
  }
  reverse_if(urdu, children);
  return toolkit::container(
      toolkit::row(std::move(children), {.spacing = 4, .align_y = toolkit::Align::Center}),
      {.padding = {0, 8},
       .height = Fixed(44),
       .align_y = toolkit::Align::Center,
       .style = theme::composer});
}

// The format bar, built again only when something it shows changes: the interface's language and
// look, whether a title field is edited, the element and the emphasis at the caret, and the
// keyboard.
Element format_bar(const App& app) {
  // Whatever build_format_bar reads that can change its look must go into this key, or the kept
  // bar would go on showing the old state. The title flag is added before the caret's state, which
  // is left out while a title is edited because the short bar does not show it.
  toolkit::MemoKey k;
  k.add(std::uint64_t(app.ui_language)).add(std::uint64_t(theme::MODE)).add(theme::CONTRAST);
  k.add(app.title_edit.has_value()).add(app.urdu_keys);
  if (!app.title_edit) {
    const auto on = app.editor.styles_on();
    k.add(on.bold).add(on.italic).add(on.underline);
    k.add(std::uint64_t(app.editor.current_kind()));
  }
  auto& kept = app.kept_controls;
  // The null check covers the first build, when no key has been stored yet. The cache is written
  // through a const App, as it holds nothing but a copy of what the state already says.
  if (!kept.format_bar || kept.key != k.value) {
    kept.format_bar = std::make_shared<const Element>(build_format_bar(app));
    kept.key = k.value;
  }
  return toolkit::shared(kept.format_bar);
}

Element element_menu(const App& app) {
  const bool urdu = app.is_urdu();
  const auto current = app.editor.current_kind();
  std::vector<Element> rows;
  // The element kinds are taken by value, 0 to 8, and the same number goes out in the message. The
  // key cap counts from one: kind 0 reads "Ctrl 1" and kind 8 "Ctrl 9". Changing the order of
  // ElementKind would change the menu and its shortcuts' labels together.
  for (std::uint8_t k = 0; k < 9; ++k) {
    const auto kind = ElementKind(k);
    const bool now = kind == current;
    const auto& p = theme::p();
    std::vector<Element> row{
        ui::aligned(urdu, ui::label(element_name(urdu, kind), now ? p.text : p.text_secondary, 13)),
        ui::keycap("Ctrl " + std::to_string(k + 1))};
    reverse_if(urdu, row);
    rows.push_back(toolkit::button(
        toolkit::row(
            std::move(row),
            {.spacing = 12, .width = Fill, .height = Fill, .align_y = toolkit::Align::Center}),
        {.on_press = std::any(Message::set_element(k)),
         .padding = {0, 10},
         .width = Fill,
         .height = Fixed(34),
         .style = theme::row_item(now)}));
  }
  Element menu = toolkit::opaque(
      toolkit::container(toolkit::column(std::move(rows), {.spacing = 1, .width = Fill}),
                         {.padding = {6}, .width = Fixed(240), .style = theme::raised}));
  const bool wide = format_bar_centred(app);
  // The bottom padding of 70 clears the format bar: 18 px under it, its height of 44 and a gap of
  // 8. Sideways the menu follows the bar, centred when the bar is centred and otherwise at the
  // leading side, which is the right in Urdu.
  return toolkit::container(std::move(menu), {.padding = {22, 22, 70, 22},
                                              .width = Fill,
                                              .height = Fill,
                                              .align_x = wide   ? toolkit::Align::Center
                                                         : urdu ? toolkit::Align::End
                                                                : toolkit::Align::Start,
                                              .align_y = toolkit::Align::End});
}

}  // namespace

namespace {

// The pill's page of pages and words, shown while the rail is hidden.
std::string pill_text(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  // With no pages laid out yet the pill reads page 1 of 0. The number is held to at least 1, so a
  // page whose number is 0 also reads as page 1. The total counts numbered pages alone: an
  // unnumbered title page before 12 numbered ones gives 12, not 13.
  std::uint64_t number = 1, total = 0;
  if (!app.document.pages.empty()) {
    number = std::max<std::uint64_t>(app.document.pages[app.current_page()].number, 1);
    total = std::ranges::count_if(app.document.pages, [](const auto& pg) { return pg.numbered; });
  }
  return s.page_of(app.ui_language, number, total) + std::string(s.wide_separator) +
         words_label(app);
}

// The widths the bottom bar's two parts take, from their fixed sizes: the format bar's buttons
// (176, 86 and three of 28), dividers and gaps of 4 inside its padding of 8; the pill's three zoom
// controls with gaps of 2 inside its padding of 4, and its text, padded by 10, and divider.
float format_bar_width(const App& app) {
  // While a title is edited the bar is 86 + 16 = 102 px wide. Otherwise it is 176 + 86 + 84 + 2 +
  // 24 + 16 = 388, the 2 being the two dividers and the 24 the six gaps between seven children.
  return app.title_edit ? 86 + 16 : 176 + 86 + 3 * 28 + 2 + 6 * 4 + 16;
}
float status_pill_width(const App& app) {
  // The zoom part alone comes to 28 + 44 + 28 + 4 + 8 = 112 px, which is the whole pill while the
  // rail is shown. With the text there are two more children, hence the divider's 1 and two more
  // gaps. The text is measured at size 12, the size status_pill draws it at; a different size
  // there would make this sum wrong.
  const float zoom = 28 + 44 + 28 + 2 * 2 + 8;
  if (app.rail_shown) return zoom;
  return zoom + ui::line_width(pill_text(app), false, 12) + 20 + 1 + 2 * 2;
}

}  // namespace

std::string words_label(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  const std::uint64_t total = app.editor.word_count();
  // A collapsed selection is a bare caret, so the total stands alone; with text selected the label
  // gives the selected words out of the total.
  if (app.editor.selection.is_collapsed()) return s.words_count(app.ui_language, total);
  const std::uint64_t words = app.editor.selected_word_count();
  return s.words_of(app.ui_language, words, total);
}

Element status_pill(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  std::vector<Element> children;
  if (!app.rail_shown) {
    Element text = ui::label_plain(pill_text(app), 12);
    ui::text_data(text).props.color = p.text_secondary;
    children.push_back(toolkit::container(std::move(text), {.padding = {0, 10}}));
    children.push_back(divider(16));
  }
  // The two zoom steps are reciprocal, 1/1.1 and 1.1, so one press of each cancels out but for
  // float rounding.
  children.push_back(pill_icon(icons::minus(), Message::zoom_by(1.0f / 1.1f)));
  // The shown zoom is rounded to a whole percent, so 1.1 reads 110. Its box is fixed at 44 px,
  // which keeps the plus and minus still under the pointer as the digits change.
  Element percent = ui::label_plain(
      i18n::percent(app.ui_language, std::uint64_t(std::lround(app.shown_zoom() * 100))), 12);
  ui::text_data(percent).props.color = p.text_secondary;
  children.push_back(
      toolkit::button(toolkit::container(std::move(percent), {.width = Fixed(44),
                                                              .height = Fill,
                                                              .align_x = toolkit::Align::Center,
                                                              .align_y = toolkit::Align::Center}),
                      {.on_press = std::any(Message::zoom_reset()),
                       .padding = {0},
                       .height = Fixed(28),
                       .style = theme::format_toggle(false)}));
  children.push_back(pill_icon(icons::plus(), Message::zoom_by(1.1f)));
  reverse_if(urdu, children);
  return toolkit::container(
      toolkit::row(std::move(children), {.spacing = 2, .align_y = toolkit::Align::Center}),
      {.padding = {0, 4},
       .height = Fixed(36),
       .align_y = toolkit::Align::Center,
       .style = theme::pill});
}

bool bottom_bar_shown(const App& app) {
  return !app.focus_mode && !popover_or_sheet_open(app);
}

bool format_bar_centred(const App& app) {
  // Centred, the bar leaves the pill half of what it does not take itself.
  const float room = app.viewport_width - 44;
  // The 44 taken off the width is the side padding of 22 twice. With the bar at 388 and a pill of
  // 237 (text 100 wide), (room - 388) / 2 must reach 245, so room must be 878 and the canvas 922
  // px. With the rail shown the pill is 112, and the lower limit of 760 decides: (716 - 388) / 2 =
  // 164 is more than the 120 needed.
  return app.viewport_width >= 760 &&
         (room - format_bar_width(app)) / 2 >= status_pill_width(app) + 8;
}

std::vector<Element> canvas_controls(const App& app) {
  std::vector<Element> layers;
  const bool urdu = app.is_urdu();
  const bool centred = format_bar_centred(app);
  const toolkit::Padding around{18, 22, 18, 22};
  // Each wrapper fills the canvas and sets its content at the bottom, so the layers can be stacked
  // without knowing one another's size.
  const auto bottom = [&](Element content) {
    return toolkit::container(
        std::move(content),
        {.padding = around, .width = Fill, .height = Fill, .align_y = toolkit::Align::End});
  };
  const auto line = [&](std::vector<Element> children) {
    reverse_if(urdu, children);
    return toolkit::row(std::move(children),
                        {.spacing = 8, .width = Fill, .align_y = toolkit::Align::Center});
  };
  if (bottom_bar_shown(app)) {
    // Used when the bar is not centred. With a bar of 388 and a pill of 237 the room must be at
    // least 633, a canvas of 677 px; below that the two are stacked.
    const bool one_row =
        app.viewport_width - 44 >= format_bar_width(app) + 8 + status_pill_width(app);
    // The pill and the bar get a layer apiece here. In one row the bar would be centred in the
    // space the pill leaves, not on the canvas.
    if (centred) {
      layers.push_back(bottom(line({toolkit::space(Fill, toolkit::Shrink), status_pill(app)})));
      layers.push_back(toolkit::container(format_bar(app), {.padding = around,
                                                            .width = Fill,
                                                            .height = Fill,
                                                            .align_x = toolkit::Align::Center,
                                                            .align_y = toolkit::Align::End}));
    } else if (one_row) {
      layers.push_back(
          bottom(line({format_bar(app), toolkit::space(Fill, toolkit::Shrink), status_pill(app)})));
    } else {
      // Too narrow for both side by side: the pill stands over the bar at the far end.
      layers.push_back(
          bottom(toolkit::column({line({toolkit::space(Fill, toolkit::Shrink), status_pill(app)}),
                                  line({format_bar(app), toolkit::space(Fill, toolkit::Shrink)})},
                                 {.spacing = 8, .width = Fill})));
    }
  }
  // The click-away layer goes in before the menu, so that the menu comes after it in the stack and
  // its rows stay within reach.
  if (app.element_menu_open) {
    layers.push_back(click_away());
    layers.push_back(element_menu(app));
  }
  return layers;
}

// The button needs a caret out of view and a remembered writing place that is still where the
// caret stands. Once the selection's focus moves elsewhere the place no longer matches and the
// button goes. It also stays away while a scene or page is dragged.
std::optional<Element> back_to_caret_button(const App& app) {
  const auto away = editing::caret_away(app);
  if (away == editing::CaretAway::InView || !app.writing_place ||
      *app.writing_place != app.editor.selection.focus || app.scene_drag || app.page_drag)
    return std::nullopt;
  const auto& p = theme::p();
  const bool urdu = app.is_urdu();
  // The chevron points the way the view would travel: down when the caret is below the view, up
  // otherwise.
  Element row = ui::mirrored(
      urdu,
      {ui::icon(away == editing::CaretAway::Below ? icons::chevron_down() : icons::chevron_up(),
                p.text_secondary, 14),
       ui::label(i18n::view_strings_for(urdu).page.back_to_caret, p.text, 12)});
  // ui::mirrored gives back a finished element, so spacing and alignment are set on its row
  // properties afterwards. std::get throws if the element is not a row, so this depends on
  // mirrored building one.
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = 6;
  props.align_y = toolkit::Align::Center;
  Element button = toolkit::button(
      toolkit::container(std::move(row), {.height = Fill, .align_y = toolkit::Align::Center}),
      {.on_press = std::any(Message::back_to_caret()),
       .padding = {0, 12},
       .height = Fixed(36),
       .style = theme::chip});
  return toolkit::container(std::move(button), {.padding = {14, 0, 0, 0},
                                                .width = Fill,
                                                .height = Fill,
                                                .align_x = toolkit::Align::Center,
                                                .align_y = toolkit::Align::Start});
}

}  // namespace vorlan::view
