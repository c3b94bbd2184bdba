// The settings popover: the open script's settings on its first tab, the application's
// preferences on the second. Every control shows the current value and sends its message.
#include <vorlan_core/lang.hpp>
#include <vorlan_core/revision.hpp>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/window/window.hpp"
#include "interface/kit/btn.hpp"
#include "interface/kit/controls.hpp"
#include "interface/kit/forms.hpp"
#include "interface/kit/panel.hpp"
#include "interface/mirror.hpp"
#include "interface/pieces.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "interface/ui.hpp"

namespace vorlan {
namespace {

using toolkit::Align;
using toolkit::Fill;
using toolkit::Fixed;
using Options = std::vector<std::pair<std::uint8_t, std::string_view>>;

// Picks the string table from one flag. The column and row builders below all go through this with
// `app.is_urdu()`, so the labels taken from this table stay in one language.
const i18n::Strings& texts(bool urdu) {
  return i18n::strings_for(urdu ? i18n::UiLang::Urdu : i18n::UiLang::English);
}

// Fixes the option value to a byte, which lets callers pass a plain 0 or 1, or a cast enum, as
// `shown`. `Options` holds views rather than strings, so the text behind each label must outlive
// this call. `make` turns the picked byte into the message to send.
Element segmented(bool urdu, const Options& options, std::uint8_t shown,
                  Message (*make)(std::uint8_t)) {
  return ui::segmented(urdu, std::span(options), shown, make);
}

// `shown` is 0 for the screenplay format and 1 for the drama format; the caller works it out from
// the script's enum. The note under the control is there for both values, not only while drama is
// picked.
Element format_row(bool urdu, std::uint8_t shown) {
  const i18n::Strings& t = texts(urdu);
  const Options formats{{0, t.screenplay}, {1, t.tv_drama}};
  const std::string_view note = i18n::view_strings_for(urdu).settings.drama_note;
  return toolkit::column({kit::setting(urdu, i18n::view_strings_for(urdu).settings.format,
                                       segmented(urdu, formats, shown, &Message::set_urdu_format)),
                          toolkit::container(ui::paragraph(note, theme::p().text_tertiary, 11, 340),
                                             {.padding = {0, 0, 12, 0}, .width = Fill})},
                         {.width = Fill});
}

// The current revision's swatch and name, then a button that starts the next revision and one that
// clears the marks. `script_column` adds this row only when the level is not 0, so level 0 never
// reaches it.
Element revision_row(const App& app) {
  const bool urdu = app.is_urdu();
  const auto& script = app.editor.script;
  const std::uint8_t level = script.settings.revision;
  // Stops at the top of the byte. Level 3 gives 4 and 254 gives 255, but 255 + 1 cast back to a
  // byte would be 0, and the button would offer the first level again. At 255 both names are
  // therefore the same.
  const std::uint8_t next = level == 255 ? level : std::uint8_t(level + 1);
  const auto& now = vorlan_core::revision::color(level);
  const auto& then = vorlan_core::revision::color(next);
  const i18n::Strings& t = texts(urdu);
  // The colour name comes first, then the word for revision: from the table in Urdu, a fixed
  // lowercase word in English. The literal is wrapped in a `string_view` so that both branches
  // have one type.
  const std::string name = std::string(urdu ? now.urdu : now.english) + " " +
                           std::string(urdu ? t.revision : std::string_view("revision"));
  Element label = ui::label(name, theme::p().text_secondary, 13);
  kit::set_latin_font(label, name, toolkit::Weight::Normal);
  // The name of the next level, not the current one, sits between two table strings, so each
  // language can put its words before the name, after it, or both.
  const std::string start = std::string(t.start_revision_prefix) +
                            std::string(urdu ? then.urdu : then.english) +
                            std::string(t.start_revision_suffix);
  // Looks through the script's blocks each time the row is built and stops at the first one
  // carrying a revision. The result decides whether the clear button gets a message.
  const bool marked =
      std::ranges::any_of(script.blocks, [](const auto& b) { return b.revision.has_value(); });
  // An empty `press` builds the button without a message; this is how the clear button is shown
  // when no block is marked.
  const auto small = [&](std::string_view text, std::optional<std::any> press) {
    kit::Btn b = kit::btn(urdu, kit::BtnKind::Secondary, text);
    b.size = kit::BtnSize::Small;
    return std::move(b).with_press_maybe(std::move(press)).view();
  };
  // The filling space between the label and the buttons takes the spare width, which pushes both
  // buttons to the far end of the row.
  Element row = view::reading_row(
      urdu,
      {view::revision_swatch(level), std::move(label), toolkit::space(Fill),
       small(start, std::any(Message::start_revision())),
       small(i18n::view_strings_for(urdu).settings.clear_marks,
             marked ? std::optional<std::any>(Message::clear_revision_marks()) : std::nullopt)},
      {.spacing = 8, .width = Fill, .align_y = Align::Center});
  return toolkit::container(
      std::move(row), {.width = Fill, .height = Fixed(urdu ? 44 : 40), .align_y = Align::Center});
}

// Builds the first tab from the open script alone. Nothing is changed here: the app is const and
// each control only carries a message, so a new value shows when the column is next built.
Element script_column(const App& app) {
  const bool urdu = app.is_urdu();
  const i18n::Strings& t = texts(urdu);
  const auto& script = app.editor.script;
  const auto& s = script.settings;
  using vorlan_core::lang::NumeralStyle;
  using vorlan_core::lang::UrduFace;
  using vorlan_core::lang::UrduFormat;
  using vorlan_core::script::Paper;

  const Options papers{{0, t.us_letter}, {1, t.a4}};
  // These numbers must equal the values of the script's language enum, because `s.language` is
  // cast straight to a byte below. Papers, numerals and faces are compared by name instead, so
  // their 0 and 1 are local to this function.
  const Options languages{{0, t.english}, {1, t.urdu}, {2, t.both}};
  const Options numerals{{0, t.numerals_western}, {1, t.numerals_urdu}};
  const Options faces{{0, t.face_gulzar}, {1, t.face_noto_nastaliq}};
  // Also matched by a cast, from `s.urdu_spacing`: reordering that enum without changing this list
  // would highlight the wrong choice.
  const Options spacings{
      {0, t.spacing_tight}, {1, t.spacing_normal}, {2, t.spacing_loose}, {3, t.spacing_looser}};

  std::vector<Element> scenes;
  scenes.push_back(kit::setting(urdu, t.scene_numbers,
                                kit::switch_(s.scene_numbers, &Message::set_scene_numbers)));
  // The lock for scene numbers is offered only while the numbers are shown. Hiding the switch does
  // not unlock anything by itself; the page lock below is offered regardless.
  if (s.scene_numbers)
    scenes.push_back(
        kit::setting(urdu, i18n::view_strings_for(urdu).settings.lock_numbers,
                     kit::switch_(script.numbers_locked(), &Message::lock_scene_numbers)));
  scenes.push_back(
      kit::setting(urdu, t.lock_pages, kit::switch_(script.pages_locked(), &Message::lock_pages)));
  scenes.push_back(kit::setting(urdu, t.one_scene_per_page,
                                kit::switch_(s.scene_per_page, &Message::set_scene_per_page)));
  scenes.push_back(kit::setting(urdu, i18n::view_strings_for(urdu).settings.episode_header,
                                kit::switch_(s.episode_header, &Message::set_episode_header)));

  std::vector<Element> revisions;
  revisions.push_back(kit::setting(urdu, t.mark_changes,
                                   kit::switch_(s.mark_revisions, &Message::set_mark_changes)));
  // Depends on the level and not on the switch above: at level 2 with marking off, the row is
  // still there.
  if (s.revision != 0) revisions.push_back(revision_row(app));

  // A note beside the keywords link, present only when the script has vocabulary words of its own.
  std::optional<std::string_view> own;
  if (!script.vocabulary.words.empty()) own = t.own_words;

  std::vector<Element> groups;
  groups.push_back(kit::group(
      urdu, t.page,
      {kit::setting(urdu, t.paper,
                    segmented(urdu, papers, s.paper == Paper::A4 ? 1 : 0, &Message::set_paper)),
       kit::link_setting(urdu, t.title_page, std::nullopt, std::any(Message::edit_title_page()))}));
  groups.push_back(kit::group(
      urdu, t.language,
      {kit::setting(
           urdu, t.script_language,
           segmented(urdu, languages, std::uint8_t(s.language), &Message::set_script_language)),
       kit::setting(urdu, t.numerals,
                    segmented(urdu, numerals, s.numerals == NumeralStyle::Urdu ? 1 : 0,
                              &Message::set_numerals)),
       kit::link_setting(urdu, t.keywords, own, std::any(Message::open_keywords()))}));
  // Shown whatever the script's language is, so these can be set before any Urdu is written.
  groups.push_back(kit::group(
      urdu, t.urdu_settings,
      {format_row(urdu, s.urdu_format == UrduFormat::Drama ? 1 : 0),
       kit::setting(urdu, i18n::view_strings_for(urdu).settings.font,
                    segmented(urdu, faces, s.urdu_face == UrduFace::NotoNastaliq ? 1 : 0,
                              &Message::set_urdu_face)),
       kit::setting(
           urdu, t.urdu_line_spacing,
           segmented(urdu, spacings, std::uint8_t(s.urdu_spacing), &Message::set_urdu_spacing))}));
  groups.push_back(kit::group(urdu, t.scenes, std::move(scenes)));
  groups.push_back(
      kit::group(urdu, i18n::view_strings_for(urdu).settings.revisions, std::move(revisions)));
  return toolkit::column(std::move(groups), {.spacing = 18, .width = Fill});
}

// A control over values other than bytes: the daily goal and the interface size.
template <class V>
Element choices(bool urdu, const std::vector<std::pair<V, std::string>>& options, V shown,
                Message (*make)(V)) {
  // Views into the caller's strings, made because the control takes `string_view` labels. `V` is
  // deduced from the options, the shown value and the message function together, so all three must
  // use exactly the same type.
  std::vector<std::pair<V, std::string_view>> views;
  // The reference matters: a copy of each pair would die at the end of its turn and leave its view
  // dangling.
  for (const auto& [value, text] : options) views.emplace_back(value, text);
  return ui::segmented(urdu, std::span<const std::pair<V, std::string_view>>(views), shown, make);
}

// Builds the second tab from the application's own fields; nothing here reads the script.
Element preferences_column(const App& app) {
  const bool urdu = app.is_urdu();
  const i18n::Strings& t = texts(urdu);
  const auto lang = app.ui_language;
  // The values are the appearance codes kept in the preferences file, so a new look needs a new
  // number, not a reordering.
  const Options looks{{0, t.appearance_auto},
                      {1, t.appearance_light},
                      {2, t.appearance_dark},
                      {3, t.appearance_sepia}};
  // Each name comes from its own language's table, so this row reads the same in either interface
  // and a writer can find the way back.
  const Options languages{{0, i18n::EN.english}, {1, i18n::UR.urdu}};
  // The values are the percentages themselves, not positions: choosing the second option sends
  // 115.
  const std::vector<std::pair<std::uint16_t, std::string>> sizes{{100, std::string(t.size_default)},
                                                                 {115, std::string(t.size_large)},
                                                                 {130, std::string(t.size_larger)}};
  const auto digits =
      urdu ? vorlan_core::lang::NumeralStyle::Urdu : vorlan_core::lang::NumeralStyle::Western;
  // The value is the goal itself, with 0 for none. 250 and 500 are written out in the interface's
  // digits, while 1000 and 2000 get their text from `round_count`.
  const std::vector<std::pair<std::uint32_t, std::string>> goals{
      {0, std::string(t.goal_none)},
      {250, vorlan_core::lang::format(digits, 250)},
      {500, vorlan_core::lang::format(digits, 500)},
      {1000, i18n::round_count(lang, 1000)},
      {2000, i18n::round_count(lang, 2000)}};
  const Options layouts{{0, t.layout_crulp}, {1, "InPage"}};

  std::vector<Element> groups;
  groups.push_back(kit::group(
      urdu, i18n::view_strings_for(urdu).settings.look,
      {kit::setting(urdu, t.appearance_menu,
                    segmented(urdu, looks, app.appearance, &Message::set_appearance)),
       kit::setting(urdu, t.interface,
                    segmented(urdu, languages, urdu ? 1 : 0, &Message::set_ui_language)),
       kit::setting(urdu, t.dark_page, kit::switch_(app.night_page, &Message::set_night_page)),
       kit::setting(urdu, t.interface_size,
                    choices(urdu, sizes, app.ui_scale, &Message::set_ui_scale)),
       kit::setting(urdu, t.increase_contrast,
                    kit::switch_(app.contrast, &Message::set_contrast))}));
  // The typewriter switch is given a finished message, not a function as `set_contrast` is, so the
  // message carries no on or off value. The Urdu keyboard switch below works the same way.
  groups.push_back(
      kit::group(urdu, t.settings_writing,
                 {kit::setting(urdu, t.daily_goal,
                               choices(urdu, goals, app.daily_goal, &Message::set_daily_goal)),
                  kit::setting(urdu, t.typewriter_scrolling,
                               kit::switch_(app.typewriter, Message::toggle_typewriter()))}));
  groups.push_back(kit::group(
      urdu, i18n::view_strings_for(urdu).settings.keyboard,
      {kit::setting(urdu, t.urdu_phonetic_keyboard,
                    kit::switch_(app.urdu_keys, Message::toggle_urdu_keyboard())),
       kit::setting(urdu, t.urdu_keyboard_layout,
                    segmented(urdu, layouts, app.urdu_layout, &Message::set_urdu_layout)),
       kit::link_setting(urdu, t.keyboard_shortcuts, "Ctrl /",
                         std::any(Message::toggle_shortcuts()))}));
  return toolkit::column(std::move(groups), {.spacing = 18, .width = Fill});
}

}  // namespace

// Value 1 of `settings_tab` means the preferences and any other value the script. The tab strip
// and the content use the same test, so a value such as 7 highlights the first tab and also builds
// its column.
Element App::settings_view() const {
  const bool urdu = is_urdu();
  const i18n::Strings& t = texts(urdu);
  const Options tabs{{0, t.settings_script}, {1, t.settings_general}};
  kit::Panel panel = kit::Panel::make(urdu).with_title(t.settings);
  panel.width = 420;
  panel.fixed.push_back(
      kit::tabs(urdu, std::span(tabs), settings_tab == 1 ? 1 : 0, &Message::set_settings_tab));
  // Only the chosen column is built, so the search for revision marks is skipped while the
  // preferences are open.
  panel.items.push_back(settings_tab == 1 ? preferences_column(*this) : script_column(*this));
  return view::popover(*this, std::move(panel));
}

}  // namespace vorlan
