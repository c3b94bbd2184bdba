// The right-click menu beside the pointer: a raised column of rows (icon or tick, label, key
// hint; mirrored in Urdu), the emphasis buttons after the clipboard rows, and rules between
// groups, placed where it fits in the writing surface.
#include <algorithm>
#include <cmath>

#include "commands/context_menu.hpp"
#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/find_views.hpp"
#include "page/page_geometry.hpp"

namespace vorlan::view {
namespace {

using context::Icon;
using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;

// Each entry holds only the inner shapes of an SVG, and its place in the list is the numeric value
// of the Icon it draws. The order must therefore follow the enum exactly: the person sits between
// the left and up chevrons for that reason, and moving it beside other pictures would shift the
// icons in between.
constexpr const char* kBodies[] = {
    // scissors
    R"(<circle cx="6" cy="14.5" r="2.25"/><circle cx="14" cy="14.5" r="2.25"/><path d="M7.6 12.9 14.5 3.5"/><path d="M12.4 12.9 5.5 3.5"/>)",
    // two overlapping squares
    R"(<rect x="7" y="7" width="9.5" height="9.5" rx="1.75"/><path d="M13 7V5.25c0-.97-.78-1.75-1.75-1.75h-6c-.97 0-1.75.78-1.75 1.75v6c0 .97.78 1.75 1.75 1.75H7"/>)",
    // a clipboard
    R"(<rect x="4.25" y="4.25" width="11.5" height="12.5" rx="1.75"/><rect x="7.5" y="2.75" width="5" height="3" rx="1"/>)",
    // a note card
    R"(<rect x="3.75" y="4.25" width="12.5" height="11.5" rx="2"/><path d="M6.75 8.25h6.5M6.75 11.5h4"/>)",
    // two columns
    R"(<rect x="2.75" y="3.75" width="14.5" height="12.5" rx="2"/><path d="M10 3.75v12.5"/><path d="M5 7.5h2.75M5 10.5h2.75M12.25 7.5H15M12.25 10.5H15"/>)",
    // a pencil
    R"(<path d="M12.6 4.4a1.6 1.6 0 0 1 2.3 0l.7.7a1.6 1.6 0 0 1 0 2.3L7.9 15.1l-3.4.9.9-3.4Z"/><path d="m11.5 5.5 3 3"/>)",
    // a sun
    R"(<circle cx="10" cy="10" r="3.25"/><path d="M10 2.75v1.5M10 15.75v1.5M2.75 10h1.5M15.75 10h1.5M4.87 4.87l1.06 1.06M14.07 14.07l1.06 1.06M4.87 15.13l1.06-1.06M14.07 5.93l1.06-1.06"/>)",
    // a bookmark ribbon
    R"(<path d="M6 3.75h8c.41 0 .75.34.75.75v11.75L10 13l-4.75 3.25V4.5c0-.41.34-.75.75-.75Z"/>)",
    // two concentric circles
    R"(<circle cx="10" cy="10" r="6.75"/><circle cx="10" cy="10" r="3"/>)",
    // a speech bubble
    R"(<path d="M5 4.25h10a1.75 1.75 0 0 1 1.75 1.75v6.25A1.75 1.75 0 0 1 15 14h-5.25l-3.5 2.75V14H5a1.75 1.75 0 0 1-1.75-1.75V6A1.75 1.75 0 0 1 5 4.25Z"/>)",
    // two opposed arrows
    R"(<path d="M3.75 6.25h12.5"/><path d="m13.25 3.25 3 3-3 3"/><path d="M16.25 13.75H3.75"/><path d="m6.75 10.75-3 3 3 3"/>)",
    // chevrons right, left, up, down
    R"(<path d="m7.75 5.75 4.25 4.25-4.25 4.25"/>)",
    R"(<path d="m12.25 5.75-4.25 4.25 4.25 4.25"/>)",
    // a person
    R"(<circle cx="10" cy="7" r="3.25"/><path d="M3.75 16.5c.6-3.1 3.1-5 6.25-5s5.65 1.9 6.25 5"/>)",
    R"(<path d="m5.75 12.25 4.25-4.25 4.25 4.25"/>)",
    R"(<path d="m5.75 7.75 4.25 4.25 4.25-4.25"/>)",
    // play with a bar
    R"(<path d="M5 4.75v10.5l8-5.25Z"/><path d="M15.25 4.75v10.5"/>)",
    // a magnifying glass
    R"(<circle cx="8.75" cy="8.75" r="5"/><path d="m12.5 12.5 4.25 4.25"/>)",
    // two sparkles
    R"(<path d="M8.75 3.25c.45 3.3 1.7 4.55 5 5-3.3.45-4.55 1.7-5 5-.45-3.3-1.7-4.55-5-5 3.3-.45 4.55-1.7 5-5Z"/><path d="M14.75 11.75c.2 1.55.8 2.15 2.35 2.35-1.55.2-2.15.8-2.35 2.35-.2-1.55-.8-2.15-2.35-2.35 1.55-.2 2.15-.8 2.35-2.35Z"/>)",
    // three lines with an arrow head
    R"(<path d="M4 5h12"/><path d="M4 10h8"/><path d="M4 15h10"/><path d="m14.5 8.5 2 1.5-2 1.5"/>)",
    // a speaker with two waves
    R"(<path d="M3.75 8v4c0 .41.34.75.75.75h2.5l4.1 3.1c.5.37 1.15.02 1.15-.6V4.75c0-.62-.66-.97-1.15-.6L7 7.25H4.5c-.41 0-.75.34-.75.75Z"/><path d="M14.5 7.25a3.9 3.9 0 0 1 0 5.5"/><path d="M16.6 5.1a6.9 6.9 0 0 1 0 9.8"/>)",
};
// This catches a missing or surplus body as long as Speaker stays the last enumerator. It compares
// counts only, so two swapped bodies still compile and show the wrong pictures.
static_assert(std::size(kBodies) == std::size_t(Icon::Speaker) + 1);

// The bodies are wrapped into full sources once, on the first call, in the order of kBodies. The
// list is static and never changes afterwards, so the returned reference stays valid for the rest
// of the run.
const toolkit::SvgSource& svg_of(Icon icon) {
  static const auto all = [] {
    std::vector<toolkit::SvgSource> out;
    for (const char* body : kBodies) out.push_back(icons::stroked(body));
    return out;
  }();
  return all[std::size_t(icon)];
}

Element item_row(const App& app, const context::row::Item& item, bool highlighted) {
  const bool urdu = app.is_urdu();
  // An item without a message is the disabled one. This single test decides the dimmer colours
  // here and whether the row can be pressed at all.
  const bool enabled = item.message.has_value();
  const auto& p = theme::p();
  // A tick wins over an icon when an item has both. With neither, an empty element stands in, and
  // the 16 wide container below still takes its room, so labels start at the same place in every
  // row.
  Element mark =
      item.ticked ? ui::icon(icons::check(), p.accent_text, 15)
      : item.icon ? ui::icon(svg_of(*item.icon), enabled ? p.text_secondary : p.border_strong, 15)
                  : toolkit::space(Fixed(0), Fixed(0));
  std::vector<Element> children{
      toolkit::container(std::move(mark), {.width = Fixed(16), .align_x = Align::Center}),
      ui::aligned(urdu, ui::any_script(item.label, enabled ? p.text : p.text_tertiary, false, 13))};
  if (item.keys) {
    Element keys = ui::label_plain(*item.keys, 12);
    ui::text_data(keys).props.color = enabled ? p.text_tertiary : p.border_strong;
    children.push_back(std::move(keys));
  }
  // The children are built in left-to-right order: mark, label, keys. Reversing them puts the mark
  // at the right edge and the key hint at the left, so this must come after the optional keys are
  // added.
  if (urdu) std::ranges::reverse(children);
  toolkit::ButtonProps props{.padding = {0, 10},
                             .width = Fill,
                             .height = Fixed(30),
                             .style = theme::row_item(highlighted)};
  // A disabled row gets no press handler and so sends nothing. An enabled one wraps its own
  // message in context_action, so a choice made in the menu arrives as a menu action and not as
  // the bare command.
  if (enabled) props.on_press = std::any(Message::context_action(Boxed(*item.message)));
  return toolkit::button(
      toolkit::row(std::move(children),
                   {.spacing = 8, .width = Fill, .height = Fill, .align_y = Align::Center}),
      std::move(props));
}

// The glyph is set in the face it stands for, and `on` colours both the glyph and the button. A
// press sends toggle_emphasis inside context_action, the same wrapping the item rows use.
Element style_button(bool urdu, std::string_view glyph, toolkit::Font font, bool underline, bool on,
                     std::string_view tip, vorlan_core::emphasis::Emphasis emphasis) {
  const auto& p = theme::p();
  Element text =
      toolkit::rich_text({toolkit::Span{std::string(glyph), font, 14,
                                        on ? p.accent_text : p.text_secondary, underline}},
                         {.align_x = toolkit::TextAlign::Center, .width = Fill});
  Element button = toolkit::button(
      toolkit::container(
          std::move(text),
          {.width = Fill, .height = Fill, .align_x = Align::Center, .align_y = Align::Center}),
      {.on_press = std::any(Message::context_action(Boxed(Message::toggle_emphasis(emphasis)))),
       .padding = {0},
       .width = Fixed(28),
       .height = Fixed(28),
       .style = theme::format_toggle(on)});
  return kit::tip_at(urdu, std::move(button), tip, std::nullopt, toolkit::TooltipPosition::Bottom);
}

Element styles_row(bool urdu, const context::row::Styles& on) {
  const auto medium = [](bool italic) {
    return toolkit::Font{"Figtree", toolkit::Weight::Medium, italic};
  };
  // The last argument of each button is an Emphasis with just one flag set, in the order bold,
  // italic, underline. Each press therefore asks for one style to be toggled and names no other.
  std::vector<Element> buttons{
      style_button(urdu, "B", {"Figtree", toolkit::Weight::Bold, false}, false, on.bold,
                   (urdu ? i18n::UR : i18n::EN).bold, {true, false, false}),
      style_button(urdu, "I", medium(true), false, on.italic, (urdu ? i18n::UR : i18n::EN).italic,
                   {false, true, false}),
      style_button(urdu, "U", medium(false), true, on.underline,
                   (urdu ? i18n::UR : i18n::EN).underline, {false, false, true})};
  if (urdu) std::ranges::reverse(buttons);
  return toolkit::container(
      toolkit::row(std::move(buttons), {.spacing = 4}),
      {.padding = {2, 6, 2, 6}, .width = Fill, .align_x = urdu ? Align::End : Align::Start});
}

// Turns each row into its element and finds the highlighted one by counting enabled items only.
// With an enabled item, a rule, a disabled item and another enabled item, a highlight of 1 lights
// the fourth row: the count is 1 after the first, and neither the rule nor the disabled item
// raises it.
Element context_panel(const App& app, const std::vector<context::Row>& rows) {
  // The keyboard's row among the enabled ones; past every row when none is marked.
  const std::size_t highlight = app.context_menu && app.context_menu->highlight
                                    ? *app.context_menu->highlight
                                    : std::size_t(-1);
  std::vector<Element> column;
  std::size_t enabled = 0;
  for (const auto& r : rows) {
    if (const auto* item = std::get_if<context::row::Item>(&r)) {
      // The comparison comes before the count goes up, since the highlight counts from zero. A
      // disabled item is never lit, even when the count happens to match.
      const bool lit = item->message && highlight == enabled;
      if (item->message) ++enabled;
      column.push_back(item_row(app, *item, lit));
    } else if (const auto* styles = std::get_if<context::row::Styles>(&r)) {
      column.push_back(styles_row(app.is_urdu(), *styles));
    } else {
      // Whatever is neither an item nor the styles row is drawn as a rule. The height of 9 is the
      // padding of 4 above and below plus 1 for the line.
      column.push_back(toolkit::container(
          ui::rule_h(), {.padding = {4, 8, 4, 8}, .width = Fill, .height = Fixed(9)}));
    }
  }
  return toolkit::container(toolkit::column(std::move(column), {.width = Fill}),
                            {.padding = {6}, .width = Fixed(272), .style = theme::raised});
}

}  // namespace

std::optional<Element> context_menu_layer(const App& app) {
  if (!app.context_menu) return std::nullopt;
  const auto rows = context::context_rows(app);
  // The height is worked out from the rows, not measured from the built panel. A change to the row
  // heights or padding above has to be matched there, or the menu is placed for the wrong size.
  const float h = context::height_estimate(rows);
  const auto& menu = *app.context_menu;
  const float s = app.shown_zoom() * page_geometry::kPxPerPt;
  const float pw = app.document.page_width * s, ph = app.document.page_height * s;
  // Pages stack with a margin of 32 above the first and a gap of 32 between them. At a scale of 1,
  // with pages 800 high, a press at y 100 on page 1 (the second) with the view scrolled by 500
  // gives 32 + 832 - 500 + 100 = 464.
  const float pressed_y = 32 + float(menu.page) * (ph + 32) - app.scroll_y + menu.y * s;
  const float x_on_page = menu.x * s;
  const bool urdu = app.is_urdu();
  const float viewport_w = app.viewport_width, viewport_h = app.viewport_height;
  // The callback below outlives this function and may run again for a new size. It therefore
  // captures values and a shared panel, holds no reference to the app, and must not move the panel
  // out.
  auto panel = std::make_shared<Element>(context_panel(app, rows));
  return toolkit::responsive([=](toolkit::Size size) {
    // A size reported as NaN would spoil all the arithmetic after it, so the app's last viewport
    // size takes its place, for each axis separately.
    const float w = std::isnan(size.width) ? viewport_w : size.width;
    const float v = std::isnan(size.height) ? viewport_h : size.height;
    // The page is centred together with its margins of 32 on both sides. In a width of 1000, a
    // page 600 wide starts at (1000 - 664) / 2 + 32 = 200; one 1200 wide would give a negative
    // offset, which is held at 0, so it starts at 32.
    const float pressed_x = std::max((w - (pw + 64)) / 2, 0.0f) + 32 + x_on_page;
    const auto at = context::menu_origin(urdu, pressed_x, pressed_y, w, v, h);
    // The container fills the surface, and its top and left padding alone carry the panel to the
    // chosen origin.
    return toolkit::container(toolkit::opaque(*panel),
                              {.padding = {at.y, 0, 0, at.x}, .width = Fill, .height = Fill});
  });
}

}  // namespace vorlan::view
