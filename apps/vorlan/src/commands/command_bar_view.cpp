// The command bar: a sheet near the top of the window with the query field over the filtered
// rows (an icon or a scene's label, the title with the matched characters in the accent text
// colour, the shortcut or the scene's page). Under Urdu each row reads from the right.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include <toolkit/virtual_list.hpp>

#include "app/app.hpp"
#include "commands/command_bar.hpp"
#include "commands/command_bar_view.hpp"
#include "commands/command_icons.hpp"
#include "interface/field/field.hpp"
#include "interface/field_align.hpp"
#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "rail/rail_data.hpp"

namespace vorlan::view {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Padding;
using toolkit::Shrink;

namespace {

// The sheet's width and its greatest height, and the scroll bar's strip beside the rows.
constexpr float kBarWidth = 640;
constexpr float kSheetHeight = 470;
constexpr float kScrollStrip = 10;

Element input_row(const App& app) {
  const bool urdu = app.is_urdu();
  const std::string query = app.command_bar ? app.command_bar->query : "";
  // A right-to-left placeholder is drawn clear of the field's edge.
  const std::string placeholder =
      (urdu ? "\u2009\u2009\u2009" : "") +
      std::string(i18n::strings_for(app.ui_language).command_placeholder);
  field::Field f(placeholder, query);
  f.id("command-input")
      .on_input([](std::string s) { return Message::command_input(std::move(s)); })
      .on_submit(Message::command_run(std::nullopt))
      .text_size(16)
      .line_height({field::LineHeight::Kind::Relative, 2.2f})
      .padding({3, 12, 3, 12})
      .style(&theme::search_input)
      .align_x(text_alignment(query, urdu));
  std::vector<Element> children{ui::icon(icons::magnifier(), theme::p().text_tertiary, 18),
                                f.into_element(), ui::keycap("Esc")};
  if (urdu) std::swap(children.front(), children.back());
  return toolkit::row(
      std::move(children),
      {.spacing = 10, .padding = Padding(6, 16), .width = Fill, .align_y = Align::Center});
}

// The printed label of the page on which the scene of that ordinal starts; "1" when unknown.
std::string scene_page(const App& app, const RailData& data, std::int64_t ordinal) {
  const auto at = std::size_t(std::max<std::int64_t>(ordinal, 0));
  if (at < data.scenes.size())
    if (auto label = app.document.printed_page_of_block(data.scenes[at].index)) return *label;
  return "1";
}

Element heading(bool urdu, std::string_view text) {
  return toolkit::container(kit::section(urdu, text), {.padding = Padding(0, 10),
                                                       .width = Fill,
                                                       .height = Fixed(commands::kRowHeight),
                                                       .align_y = Align::Center});
}

Element command_row(const App& app, const commands::Entry& entry, std::string_view query,
                    const RailData& data, std::size_t position, bool selected) {
  const std::vector<std::string>& labels = data.labels;
  const bool urdu = app.is_urdu();
  const i18n::Strings& s = i18n::strings_for(app.ui_language);
  const auto& c = theme::p();
  const bool scene = entry.code.op == 70;
  Element leading = [&] {
    if (scene) {
      const auto ordinal = std::size_t(std::max<std::int64_t>(entry.code.int_value(), 0));
      return capsule(urdu, ordinal < labels.size() ? labels[ordinal] : "", selected);
    }
    return toolkit::container(
        ui::icon(command_icon(entry.code), selected ? c.accent_text : c.text_tertiary, 16),
        {.width = Fixed(26), .align_x = Align::Center});
  }();
  Element title =
      ui::aligned(urdu, command_title(entry.title, query, selected ? c.text : c.text_secondary));
  Element trailing = [&] {
    if (scene)
      return ui::label(s.page_label(app.ui_language, scene_page(app, data, entry.code.int_value())),
                       c.text_tertiary, 11);
    if (entry.shortcut) return ui::keycap(shortcuts::keys("⌘" + std::string(*entry.shortcut)));
    return toolkit::space(Fixed(0), Fixed(0));
  }();
  std::vector<Element> children{std::move(leading), std::move(title), std::move(trailing)};
  if (urdu) std::swap(children.front(), children.back());
  return toolkit::button(
      toolkit::row(std::move(children),
                   {.spacing = 10, .width = Fill, .height = Fill, .align_y = Align::Center}),
      {.on_press = std::any(Message::command_run(position)),
       .padding = Padding(0, 10),
       .width = Fill,
       .height = Fixed(commands::kRowHeight),
       .style = theme::row_item(selected)});
}

Element rows(const App& app) {
  const bool urdu = app.is_urdu();
  const std::string_view query = app.command_bar ? std::string_view(app.command_bar->query) : "";
  const std::size_t selected = app.command_bar ? app.command_bar->row : 0;
  const commands::Filtered f = app.filtered_commands();
  std::vector<Element> list;
  if (f.order.empty()) {
    list.push_back(toolkit::container(
        // The table holds the sentence without its full stop.
        ui::label(std::string(i18n::strings_for(app.ui_language).nothing_matches) +
                      (urdu ? "\u06D4" : "."),
                  theme::p().text_tertiary, 13),
        {.padding = Padding(22, 16), .width = Fill, .align_x = Align::Center}));
  }
  // The scene labels as the rail keeps them while no block changes.
  const auto data = kept_rail_data(app);
  const auto& s = i18n::strings_for(app.ui_language);
  // The rows drawn begin at the bar's first: the highlighted row is among them.
  const std::size_t first =
      app.command_bar && app.command_bar->first < f.order.size() ? app.command_bar->first : 0;
  const auto above = commands::headings(f, query, first);
  // Only the rows in sight (and a margin) are built; the others stand as spaces of their pitch
  // (a row, its heading above it, the gap below), all of one height. The highlighted row is
  // built too, for the frame before the list scrolls to it.
  constexpr float pitch = commands::kRowHeight + commands::kRowGap;
  std::vector<float> pitches;
  pitches.reserve(above.size());
  for (std::size_t k = 0; k < above.size(); ++k)
    pitches.push_back((above[k] != commands::Heading::None ? pitch : 0) + commands::kRowHeight +
                      (k + 1 < above.size() ? commands::kRowGap : 0));
  const auto& seen = app.popover_list;
  const float visible = seen.bounds.height > 0 ? seen.bounds.height : kSheetHeight;
  const float top = std::max(0.0f, seen.offset.y - commands::kListPadding);
  toolkit::RowWindow window =
      toolkit::rows_within(pitches, top - 2 * pitch, top + visible + 2 * pitch);
  if (selected >= first && selected - first < above.size()) {
    const std::size_t k = selected - first;
    if (k < window.first || k >= window.end) {
      const std::size_t a = std::min(window.first, k), b = std::max(window.end, k + 1);
      float before = 0, after = 0;
      for (std::size_t i = 0; i < a; ++i) before += pitches[i];
      for (std::size_t i = b; i < pitches.size(); ++i) after += pitches[i];
      window = {a, b, before, after};
    }
  }
  std::vector<Element> built = toolkit::virtual_rows(window, [&](std::size_t k,
                                                                 std::vector<Element>& out) {
    const std::size_t position = first + k;
    std::vector<Element> parts;
    if (above[k] != commands::Heading::None) {
      parts.push_back(heading(urdu, above[k] == commands::Heading::Scenes ? s.scenes : s.actions));
      parts.push_back(toolkit::space(Fill, Fixed(commands::kRowGap)));
    }
    Element row =
        command_row(app, f.entry(f.order[position]), query, *data, position, position == selected);
    row.id = "command-row-" + std::to_string(position);
    parts.push_back(std::move(row));
    if (k + 1 < above.size()) parts.push_back(toolkit::space(Fill, Fixed(commands::kRowGap)));
    if (parts.size() == 1) {
      out.push_back(std::move(parts.front()));
      return;
    }
    out.push_back(toolkit::column(std::move(parts), {.spacing = 0, .width = Fill}));
  });
  for (auto& e : built) list.push_back(std::move(e));
  // A list taller than the whole sheet overflows: its rows are set at once in the width the
  // scroll bar's strip leaves, so that the list laid out again in that width (as a scrollable
  // whose bar stands beside its rows does) meets the texts already shaped for it.
  float extent = 2 * commands::kListPadding;
  for (const float p : pitches) extent += p;
  const bool overflows = !f.order.empty() && extent > kSheetHeight;
  return toolkit::scrollable(
      toolkit::column(std::move(list),
                      {.padding = Padding(commands::kListPadding),
                       .width = overflows ? Fixed(kBarWidth - kScrollStrip) : Fill}),
      {.id = "command-rows",
       .scrollbar = {kScrollStrip, 0, kScrollStrip, true},
       // The bar reads where the list stands and how high it shows, never its content's extent:
       // a report that differs from what this view was built with only in the rows' extent (the
       // list filtered anew by a letter) posts nothing, so that a letter builds one view.
       .on_scroll =
           [offset = seen.offset, bounds = seen.bounds](const toolkit::Viewport& v) {
             if (v.offset == offset && v.bounds == bounds) return std::any();
             return std::any(Message::popover_list_scrolled(v));
           },
       .width = Fill,
       .height = Shrink,
       .style = &theme::scrollbar});
}

}  // namespace

Element command_title(std::string_view title, std::string_view query, toolkit::Color colour) {
  Element shown = ui::label(title, colour, 13);
  const auto matched = commands::matched_chars(title, query);
  auto& data = ui::text_data(shown);
  if (!matched || matched->empty() || data.spans.size() != 1 ||
      !data.spans[0].text.ends_with(title))
    return shown;
  // The label may lead with a mark or a thin space: the matched positions count in the title.
  const std::string lead = data.spans[0].text.substr(0, data.spans[0].text.size() - title.size());
  std::vector<toolkit::Span> spans;
  const toolkit::Color accent = theme::p().accent_text;
  std::size_t index = 0, next_match = 0;
  bool in_match = false;
  for (std::size_t at = 0; at < title.size(); ++index) {
    const std::size_t start = at;
    vorlan_core::text::next(title, at);
    const bool hit = next_match < matched->size() && (*matched)[next_match] == index;
    if (hit) ++next_match;
    if (spans.empty() || hit != in_match) spans.push_back({.color = hit ? accent : colour});
    in_match = hit;
    spans.back().text.append(title.substr(start, at - start));
  }
  // Spans apart in colour alone are shaped as one: a word split by the match keeps its joins.
  spans.front().text.insert(0, lead);
  data.spans = std::move(spans);
  return shown;
}

}  // namespace vorlan::view

namespace vorlan {

Element App::command_bar_view() const {
  Element content = toolkit::column({view::input_row(*this), ui::rule_h(), view::rows(*this)},
                                    {.width = toolkit::Fixed(view::kBarWidth)});
  return kit::sheet(std::move(content), 96, view::kSheetHeight,
                    std::any(Message::close_overlays()));
}

}  // namespace vorlan
