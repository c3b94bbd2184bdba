// The voice chooser: gender and style filters over the account's voices and the library's Urdu
// voices, each row with its description and a button to hear its preview.
#include <algorithm>
#include <map>

#include "app/app.hpp"
#include "interface/icons.hpp"
#include "interface/kit/controls.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme_styles.hpp"
#include "readthrough/views/icons.hpp"
#include "readthrough/views/view.hpp"
#include "readthrough/views/view_detail.hpp"

namespace vorlan::readthrough::view {
namespace {

using eleven::Voice;
using toolkit::Fill;
using toolkit::Fixed;
using toolkit::Padding;

// The chip keeps no state of its own: `selected` comes from the application state on each build,
// and a press sends `message`, which changes what the next build shows.
Element filter_chip(std::string_view label, bool selected, Message message) {
  const auto& p = theme::p();
  return toolkit::button(ui::any_script(label, selected ? p.text : p.text_secondary, selected, 11),
                         {.on_press = std::any(std::move(message)),
                          .padding = Padding(3, 9),
                          .style = theme::filter_chip(selected)});
}

// The description words of the voices, most common first, at most eight.
std::vector<std::string> style_words(const ReadThrough& rt) {
  std::map<std::string, std::size_t> counts;
  for (const auto* list : {loaded(rt.voices), loaded(rt.library)}) {
    if (!list) continue;
    for (const auto& v : *list)
      if (!v.description.empty()) ++counts[v.description];
  }
  // The map hands the words over in alphabetical order and the stable sort keeps that order among
  // equal counts, so the chips do not change places between builds. With calm 2, deep 2 and warm 3
  // the result is warm, calm, deep.
  std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
  std::ranges::stable_sort(sorted,
                           [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < sorted.size() && i < 8; ++i) out.push_back(sorted[i].first);
  return out;
}

// Builds two rows of chips from rt.search (gender) and rt.filter (style), the same two fields that
// matches() tests. An empty optional stands for no restriction and lights the "any" chip of its
// row.
Element filters(const App& app) {
  const bool rtl = app.is_urdu();
  const auto& rt = app.read_through;
  const auto& strings = i18n::strings_for(app.ui_language);
  const auto gender = [&](std::string_view label, std::optional<std::string> value) {
    // Compared before `value` is moved into the message on the next line; the other way round the
    // chip would be tested against a moved-from string.
    const bool on = rt.search == value;
    return filter_chip(label, on, Message::read_voice_search(std::move(value)));
  };
  Element genders = detail::mirrored_row(
      rtl,
      {gender(strings.any_gender, std::nullopt), gender(strings.voice_female, "female"),
       gender(strings.voice_male, "male")},
      4);
  std::vector<Element> styles;
  styles.push_back(
      filter_chip(strings.any_style, !rt.filter, Message::read_voice_filter(std::nullopt)));
  for (auto& w : style_words(rt)) {
    // The message carries the service's own word and just the label is translated, because
    // matches() compares with the untranslated description.
    const bool on = rt.filter == w;
    styles.push_back(
        filter_chip(label_word(app.ui_language, w), on, Message::read_voice_filter(w)));
  }
  // The wrapping row is built directly and not through mirrored_row, so its order is turned round
  // by hand.
  if (rtl) std::ranges::reverse(styles);
  Element style_row = toolkit::row(std::move(styles),
                                   {.spacing = 4, .align_y = toolkit::Align::Center, .wrap = true});
  return toolkit::container(toolkit::column({ui::aligned(rtl, std::move(genders)),
                                             ui::aligned(rtl, std::move(style_row))},
                                            {.spacing = 6, .width = Fill}),
                            {.padding = Padding(6, 8), .width = Fill});
}

// Both tests are exact comparisons and both must pass. A voice with an empty description is hidden
// as soon as a style is chosen, and shown while none is.
bool matches(const ReadThrough& rt, const Voice& v) {
  return (!rt.search || v.gender == *rt.search) && (!rt.filter || v.description == *rt.filter);
}

// One row: a preview button beside a main button with the check mark, name and second line.
// `voice` is null for the row that stands for no particular voice, which then has no preview.
// Without `message` the main button gets no press action while the preview still works, so a voice
// that cannot be chosen can be heard.
Element voice_row(const App& app, const Voice* voice, std::string_view label,
                  std::string_view second, std::optional<Message> message, bool selected) {
  const auto& p = theme::p();
  const bool rtl = app.is_urdu();
  const auto& rt = app.read_through;
  // The same size as the preview button, a 13 icon with 5 of padding at each side, so that rows
  // without a preview keep their names in line with the others.
  Element listen = toolkit::space(Fixed(23), Fixed(23));
  if (voice && voice->preview_url) {
    const bool heard = rt.preview && rt.preview->second == voice->voice_id;
    Element glyph = heard ? ui::icon(icons::speaker(), p.accent_text, 13)
                          : ui::icon(icons::play(), p.text_secondary, 13);
    listen = kit::tip_at(
        rtl,
        toolkit::button(std::move(glyph),
                        {.on_press = std::any(Message::read_preview_voice(voice->voice_id)),
                         .padding = Padding(5),
                         .style = theme::ghost}),
        i18n::view_strings_for(rtl).readthrough.hear_this_voice, std::nullopt,
        toolkit::TooltipPosition::Bottom);
  }
  // `voice` is tested first because the row may have none. While the voice is being added, the
  // second line says so and the press is withheld, so a second click cannot send the request
  // again.
  const bool adding = voice && std::ranges::find(rt.adding, voice->voice_id) != rt.adding.end();
  const auto& strings = i18n::strings_for(app.ui_language);
  // Unselected rows reserve the check mark's 13, so names do not shift when the selection moves.
  Element mark = selected ? ui::icon(vorlan::view::icons::check(), p.accent_text, 13)
                          : toolkit::space(Fixed(13), Fixed(13));
  Element words = toolkit::column(
      {ui::aligned(rtl, ui::any_script(label, selected ? p.text : p.text_secondary, selected, 13)),
       ui::aligned(rtl, ui::label(adding ? strings.adding_voice : second, p.text_tertiary, 11))},
      {.spacing = 1, .width = Fill});
  std::optional<std::any> press;
  if (message && !adding) press = std::any(std::move(*message));
  Element main =
      toolkit::button(detail::swapped_row(rtl, {std::move(mark), std::move(words)}, 8, Fill),
                      {.on_press = std::move(press),
                       .padding = Padding(5, 8),
                       .width = Fill,
                       .style = theme::row_item(selected)});
  return detail::swapped_row(rtl, {std::move(listen), std::move(main)}, 2, Fill);
}

Element note(const App& app, std::string_view shown, float size, Padding padding) {
  return toolkit::container(
      ui::aligned(app.is_urdu(), ui::label(shown, theme::p().text_tertiary, size)),
      {.padding = padding, .width = Fill});
}

}  // namespace

// Rows come in a fixed order: for a character the row that clears the choice, then the account's
// voices that can be used, then those that cannot, then the library's. The account's list is
// required before anything else is drawn, while the library and the credits may still be absent
// and then just leave their part out.
Element voice_list(const App& app, const Choosing& choosing,
                   const std::optional<std::string>& current) {
  const auto& rt = app.read_through;
  const auto& strings = i18n::strings_for(app.ui_language);
  const bool rtl = app.is_urdu();
  const auto* account = loaded(rt.voices);
  if (!account) return note(app, strings.getting_voices, 12, Padding(8, 12));

  // Null when choosing for the narrator; the rest of the function uses this pointer to tell the
  // two cases apart.
  const auto* character = std::get_if<lines::Character>(&choosing);
  const auto choose = [&](const std::string& id) {
    if (character) return Message::read_set_voice(CharacterVoice{id, character->name});
    return Message::read_set_narrator(id);
  };
  // With no narrator set, the voice that reads anyway is marked as selected. Characters do not
  // need this, since their first row stands for the unset case.
  const auto in_effect = character ? std::nullopt : rt.narrator_voice();

  std::vector<Element> rows;
  std::size_t voice_rows = 0;
  if (character) {
    std::string name;
    // The second line names the voice picked for this character when none is set. It stays empty
    // if there is no pick or its name is not known.
    if (const auto id = rt.chosen_for(character->name)) name = rt.voice_name(*id).value_or("");
    rows.push_back(voice_row(app, nullptr, strings.chosen_for_them, name,
                             Message::read_set_voice(CharacterVoice{std::nullopt, character->name}),
                             !current));
  }
  for (const auto& v : *account) {
    if (!matches(rt, v) || !rt.usable(v)) continue;
    const bool selected =
        current == v.voice_id || (!character && !current && in_effect == v.voice_id);
    rows.push_back(
        voice_row(app, &v, v.name, describe(app.ui_language, v), choose(v.voice_id), selected));
    ++voice_rows;
  }
  // A second pass over the same list puts the unusable voices after the usable ones. They get no
  // message, so their rows cannot be pressed, but one that is already set still shows its mark.
  for (const auto& v : *account) {
    if (!matches(rt, v) || rt.usable(v)) continue;
    const std::string second = std::string(strings.paid_plans_only) +
                               std::string(strings.separator) + describe(app.ui_language, v);
    rows.push_back(voice_row(app, &v, v.name, second, std::nullopt, current == v.voice_id));
    ++voice_rows;
  }
  const auto* library = loaded(rt.library);
  const auto* credits = loaded(rt.credits);
  // On a free plan one notice replaces the library's rows, whatever the filters say. While the
  // credits are not loaded the plan is unknown and the rows are shown.
  if (library && !library->empty() && credits && credits->free) {
    rows.push_back(toolkit::container(
        ui::aligned(rtl,
                    ui::paragraph(i18n::view_strings_for(rtl).readthrough.library_needs_paid_plan,
                                  theme::p().text_tertiary, 11, 360)),
        {.padding = Padding(8), .width = Fill}));
  } else if (library &&
             std::ranges::any_of(*library, [&](const Voice& v) { return matches(rt, v); })) {
    rows.push_back(note(app, strings.urdu_library_voices, 11, Padding(8, 8, 4, 8)));
    for (const auto& v : *library) {
      if (!matches(rt, v)) continue;
      // Left empty for the narrator, so the message tells whom the voice is for once it has been
      // added.
      std::optional<std::string> who;
      if (character) who = character->name;
      rows.push_back(voice_row(app, &v, v.name, describe(app.ui_language, v),
                               Message::read_add_voice(AddVoice{who, v.voice_id}), false));
      ++voice_rows;
    }
  }
  // Counts voices alone: a character's "chosen for them" row and the headings do not hide this
  // note when the filters leave nothing.
  if (voice_rows == 0) rows.push_back(note(app, strings.no_voices_match, 12, Padding(8)));

  // The height limit lies on the list and not on the whole column, so the filters stay in place
  // while the rows scroll.
  Element list = toolkit::container(
      toolkit::scrollable(
          toolkit::column(std::move(rows), {.spacing = 1, .width = Fill}),
          {.scrollbar = {10, 0, 10, true}, .width = Fill, .style = theme::scrollbar}),
      {.width = Fill, .max_height = 260});
  return toolkit::column({filters(app), std::move(list)},
                         {.spacing = 4, .padding = Padding(4), .width = Fill});
}

}  // namespace vorlan::readthrough::view
