// The rail's body: the episode switcher of a serial, the tab strip, the list of the chosen tab,
// a rule and the progress block.
#include "rail/rail_parts.hpp"

#include <vorlan_core/text.hpp>

#include <toolkit/memo.hpp>

#include <algorithm>
#include <cmath>

#include "interface/strings/i18n.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Shrink;

std::optional<std::size_t> typing_block(const App& app) {
  const auto& sel = app.editor.selection;
  if (!sel.is_collapsed()) return std::nullopt;
  const auto& blocks = app.editor.script.blocks;
  if (sel.focus.block >= blocks.size()) return std::nullopt;
  if (sel.focus.offset != blocks[sel.focus.block].text.size()) return std::nullopt;
  return sel.focus.block;
}

namespace {

// The list without the entries whose only block is the typing block; the shared list itself
// when nothing drops.
template <class T, class Blocks>
std::shared_ptr<const std::vector<T>> without_typing(std::shared_ptr<const std::vector<T>> list,
                                                     std::optional<std::size_t> typing,
                                                     Blocks blocks) {
  if (!typing || !list) return list;
  const auto only_typing = [&](const T& entry) {
    const auto& b = blocks(entry);
    return b.size() == 1 && b.front() == *typing;
  };
  if (std::ranges::none_of(*list, only_typing)) return list;
  auto kept = std::make_shared<std::vector<T>>();
  for (const auto& entry : *list)
    if (!only_typing(entry)) kept->push_back(entry);
  return kept;
}

}  // namespace

RailFrame rail_frame(const App& app) {
  RailFrame f;
  f.rtl = app.is_urdu();
  f.strings = &i18n::strings_for(app.ui_language);
  const auto& script = app.editor.script;
  f.data = kept_rail_data(app);
  f.scenes = f.data->scenes;
  f.labels = f.data->labels;
  f.blank = std::ranges::all_of(
      script.blocks, [](const auto& b) { return vorlan_core::text::trim(b.text).empty(); });
  const auto typing = typing_block(app);
  f.characters = without_typing(
      app.editor.characters(), typing, [](const auto& c) -> const auto& { return c.cues; });
  f.places = without_typing(
      app.editor.locations(), typing, [](const auto& p) -> const auto& { return p.scenes; });
  return f;
}

Element rail_empty(bool rtl, std::string_view title, std::string_view hint) {
  const auto& p = theme::p();
  return toolkit::column({ui::aligned(rtl, ui::strong(title, p.text_secondary, 13)),
                          ui::aligned(rtl, ui::label(hint, p.text_tertiary, 12))},
                         {.spacing = 6, .padding = {8, 18, 8, 18}, .width = Fill});
}

namespace {

// The tab strip's side padding and the spacing of its tabs; a tab's side padding and the gap
// between its label and its count, at most and at least. In pixels.
constexpr float kStripInset = 8, kTabSpacing = 2, kTabPadding = 10, kLeastTabPadding = 2,
                kTabGap = 6, kLeastTabGap = 2;

struct Tab {
  std::uint8_t tab = 0;
  std::string_view label;
  std::string count;
};

// The tab's label, as wide as it is in bold (which the steady label reserves), and its count,
// with a pixel each for the layout's rounding up of text widths.
float tab_width(const Tab& t) {
  return ui::line_width(t.label, true, 12) + ui::line_width(t.count, false, 11) + 2;
}

Element tab_button(const App& app, const Tab& t, float side, float gap) {
  const auto& p = theme::p();
  const auto tab = t.tab;
  const bool selected = app.rail_tab == tab || (tab == 0 && app.rail_tab > 2);
  Element name = ui::centred_in_control(
      t.label, ui::steady_label(t.label, selected, selected ? p.text : p.text_tertiary, 12));
  Element figure = ui::label(t.count, p.text_tertiary, 11);
  std::vector<Element> parts{std::move(name), std::move(figure)};
  if (app.is_urdu()) std::ranges::reverse(parts);
  return toolkit::button(
      toolkit::row(std::move(parts),
                   {.spacing = gap, .height = Fill, .align_y = toolkit::Align::Center}),
      {.on_press = std::any(Message::set_rail_tab(tab)),
       .padding = {0, side, 0, side},
       .height = Fixed(26),
       .style = theme::row_item(selected)});
}

Element build_tab_strip(const App& app, const RailFrame& f) {
  const auto& s = *f.strings;
  const auto lang = app.ui_language;
  const Tab three[] = {
      {0, s.scenes, i18n::number(lang, f.blank ? 0 : f.scenes.size())},
      {1, s.characters, i18n::number(lang, f.characters ? f.characters->size() : 0)},
      {2, s.places, i18n::number(lang, f.places ? f.places->size() : 0)}};
  // A narrow rail takes the room from the tabs' side padding, then from the gap between label
  // and count, down to a few pixels each.
  float inner = 0;
  for (const auto& t : three) inner += tab_width(t);
  const float room = app.rail_width - 2 * kStripInset - 2 * kTabSpacing - inner;
  const float side =
      std::clamp(std::floor((room - 3 * kTabGap) / 6), kLeastTabPadding, kTabPadding);
  const float gap = std::clamp(std::floor((room - 6 * side) / 3), kLeastTabGap, kTabGap);
  std::vector<Element> tabs;
  for (const auto& t : three) tabs.push_back(tab_button(app, t, side, gap));
  if (f.rtl) std::ranges::reverse(tabs);
  return toolkit::container(toolkit::row(std::move(tabs), {.spacing = kTabSpacing}),
                            {.padding = {0, kStripInset, 8, kStripInset},
                             .width = Fill,
                             .height = Fixed(34),
                             .align_x = f.rtl ? toolkit::Align::End : toolkit::Align::Start});
}

// The tab strip, built again only when what it shows changes: the language and look, the tab
// chosen, the rail's width and the three counts.
Element tab_strip(const App& app, const RailFrame& f) {
  toolkit::MemoKey k;
  k.add(std::uint64_t(app.ui_language)).add(std::uint64_t(theme::MODE)).add(theme::CONTRAST);
  k.add(std::uint64_t(app.rail_tab)).add(app.rail_width).add(f.blank);
  k.add(std::uint64_t(f.scenes.size()))
      .add(std::uint64_t(f.characters ? f.characters->size() : 0))
      .add(std::uint64_t(f.places ? f.places->size() : 0));
  auto& kept = f.data->tabs;
  if (!kept || kept->key != k.value)
    kept = RailData::KeptElement{k.value, std::make_shared<const Element>(build_tab_strip(app, f))};
  return toolkit::shared(kept->element);
}

// Characters and places scroll in the toolkit's default bar; the scene list brings its own.
Element list_scrollable(std::vector<Element> rows) {
  return toolkit::scrollable(
      toolkit::column(std::move(rows), {.spacing = 2, .padding = {0, 8, 0, 8}, .width = Fill}),
      {.height = Fill, .style = theme::scrollbar});
}

Element list_slot(const App& app, const RailFrame& f) {
  const auto& s = *f.strings;
  switch (app.rail_tab) {
    case 1:
      if (!f.characters || f.characters->empty())
        return rail_empty(f.rtl, s.no_one_speaks_yet, s.characters_hint);
      return list_scrollable(character_rows(app, f));
    case 2:
      if (!f.places || f.places->empty()) return rail_empty(f.rtl, s.no_places_yet, s.places_hint);
      return list_scrollable(place_rows(f));
    default:
      if (f.scenes.empty() || f.blank) return rail_empty(f.rtl, s.no_scenes_yet, s.scenes_hint);
      return scene_list(app, f);
  }
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

Element App::rail() const {
  const view::RailFrame frame = view::rail_frame(*this);
  Element switcher =
      serial ? view::episode_switcher(*this) : toolkit::space(toolkit::Shrink, toolkit::Fixed(0));
  Element list = toolkit::container(view::list_slot(*this, frame),
                                    {.width = toolkit::Fill, .height = toolkit::Fill});
  return toolkit::column(
      toolkit::elements(std::move(switcher), view::tab_strip(*this, frame), std::move(list),
                        ui::rule_h(), view::progress_block(*this)),
      {.width = toolkit::Fill, .height = toolkit::Fill});
}

}  // namespace vorlan
