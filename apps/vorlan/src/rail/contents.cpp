// The scene strip at the start edge of the pages while the rail is hidden: a column of marks, one
// for each scene or run of scenes, that unfolds into the list of scene places while the pointer
// is over it.
#include <vorlan_core/heading.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include <toolkit/virtual_list.hpp>

#include "app/app.hpp"
#include "interface/fit_text.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "page/canvas.hpp"
#include "rail/rail_data.hpp"

namespace vorlan {
namespace {

using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;

constexpr std::size_t kMostMarks = 32;
// An unfolded row's height and the gap below it, the list's inset, and how far beyond its
// visible part rows are built, in pixels.
constexpr float kRowHeight = 32, kRowGap = 2, kListInset = 6, kBuiltMargin = 320;

Element mark(bool urdu, std::size_t scene, bool current) {
  Element bar = toolkit::container(toolkit::space(),
                                   {.width = Fixed(current ? 18.0f : 10.0f),
                                    .height = Fixed(2),
                                    .style = [current](const toolkit::Theme&) {
                                      const auto& p = theme::p();
                                      return toolkit::ContainerStyle{
                                          .background = current ? p.accent : p.border_strong,
                                          .border = {.radius = toolkit::Radius{1}}};
                                    }});
  Element slot = toolkit::container(std::move(bar),
                                    {.width = Fill,
                                     .height = Fixed(8),
                                     .align_x = urdu ? toolkit::Align::End : toolkit::Align::Start,
                                     .align_y = toolkit::Align::Center});
  // The button itself draws nothing: the bar is the mark.
  return toolkit::button(std::move(slot),
                         {.on_press = std::any(Message::go_to_scene(scene)),
                          .padding = {0},
                          .width = Fixed(24),
                          .height = Fixed(8),
                          .style = [](const toolkit::Theme&, toolkit::ButtonStatus) {
                            return toolkit::ButtonStyle{};
                          }});
}

// The place of the heading in capitals, else the whole heading, else the stand-in text.
std::pair<std::string, bool> scene_name(const vorlan_core::script::Script& script,
                                        std::string_view heading, bool urdu) {
  const auto parts = vorlan_core::heading::parts_in(heading, script.vocabulary);
  if (parts && !parts->location.empty())
    return {vorlan_core::text::to_upper(parts->location), true};
  const auto trimmed = vorlan_core::text::trim(heading);
  if (!trimmed.empty()) return {vorlan_core::text::to_upper(trimmed), true};
  return {std::string((urdu ? i18n::UR : i18n::EN).scene_without_heading), false};
}

Element scene_row(const App& app, std::size_t scene, std::string_view heading,
                  std::string_view label, bool active) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  auto [name, named] = scene_name(app.editor.script, heading, urdu);
  const toolkit::Color colour = !named ? p.text_tertiary : active ? p.text : p.text_secondary;
  // A long place ends in "…" within what the label leaves it.
  Element text =
      toolkit::responsive([name = std::move(name), colour, active, urdu](toolkit::Size size) {
        return toolkit::container(
            ui::any_script(view::fit_line(name, active, 13, size.width), colour, active, 13),
            {.width = Fill,
             .height = Fill,
             .align_x = urdu ? toolkit::Align::End : toolkit::Align::Start,
             .align_y = toolkit::Align::Center,
             .clip = true});
      });
  Element row = ui::mirrored(urdu, {view::capsule(urdu, label, active), std::move(text)});
  auto& props = std::get<toolkit::RowProps>(row.props);
  props.spacing = 10;
  props.height = Fill;
  props.align_y = toolkit::Align::Center;
  return toolkit::button(std::move(row), {.on_press = std::any(Message::go_to_scene(scene)),
                                          .padding = {0, 8},
                                          .width = Fill,
                                          .height = Fixed(kRowHeight),
                                          .style = theme::row_item(active)});
}

}  // namespace

Element App::contents() const {
  const auto& script = editor.script;
  const auto data = kept_rail_data(*this);
  const auto& scenes = data->scenes;
  const bool blank = std::ranges::all_of(
      script.blocks, [](const auto& b) { return vorlan_core::text::trim(b.text).empty(); });
  if (scenes.size() < 2 || blank) return toolkit::space(Shrink, Shrink);
  const bool urdu = is_urdu();
  const auto active = active_scene();

  const std::size_t n = scenes.size();
  const std::size_t step = (n + kMostMarks - 1) / kMostMarks;
  std::vector<Element> marks;
  for (std::size_t i = 0; i < n; i += step)
    marks.push_back(mark(urdu, i, active && i <= *active && *active < i + step));
  std::vector<Element> parts{toolkit::container(toolkit::column(std::move(marks), {.spacing = 2}),
                                                {.padding = {10, 12, 10, 12}})};

  if (contents_hover) {
    // Only the rows near the list's visible part are built; the rest stand as empty space.
    // Centred on the pages, it stops short of the format bar at their foot (18 px below it,
    // 44 px tall, and a gap of 8 above it).
    constexpr float kBarReach = 18 + 44 + 8;
    const float most = std::max(
        view::bottom_bar_shown(*this) ? viewport_height - 2 * kBarReach : viewport_height - 48,
        120.0f);
    // The list reports its scroll as the rail's list does, which is hidden while it shows.
    const float visible = rail_scroll_height > 0 ? rail_scroll_height : most - 2 * kListInset;
    std::vector<float> pitches(n, kRowHeight + kRowGap);
    pitches.back() = kRowHeight;
    std::vector<Element> rows = toolkit::virtual_rows(
        pitches, rail_scroll_offset, visible, kBuiltMargin,
        [&](std::size_t i, std::vector<Element>& out) {
          out.push_back(scene_row(
              *this, i, scenes[i].heading,
              i < data->labels.size() ? std::string_view(data->labels[i]) : std::string_view(),
              active == i));
          if (i + 1 < n) out.push_back(toolkit::space(Shrink, Fixed(kRowGap)));
        });
    Element list = toolkit::scrollable(
        toolkit::column(std::move(rows), {.width = Fill}),
        {.scrollbar = {6, 3, 6},
         .on_scroll =
             [](const toolkit::Viewport& v) { return std::any(Message::contents_scrolled(v)); },
         .width = Fill,
         .style = theme::scrollbar});
    // A layer over the pages and their bars: what it covers takes no pointer through it.
    parts.push_back(toolkit::opaque(toolkit::container(std::move(list), {.padding = {kListInset},
                                                                         .width = Fixed(264),
                                                                         .max_height = most,
                                                                         .style = theme::raised})));
  }
  Element row = ui::mirrored(urdu, std::move(parts));
  std::get<toolkit::RowProps>(row.props).align_y = toolkit::Align::Center;
  Element hover =
      toolkit::mouse_area(std::move(row), {.on_enter = std::any(Message::contents_hover(true)),
                                           .on_exit = std::any(Message::contents_hover(false))});
  return toolkit::container(std::move(hover),
                            {.width = Fill,
                             .height = Fill,
                             .align_x = urdu ? toolkit::Align::End : toolkit::Align::Start,
                             .align_y = toolkit::Align::Center});
}

}  // namespace vorlan
