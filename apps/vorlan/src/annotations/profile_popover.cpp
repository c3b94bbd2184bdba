// The character profile popover: the memo card of a character's profile, with the names it goes
// by, its read-aloud voice and every line it speaks.
#include "annotations/profile_popover.hpp"

#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include <toolkit/virtual_list.hpp>

#include "annotations/annotation_pieces.hpp"
#include "annotations/memo_panel.hpp"
#include "app/window/window.hpp"
#include "interface/fit_text.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/pieces.hpp"
#include "interface/row_heights.hpp"
#include "interface/strings/strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/theme/theme_styles.hpp"
#include "interface/ui.hpp"
#include "rail/rail_data.hpp"
#include "readthrough/views/view.hpp"

namespace vorlan::view {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using vorlan_core::element::ElementKind;
using vorlan_core::text::to_upper;

std::vector<std::string> other_character_names(const App& app, std::string_view profile) {
  const std::string own = to_upper(profile);
  std::vector<std::string> names;
  const auto characters = app.editor.characters();
  for (const auto& c : *characters)
    if (to_upper(c.name) != own) names.push_back(c.name);
  const bool arabic = ui::has_arabic_script(profile);
  std::ranges::stable_sort(names, [arabic](const std::string& a, const std::string& b) {
    const bool a_other = ui::has_arabic_script(a) != arabic;
    const bool b_other = ui::has_arabic_script(b) != arabic;
    return a_other && !b_other;
  });
  if (names.size() > 6) names.resize(6);
  return names;
}

namespace {

std::uint64_t words_of(const std::vector<vorlan_core::stats::Speech>& speeches) {
  std::uint64_t words = 0;
  for (const auto& speech : speeches)
    for (const auto& line : speech.lines) {
      if (line.kind == ElementKind::Parenthetical) continue;
      bool in_word = false;
      for (std::size_t at = 0; at < line.text.size();) {
        const bool space =
            vorlan_core::text::is_white_space(vorlan_core::text::next(line.text, at));
        if (!space && !in_word) ++words;
        in_word = !space;
      }
    }
  return words;
}

}  // namespace

std::uint64_t speech_words(const App& app, std::string_view profile) {
  return words_of(vorlan_core::stats::speeches(app.editor.script, profile));
}

namespace {

// A chip's room beside its name: the mark, the gap before it and the padding at both ends.
constexpr float kChipFrame = 12 + 6 + 2 * 10;
constexpr float kChipSpacing = 6;

float chip_width(const std::string& name, bool linked) {
  return ui::line_width(to_upper(name), linked, 12) + kChipFrame;
}

// The name cut with "…" to `room`, the widest a chip may be.
Element name_chip(const App& app, const std::string& name, bool linked, float room) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  Element label = ui::any_script(fit_line(to_upper(name), linked, 12, room - kChipFrame),
                                 linked ? p.text : p.text_secondary, linked, 12);
  Element mark = ui::icon(linked ? annotation::cross() : annotation::add(), p.text_tertiary, 12);
  Element inner = reading_row(urdu, {std::move(label), std::move(mark)},
                              {.spacing = 6, .align_y = Align::Center});
  const auto link = NameLink{*app.profile, name};
  Element chip = toolkit::button(
      toolkit::container(std::move(inner), {.height = Fill, .align_y = Align::Center}),
      {.on_press = std::any(linked ? Message::unlink_name(link) : Message::link_name(link)),
       .padding = {0, 10},
       .height = Fixed(26),
       .style = theme::choice(linked)});
  return kit::tip_at(urdu, std::move(chip),
                     linked ? i18n::strings_for(app.ui_language).not_same_character
                            : i18n::strings_for(app.ui_language).same_character,
                     std::nullopt, toolkit::TooltipPosition::Bottom);
}

Element also_group(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto* profile = app.editor.script.profile(*app.profile);
  std::vector<std::pair<std::string, bool>> names;  // each name, and whether it is linked
  if (profile)
    for (const auto& name : profile->also) names.emplace_back(name, true);
  for (const auto& name : other_character_names(app, *app.profile)) names.emplace_back(name, false);
  if (names.empty()) return toolkit::space(Fixed(0), Fixed(0));

  // As many chips a row as its width holds; a name wider than a row alone is cut with "…".
  const kit::Panel card{};
  const float room = card.width - 2 * card.padding;
  std::vector<Element> rows, row;
  float used = 0;
  for (const auto& [name, linked] : names) {
    const float w = std::min(chip_width(name, linked), room);
    if (!row.empty() && used + kChipSpacing + w > room) {
      rows.push_back(reading_row(urdu, std::move(row), {.spacing = kChipSpacing}));
      row.clear();
      used = 0;
    }
    used += (row.empty() ? 0 : kChipSpacing) + w;
    row.push_back(name_chip(app, name, linked, room));
  }
  rows.push_back(reading_row(urdu, std::move(row), {.spacing = kChipSpacing}));
  Element note = annotation::plain(i18n::strings_for(app.ui_language).also_written_as_note, 11,
                                   p.text_tertiary);
  return toolkit::column({kit::section(urdu, i18n::strings_for(app.ui_language).also_written_as),
                          ui::aligned(urdu, toolkit::column(std::move(rows), {.spacing = 6})),
                          ui::aligned(urdu, std::move(note))},
                         {.spacing = 6, .width = Fill});
}

std::optional<Element> voice_group(const App& app) {
  const auto& rt = app.read_through;
  if (!rt.key_state.loaded || !rt.key_state.text) return std::nullopt;
  const bool urdu = app.is_urdu();
  const auto& script = app.editor.script;
  const std::string speaker = to_upper(script.who(*app.profile));
  const auto* profile = script.profile(*app.profile);
  std::optional<std::string> voice = profile ? profile->voice : std::nullopt;
  const std::optional<std::string> shown = voice ? rt.voice_name(*voice) : std::nullopt;
  const readthrough::Choosing choosing = readthrough::lines::Character{speaker};
  std::vector<Element> rows{reading_row(
      urdu,
      {annotation::plain(i18n::strings_for(app.ui_language).voice, 12, theme::p().text_secondary),
       toolkit::space(Fill), readthrough::view::voice_button(app, shown, choosing)},
      {.width = Fill, .align_y = Align::Center})};
  if (rt.choosing && *rt.choosing == choosing)
    rows.push_back(readthrough::view::voice_list(app, choosing, voice));
  return toolkit::column(std::move(rows), {.spacing = 4, .width = Fill});
}

// For every block, the scene it lies in as an ordinal among the headings; one walk for all the
// speeches of the list.
std::vector<std::optional<std::size_t>> block_scenes(
    const std::vector<vorlan_core::script::Block>& blocks) {
  std::vector<std::optional<std::size_t>> out;
  out.reserve(blocks.size());
  std::optional<std::size_t> scene;
  std::size_t position = 0;
  for (const auto& block : blocks) {
    if (block.kind == ElementKind::SceneHeading) scene = position++;
    out.push_back(scene);
  }
  return out;
}

Element speech_row(const App& app, const vorlan_core::stats::Speech& speech,
                   std::optional<std::size_t> scene, const std::vector<std::string>& labels) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  Element capsule = scene && *scene < labels.size() && !labels[*scene].empty()
                        ? view::capsule(urdu, labels[*scene], false)
                        : toolkit::space(Fixed(26), Fixed(0));
  std::vector<Element> lines;
  for (const auto& line : speech.lines) {
    const bool paren = line.kind == ElementKind::Parenthetical;
    lines.push_back(ui::aligned(urdu, ui::paragraph(line.text, paren ? p.text_tertiary : p.text,
                                                    paren ? 12.0f : 13.0f, 280)));
  }
  Element inner = reading_row(
      urdu, {std::move(capsule), toolkit::column(std::move(lines), {.spacing = 2, .width = Fill})},
      {.spacing = 10, .width = Fill, .align_y = Align::Start});
  return toolkit::button(std::move(inner),
                         {.on_press = std::any(Message::panel_jump(std::size_t(speech.cue))),
                          .padding = {6, 8},
                          .width = Fill,
                          .style = theme::row_item(false)});
}

// The width the list gives a row: the popover card's, within its padding, less the scroll
// bar's strip (a list long enough to be measured is long enough to scroll).
constexpr float kRowWidth = 380 - 2 * 18 - 10;
constexpr float kRowGap = 2;

// A row's height, measured once for what it shows.
float speech_height(const App& app, const vorlan_core::stats::Speech& speech,
                    std::optional<std::size_t> scene, const std::vector<std::string>& labels) {
  std::string key = scene && *scene < labels.size() ? labels[*scene] : std::string();
  for (const auto& line : speech.lines)
    (key += char(line.kind == ElementKind::Parenthetical ? '\x1e' : '\x1f')) += line.text;
  key += char(app.ui_language);
  return ui::row_height(std::move(key), kRowWidth,
                        [&] { return speech_row(app, speech, scene, labels); });
}

// The open profile's speeches, kept with the rail's data while no block changed and the names
// the profiles link stay: typing into the profile finds them again in no time. Only a profile
// that links names decides who speaks a cue; the first letter typed into a new profile (which
// makes its record) or the last one taken out (which drops it) leaves the speeches as they were.
ProfileSpeeches& profile_speeches(const App& app) {
  const auto& script = app.editor.script;
  std::string names = *app.profile;
  for (const auto& profile : script.profiles) {
    if (profile.also.empty()) continue;
    (names += '\x1e') += profile.name;
    for (const auto& other : profile.also) (names += '\x1f') += other;
  }
  const auto data = kept_rail_data(app);
  auto& kept = data->speeches;
  if (kept && kept->names == names) return *kept;
  kept.emplace();
  kept->names = std::move(names);
  kept->speeches = vorlan_core::stats::speeches(script, *app.profile);
  kept->words = words_of(kept->speeches);
  const auto scenes = block_scenes(script.blocks);
  // A cue past the last block (a list older than the script) counts in the last scene.
  kept->scenes.reserve(kept->speeches.size());
  for (const auto& speech : kept->speeches)
    kept->scenes.push_back(scenes.empty()
                               ? std::nullopt
                               : scenes[std::min<std::size_t>(speech.cue, scenes.size() - 1)]);
  return *kept;
}

Element lines_group(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& p = theme::p();
  const auto& s = i18n::strings_for(app.ui_language);
  // Held while the frame is built: a letter that changes a block makes the rail's data anew.
  const auto data = kept_rail_data(app);
  ProfileSpeeches& kept = profile_speeches(app);
  const auto& speeches = kept.speeches;
  const std::string count = s.speeches(app.ui_language, speeches.size()) +
                            std::string(s.separator) + s.words_count(app.ui_language, kept.words);
  const auto& labels = data->labels;
  // Only the rows in sight (and a margin) are built and laid out; the others stand as spaces
  // of their height, measured once and kept with the speeches for the language.
  if (kept.language != std::uint8_t(app.ui_language) || kept.pitches.size() != speeches.size()) {
    kept.pitches.clear();
    kept.pitches.reserve(speeches.size());
    kept.total = 0;
    for (std::size_t i = 0; i < speeches.size(); ++i) {
      kept.pitches.push_back(speech_height(app, speeches[i], kept.scenes[i], labels) +
                             (i + 1 < speeches.size() ? kRowGap : 0));
      kept.total += kept.pitches.back();
    }
    kept.language = std::uint8_t(app.ui_language);
  }
  const std::vector<float>& pitches = kept.pitches;
  const float total = kept.total;
  // What the card holds above the list (its place, title, text area, hint and the other
  // groups) takes about 470 px of the canvas; the list has the rest, at most 340 px.
  const float cap = std::clamp(app.viewport_height - 470.0f, 60.0f, 340.0f);
  const auto& seen = app.popover_list;
  const float visible = seen.bounds.height > 0 ? seen.bounds.height : cap;
  const float offset = std::clamp(seen.offset.y, 0.0f, std::max(total - visible, 0.0f));
  std::vector<Element> rows = toolkit::virtual_rows(
      pitches, offset, visible, 300, [&](std::size_t i, std::vector<Element>& out) {
        Element row = speech_row(app, speeches[i], kept.scenes[i], labels);
        if (i + 1 < speeches.size())
          row = toolkit::column({std::move(row), toolkit::space(Fill, Fixed(kRowGap))},
                                {.width = Fill});
        out.push_back(std::move(row));
      });
  Element list = toolkit::container(
      toolkit::scrollable(toolkit::column(std::move(rows), {.width = Fill}),
                          {.scrollbar = {10, 0, 10, true},
                           .on_scroll =
                               [](const toolkit::Viewport& v) {
                                 return std::any(Message::popover_list_scrolled(v));
                               },
                           .width = Fill,
                           .style = theme::scrollbar}),
      {.width = Fill, .max_height = cap});
  return toolkit::column(
      {ui::rule_h(),
       kit::section(urdu, s.every_line, annotation::figure(count, 11, p.text_tertiary)),
       std::move(list)},
      {.spacing = 10, .width = Fill});
}

}  // namespace
}  // namespace vorlan::view

namespace vorlan {

Element App::profile_view() const {
  const auto& t = i18n::strings_for(ui_language);
  std::vector<Element> groups{view::also_group(*this)};
  if (auto voice = view::voice_group(*this)) groups.push_back(std::move(*voice));
  groups.push_back(view::lines_group(*this));
  return view::memo_panel(
      *this, {.title = vorlan_core::text::to_upper(*profile),
              .icon = view::annotation::person(),
              .content = &profile_area,
              .id = "character-profile",
              .placeholder = t.profile_placeholder,
              .on_edit = &Message::profile_edit,
              .hint = t.profiles_note,
              .extra = toolkit::column(std::move(groups), {.spacing = 16, .width = toolkit::Fill}),
              .beside_rail = rail_shown && !focus_mode});
}

}  // namespace vorlan
