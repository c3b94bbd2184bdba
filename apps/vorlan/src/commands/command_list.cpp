// The command bar's list: every command and recent file, built afresh from the state for one
// interface language, and the scenes, made once a revision of the script. A toggle's title names
// the state that choosing it produces; entries whose condition does not hold are left out.
#include <vorlan_core/revision.hpp>
#include <vorlan_core/text.hpp>

#include <filesystem>

#include "app/app.hpp"
#include "commands/command_bar.hpp"
#include "interface/strings/element_names.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "rail/rail_data.hpp"

namespace vorlan {
namespace {

using commands::Code;
using commands::Entry;
using vorlan_core::element::ElementKind;
using Lang = i18n::UiLang;
using C = i18n::ViewStrings::Commands;
using Common = i18n::ViewStrings::Common;

// This only sizes the reservation in commands_in, so a count that no longer fits costs a
// reallocation or some spare room and changes no row.
constexpr std::size_t kFixed = 62;

// What the entries read of the whole script (kept with its scenes' rows) and of the caret.
struct Facts {
  // Counts single comments not yet resolved, over all blocks and not only the headings.
  std::size_t open_comments = 0;
  bool revised = false;
  bool bookmarked = false;
  bool numbers_locked = false;
  bool pages_locked = false;
  std::optional<std::size_t> heading;  // at or before the caret's block
  std::optional<std::size_t> scene;    // the ordinal of that heading's scene
};

// The script-wide facts come from the list scene_entries keeps, while the heading is looked up
// afresh on each call, because the caret can move without the kept list becoming stale.
Facts facts_of(const App& app) {
  const auto kept = app.scene_entries();
  // The values fill Facts by position. Four neighbouring fields are bools, so a field moved in the
  // struct but not here would still compile and swap their meanings.
  Facts f{kept->open_comments,  kept->revised,      kept->bookmarked,
          kept->numbers_locked, kept->pages_locked, commands::current_heading(app),
          std::nullopt};
  // The kept headings are block indices in rising order, which lower_bound needs. With headings at
  // blocks 0, 7 and 15, a caret under block 7 gives scene 1, the same ordinal that the scene's own
  // row carries.
  if (f.heading)
    f.scene =
        std::size_t(std::ranges::lower_bound(kept->headings, *f.heading) - kept->headings.begin());
  return f;
}

// Gathers rows in the order of the add calls. That order is what a blank query shows and what
// breaks ties between equal scores, and the filters pair the two languages' lists by index, so a
// row must be added at the same point whatever `urdu` says.
struct Builder {
  bool urdu;
  std::vector<Entry> out;

  void add(std::string_view en, std::string_view ur, Code code, std::string_view keywords,
           std::optional<std::string_view> shortcut = std::nullopt) {
    // The title becomes a string of its own, while keywords and shortcut are passed on as views.
    // Callers here give literals or constants for both, which outlive the list.
    out.push_back({std::string(urdu ? ur : en), code, keywords, shortcut});
  }
  // A title of the command bar's own, from both tables.
  void add(std::string_view C::*title, Code code, std::string_view keywords,
           std::optional<std::string_view> shortcut = std::nullopt) {
    // One member pointer is applied to both tables, so a title cannot be paired with the
    // translation of another.
    add(i18n::VIEW_EN.commands.*title, i18n::VIEW_UR.commands.*title, code, keywords, shortcut);
  }
  // For titles put together at run time. The caller has already settled the language, so only one
  // text comes in.
  void add_text(std::string title, Code code, std::string_view keywords,
                std::optional<std::string_view> shortcut = std::nullopt) {
    out.push_back({std::move(title), code, keywords, shortcut});
  }
  std::string_view pick(std::string_view en, std::string_view ur) const { return urdu ? ur : en; }
  std::string_view pick(std::string_view Common::*text) const {
    return i18n::view_strings_for(urdu).common.*text;
  }
  // Makes "label: value" with both halves in the same language, as in "Paper: A4".
  std::string joined(std::string_view en, std::string_view ur, std::string_view en_value,
                     std::string_view ur_value) const {
    return std::string(pick(en, ur)) + ": " + std::string(pick(en_value, ur_value));
  }
  std::string joined(std::string_view en, std::string_view ur,
                     std::string_view Common::*value) const {
    return std::string(pick(en, ur)) + ": " + std::string(pick(value));
  }
};

// A path that ends in a separator has an empty file name, and then the whole path is shown so that
// the row is never left without a name.
std::string file_name(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  const std::string raw = (name.empty() ? path : name).string();
  // Invalid UTF-8 is shown as U+FFFD.
  std::string out;
  // `next` moves `at` past what it has read, which is why the loop has no step of its own.
  for (std::size_t at = 0; at < raw.size();)
    vorlan_core::text::append_utf8(out, vorlan_core::text::next(raw, at));
  return out;
}

// A scene's heading as its row shows it, upper-cased. Headings are mostly ASCII, which
// upper-cases a byte at a time without the case tables.
std::string shown_heading(std::string_view text) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and the test
  // would miss them. A single such byte sends the whole heading through the full case mapping.
  if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return vorlan_core::text::to_upper(text);
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Compares the paths part by part as written, without asking the file system. "a//b" equals "a/b",
// but "a/./b" does not, nor does a link equal its target. Giving both ends makes paths of
// different length unequal instead of reading past the shorter one.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Indexed by the element kind's number, so kind 0 has key "1". The loop over nine kinds in
// conditional_entries needs all nine entries.
constexpr std::string_view kKindKeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Shared by the rows for marking, stopping, starting the next revision and clearing, so that one
// search brings them up together.
constexpr std::string_view kRevision =
    "revision revisions mark changes changed asterisk blue pink colour color production";

// Adds the same number of rows in every state: where a condition is tested, both branches add one
// row. Rows made with Code::byte mostly carry the value to be set, while toggles made with
// Code::of carry none and differ only in title.
void fixed_entries(const App& app, Builder& b, const Facts& facts) {
  const auto& script = app.editor.script;
  const auto& settings = script.settings;
  const Lang lang = b.urdu ? Lang::Urdu : Lang::English;
  const i18n::Strings& s = i18n::strings_for(lang);
  const std::optional<std::size_t> heading = facts.heading;
  const std::optional<std::size_t> scene = facts.scene;
  const bool pages_shown = app.main_view == 2;
  const bool drama = settings.urdu_format == vorlan_core::lang::UrduFormat::Drama;
  const bool noto = settings.urdu_face == vorlan_core::lang::UrduFace::NotoNastaliq;
  const bool a4 = settings.paper == vorlan_core::script::Paper::A4;
  const bool urdu_digits = settings.numerals == vorlan_core::lang::NumeralStyle::Urdu;
  // The heading is tested before it is used as an index. With no heading at or before the caret
  // this is false, and the row below offers a new story day.
  const bool has_day = heading && script.blocks[*heading].story_day.has_value();

  b.add(i18n::EN.save, i18n::UR.save, Code::of(20), "save write fountain", "S");
  b.add(i18n::EN.new_script_command, i18n::UR.new_script_command, Code::of(19), "new blank script",
        "N");
  // Both branches carry code 38 and the same keywords, so the command keeps its identity and its
  // place in a search while the title follows the state.
  if (app.home)
    b.add(&C::back_to_pages, Code::of(38),
          "home library scripts recent files start projects my work", "⇧H");
  else
    b.add(i18n::EN.home, i18n::UR.home, Code::of(38),
          "home library scripts recent files start projects my work", "⇧H");
  b.add(i18n::EN.bold, i18n::UR.bold, Code::emphasis(true, false, false), "bold strong emphasis",
        "B");
  b.add(i18n::EN.italic, i18n::UR.italic, Code::emphasis(false, true, false),
        "italic emphasis slant", "I");
  b.add(i18n::EN.underline, i18n::UR.underline, Code::emphasis(false, false, true),
        "underline emphasis", "U");
  b.add(i18n::EN.undo, i18n::UR.undo, Code::of(21), "undo revert", "Z");
  b.add(i18n::EN.redo, i18n::UR.redo, Code::of(22), "redo again", "⇧Z");
  b.add(&C::export_pdf, Code::of(1), "export pdf print save share", "E");
  // The value names the outcome, not the present state: with the Urdu keys on, the title ends in
  // "off".
  b.add_text(b.joined(i18n::EN.urdu_phonetic_keyboard, i18n::UR.urdu_phonetic_keyboard,
                      app.urdu_keys ? &Common::off : &Common::on),
             Code::of(27), "urdu keyboard phonetic typing input type", "⇧U");
  b.add(i18n::EN.find, i18n::UR.find, Code::byte(26, 0), "find search look", "F");
  // The byte gives the direction, 0 for up and 1 for down.
  b.add(i18n::EN.move_scene_up, i18n::UR.move_scene_up, Code::byte(67, 0),
        "move scene up earlier reorder", "⌥↑");
  b.add(i18n::EN.move_scene_down, i18n::UR.move_scene_down, Code::byte(67, 1),
        "move scene down later reorder", "⌥↓");
  {
    std::string label;
    if (scene) {
      // The labels as the rail keeps them while no block changes.
      const auto data = kept_rail_data(app);
      // Labels are indexed by scene ordinal. Where the rail has no label at that index, or the
      // caret has no scene, the label stays empty and omit_scene words the title without one.
      if (*scene < data->labels.size()) label = data->labels[*scene];
    }
    b.add_text(s.omit_scene(lang, label, facts.numbers_locked), Code::of(68),
               "omit omitted delete remove cut scene");
  }
  b.add(&C::edit_title_page, Code::of(65), "title page cover author credit contact draft name");
  // Byte 0 asks for the screenplay form and 1 for drama, so the row offers the one not in use. The
  // keywords name both forms and the row can be found from either.
  if (drama)
    b.add(&C::urdu_as_screenplay, Code::byte(17, 0),
          "urdu format drama tv pakistani serial scene cast place time layout form style "
          "screenplay");
  else
    b.add(&C::urdu_as_drama, Code::byte(17, 1),
          "urdu format drama tv pakistani serial scene cast place time layout form style "
          "screenplay");
  // The test is for Noto alone, so any other face leads to the offer of Noto.
  if (noto)
    b.add(&C::urdu_in_gulzar, Code::byte(16, 0),
          "urdu font face nastaliq gulzar noto typeface style");
  else
    b.add(&C::urdu_in_noto, Code::byte(16, 1),
          "urdu font face nastaliq gulzar noto typeface style");
  b.add(&C::edit_keywords, Code::of(66),
        "keywords vocabulary words cont'd continued more cut to int ext day night heading "
        "transition");
  b.add(i18n::EN.dual_dialogue, i18n::UR.dual_dialogue, Code::of(58),
        "dual dialogue side by side simultaneous both speak", "D");
  b.add(i18n::EN.keyboard_shortcuts, i18n::UR.keyboard_shortcuts, Code::of(57),
        "keyboard shortcuts keys help cheat sheet hotkeys", "/");
  b.add(i18n::EN.scene_note_menu, i18n::UR.scene_note_menu, Code::of(47),
        "note notes scene reminder memo", "⌥N");
  b.add(&C::add_comment, Code::of(48), "comment remark feedback review note line director producer",
        "⌥M");
  {
    std::string title(b.pick(i18n::EN.comments, i18n::UR.comments));
    // The count is added only when something is open; with every comment resolved the title is the
    // bare word.
    if (facts.open_comments > 0) title += " (" + s.open_comments(lang, facts.open_comments) + ")";
    b.add_text(std::move(title), Code::of(49), "comments feedback review resolve notes");
  }
  // Code 36 leads to the cards only while the pages are shown. From every other main view its
  // title is the way back to the pages.
  if (pages_shown)
    b.add(i18n::EN.index_cards, i18n::UR.index_cards, Code::of(36),
          "index cards board outline corkboard scenes pages", "⇧B");
  else
    b.add(&C::back_to_pages, Code::of(36), "index cards board outline corkboard scenes pages",
          "⇧B");
  constexpr std::string_view kDays =
      "story day continuity timeline next day new day same day chronology";
  if (has_day)
    b.add(i18n::EN.same_day, i18n::UR.same_day, Code::byte(41, 0), kDays);
  else
    b.add(i18n::EN.new_story_day, i18n::UR.new_story_day, Code::byte(41, 1), kDays);
  b.add(i18n::EN.learn_vorlan, i18n::UR.learn_vorlan, Code::of(71),
        "tutorial learn help guide how lessons tour start begin");
  b.add(i18n::VIEW_EN.common.read_aloud, i18n::VIEW_UR.common.read_aloud, Code::of(40),
        "read aloud listen hear voice voices elevenlabs table read narrator speech audio", "⌥R");
  b.add(i18n::EN.check_the_script, i18n::UR.check_the_script, Code::of(39),
        "check checks lint problems warnings review names time empty scene long speech");
  constexpr std::string_view kReport =
      "report breakdown statistics stats production schedule cast csv day night interior "
      "exterior";
  if (app.report_open)
    b.add(&C::back_to_pages, Code::of(37), kReport, "⇧R");
  else
    b.add(i18n::EN.report, i18n::UR.report, Code::of(37), kReport, "⇧R");
  if (app.focus_mode)
    b.add(i18n::EN.leave_focus_mode, i18n::UR.leave_focus_mode, Code::of(30),
          "focus distraction free fullscreen zen write", "⇧F");
  else
    b.add(i18n::EN.focus_mode, i18n::UR.focus_mode, Code::of(30),
          "focus distraction free fullscreen zen write", "⇧F");
  b.add_text(b.joined(i18n::EN.typewriter_scrolling, i18n::UR.typewriter_scrolling,
                      app.typewriter ? &Common::off : &Common::on),
             Code::of(63), "typewriter scrolling center centre line middle");
  // All four appearances are listed whichever is in use, unlike the script languages further on,
  // which leave out the current one. The byte is 1 for light, 2 for dark, 3 for sepia and 0 for
  // system.
  b.add(i18n::EN.appearance_to_light, i18n::UR.appearance_to_light, Code::byte(64, 1),
        "light theme appearance day bright white mode");
  b.add(i18n::EN.appearance_to_dark, i18n::UR.appearance_to_dark, Code::byte(64, 2),
        "dark theme appearance night black mode");
  b.add(i18n::EN.appearance_to_sepia, i18n::UR.appearance_to_sepia, Code::byte(64, 3),
        "sepia theme appearance paper cream warm reading mode");
  b.add(i18n::EN.appearance_to_system, i18n::UR.appearance_to_system, Code::byte(64, 0),
        "system theme appearance auto automatic mode");
  // A stop carries 25 minutes only to fill the field: same_command ignores the minutes of a stop,
  // so the row matches whatever length the running sprint has.
  if (app.sprint)
    b.add(i18n::EN.stop_sprint, i18n::UR.stop_sprint, Code::sprint(false, 25),
          "sprint timer stop end writing session");
  else
    b.add_text(s.start_sprint(lang, 25), Code::sprint(true, 25),
               "sprint timer pomodoro focus writing session start");
  b.add(&C::print, Code::of(45), "print printer paper table read hard copy", "P");
  b.add(i18n::EN.settings_general, i18n::UR.settings_general, Code::of(42),
        "preferences settings options appearance theme interface language goal typewriter "
        "keyboard",
        ",");
  b.add(i18n::VIEW_EN.common.ai_settings, i18n::VIEW_UR.common.ai_settings, Code::of(13),
        "ai voices read aloud elevenlabs key narrator speech");
  // The byte after 14 tells the seven AI rows apart, from 0 here to 6 for continuing. Two rows
  // with the same byte would count as one command in same_command.
  b.add(i18n::EN.ai_roman_to_urdu, i18n::UR.ai_roman_to_urdu, Code::byte(14, 0),
        "ai gemini roman urdu transliterate convert urdu script nastaliq");
  b.add(i18n::EN.ai_improve, i18n::UR.ai_improve, Code::byte(14, 1),
        "ai gemini improve rewrite polish better writing");
  b.add(i18n::EN.ai_shorten, i18n::UR.ai_shorten, Code::byte(14, 2),
        "ai gemini shorter tighten trim cut");
  b.add(i18n::EN.ai_correct, i18n::UR.ai_correct, Code::byte(14, 3),
        "ai gemini spelling grammar punctuation correct proofread");
  b.add(i18n::EN.ai_natural, i18n::UR.ai_natural, Code::byte(14, 4),
        "ai gemini dialogue natural spoken speech");
  b.add(i18n::EN.ai_translate, i18n::UR.ai_translate, Code::byte(14, 5),
        "ai gemini translate urdu english translation");
  b.add(i18n::EN.ai_continue, i18n::UR.ai_continue, Code::byte(14, 6),
        "ai gemini continue write next beats scene generate");
  b.add(i18n::EN.save_version, i18n::UR.save_version, Code::of(29),
        "save version snapshot draft keep backup checkpoint", "⌥S");
  b.add(i18n::EN.versions, i18n::UR.versions, Code::of(28),
        "versions snapshots history restore backup draft revisions delete", "⇧⌥S");
  b.add(i18n::EN.find_and_replace, i18n::UR.find_and_replace, Code::byte(26, 1),
        "replace find change rename");
  // The bytes of code 25 do not follow the row order: Word is 3, Final Draft 2, plain text 4 and
  // Fountain 1. PDF is not among them and has code 1.
  b.add(i18n::EN.export_word, i18n::UR.export_word, Code::byte(25, 3),
        "export word docx microsoft office doc");
  b.add(i18n::EN.export_final_draft, i18n::UR.export_final_draft, Code::byte(25, 2),
        "export final draft fdx share");
  b.add(i18n::EN.export_plain_text, i18n::UR.export_plain_text, Code::byte(25, 4),
        "export plain text txt email message paste");
  b.add(i18n::EN.export_fountain, i18n::UR.export_fountain, Code::byte(25, 1),
        "export fountain text plain");
  b.add(i18n::EN.open, i18n::UR.open, Code::of(0), "open file fountain import", "O");
  b.add(i18n::VIEW_EN.common.show_or_hide_scenes, i18n::VIEW_UR.common.show_or_hide_scenes,
        Code::of(2), "scenes sidebar rail navigator outline", "\\");
  // This follows the language the list is built in, not the one the app is showing. The English
  // and Urdu lists therefore hold different commands at this index, (7, 1) and (7, 0), and
  // same_command keeps the filter from matching one by the title of the other.
  if (b.urdu)
    b.add_text(std::string(i18n::UR.interface_in_english), Code::byte(7, 0),
               "interface language urdu english mirror rtl");
  else
    b.add_text(std::string(i18n::EN.interface_in_urdu), Code::byte(7, 1),
               "interface language urdu english mirror rtl");
  if (settings.scene_numbers)
    b.add(&C::hide_scene_numbers, Code::byte(9, 0), "scene numbers");
  else
    b.add(i18n::EN.show_scene_numbers, i18n::UR.show_scene_numbers, Code::byte(9, 1),
          "scene numbers");
  constexpr std::string_view kHeader = "episode header running head serial tv drama page top qist";
  if (settings.episode_header)
    b.add(&C::hide_episode_header, Code::byte(10, 0), kHeader);
  else
    b.add(&C::show_episode_header, Code::byte(10, 1), kHeader);
  constexpr std::string_view kPerPage = "each scene new page shooting schedule break pages";
  if (settings.scene_per_page)
    b.add(&C::scenes_run_on, Code::byte(11, 0), kPerPage);
  else
    b.add(&C::scene_per_page, Code::byte(11, 1), kPerPage);
  b.add(&C::insert_break, Code::of(12), "commercial ad break waqfa tv episode part act");
  // Names the paper that choosing the row gives: on A4 it reads US Letter with byte 0, otherwise
  // A4 with byte 1. The Urdu value comes from `s`, which is the Urdu table whenever joined picks
  // that side.
  b.add_text(
      b.joined(i18n::EN.paper, i18n::UR.paper, a4 ? "US Letter" : "A4", a4 ? s.us_letter : s.a4),
      Code::byte(8, a4 ? 0 : 1), "paper size a4 letter page");
  if (urdu_digits)
    b.add(i18n::EN.use_western_numerals, i18n::UR.use_western_numerals, Code::byte(15, 0),
          "numerals digits numbers");
  else
    b.add(i18n::EN.use_urdu_numerals, i18n::UR.use_urdu_numerals, Code::byte(15, 1),
          "numerals digits numbers");
}

// Adds nothing when the script belongs to no serial. The rows depend on the serial alone, so both
// languages get them in the same order.
void serial_entries(const App& app, Builder& b) {
  const Lang lang = b.urdu ? Lang::Urdu : Lang::English;
  const i18n::Strings& s = i18n::strings_for(lang);
  const auto& serial = app.serial;
  const bool before = serial && !serial->before.empty();
  const bool after = serial && !serial->after.empty();
  // Code 52 takes a step from the open episode, -1 or 1, whereas code 51 below takes a position in
  // the whole serial.
  if (before)
    b.add(i18n::EN.previous_episode, i18n::UR.previous_episode, Code::value(52, -1),
          "previous episode back serial", "⌥[");
  if (after)
    b.add(i18n::EN.next_episode, i18n::UR.next_episode, Code::value(52, 1),
          "next episode forward serial", "⌥]");
  if (!serial) return;
  // Positions count the whole serial from 0; the open episode sits after those before it.
  const std::size_t open = serial->before.size();
  // The first heading comes from the episode's kept summary: no image is decoded here.
  const auto episode_row = [&](std::size_t position, const vorlan_store::StoredEpisode& episode) {
    // Positions start at 0 and titles at 1, so position 3 is shown as episode 4.
    std::string title = s.episode(lang, position + 1);
    const auto info = serial->infos.find(episode.id);
    // Each test guards the next: the summary must be found, be present, have a scene and have a
    // heading that is not empty. If one fails, the row shows the episode number alone.
    if (info != serial->infos.end() && info->second && !info->second->scenes.empty() &&
        !info->second->scenes.front().empty())
      // Under Urdu the heading, whatever its script, is isolated beside the Urdu number.
      title += lang == i18n::UiLang::Urdu
                   ? std::string(s.separator) + "\u2068" + info->second->scenes.front() + "\u2069"
                   : " · " + info->second->scenes.front();
    b.add_text(std::move(title), Code::value(51, std::int64_t(position)), "episode serial go");
  };
  // The open episode gets no row, but its position is still counted. With two episodes before it
  // and one after, the rows carry positions 0, 1 and 3.
  for (std::size_t i = 0; i < serial->before.size(); ++i) episode_row(i, serial->before[i]);
  for (std::size_t i = 0; i < serial->after.size(); ++i)
    episode_row(open + 1 + i, serial->after[i]);
  // A serial of one episode offers neither cutting nor moving. Moving further needs a neighbour on
  // the side the episode would go to.
  if (serial->count() >= 2) {
    b.add(i18n::EN.cut_this_episode, i18n::UR.cut_this_episode, Code::of(53),
          "cut delete remove episode serial");
    if (before)
      b.add(i18n::EN.move_episode_earlier, i18n::UR.move_episode_earlier, Code::value(54, -1),
            "move episode earlier reorder up serial");
    if (after)
      b.add(i18n::EN.move_episode_later, i18n::UR.move_episode_later, Code::value(54, 1),
            "move episode later reorder down serial");
  }
}

// Adds rows whose presence or number depends on the state, among some that are there in any case.
// The conditions read the app and never the language, which keeps the two languages' lists aligned
// index by index.
void conditional_entries(const App& app, Builder& b, const Facts& facts) {
  const auto& script = app.editor.script;
  const auto& settings = script.settings;
  const Lang lang = b.urdu ? Lang::Urdu : Lang::English;
  const i18n::Strings& s = i18n::strings_for(lang);

  b.add(i18n::EN.about_vorlan, i18n::UR.about_vorlan, Code::of(44),
        "about vorlan version credits powered website");
  b.add(i18n::EN.new_episode, i18n::UR.new_episode, Code::of(50),
        "new episode serial drama qist season tv series add");
  serial_entries(app, b);
  b.add(i18n::EN.add_alternate, i18n::UR.add_alternate, Code::of(55),
        "alternate alternative version line rewrite option try another take", "⌥L");
  // A caret index past the end falls back to the last block: with 10 blocks, 12 becomes 9. This
  // relies on the script holding at least one block.
  const std::size_t line = std::min(app.editor.selection.focus.block, script.blocks.size() - 1);
  if (!script.blocks[line].alternates.empty()) {
    // The number shown is the size of versions(), not of `alternates`, which only decides whether
    // the row appears.
    const std::size_t n = script.blocks[line].versions().size();
    b.add_text(std::string(b.pick(i18n::EN.alternates_of_line, i18n::UR.alternates_of_line)) +
                   " (" + s.versions_count(lang, n) + ")",
               Code::of(56), "alternates alternatives versions line choose switch");
  }
  b.add(&C::check_for_updates, Code::of(43),
        "check for updates new version release download upgrade about");
  // One heading with a kept scene number is enough to count as locked. Byte 0 unlocks and 1 locks,
  // and title and byte must switch on the same flag.
  const bool numbers_locked = facts.numbers_locked;
  b.add(numbers_locked ? i18n::EN.unlock_scene_numbers : i18n::VIEW_EN.commands.lock_scene_numbers,
        numbers_locked ? i18n::UR.unlock_scene_numbers : i18n::VIEW_UR.commands.lock_scene_numbers,
        Code::byte(33, numbers_locked ? 0 : 1),
        "lock unlock scene numbers production 12a omitted shooting");
  const bool pages_locked = facts.pages_locked;
  b.add(pages_locked ? i18n::EN.unlock_pages : i18n::VIEW_EN.commands.lock_pages,
        pages_locked ? i18n::UR.unlock_pages : i18n::VIEW_UR.commands.lock_pages,
        Code::byte(34, pages_locked ? 0 : 1),
        "lock unlock pages production a pages 12a shooting script");
  // Names a revision level's colour in the language of the list being built.
  const auto colour_name = [&](std::uint8_t level) {
    const auto& c = vorlan_core::revision::color(level);
    return std::string(b.urdu ? c.urdu : c.english);
  };
  // Revision 0 has no colour of its own to announce, so the title names level 1, the first to be
  // marked; a script already at 3 shows the colour of level 3.
  if (settings.mark_revisions)
    b.add(&C::stop_marking, Code::byte(31, 0), kRevision);
  else
    b.add_text(std::string(b.pick(i18n::EN.mark_changes, i18n::UR.mark_changes)) + ": " +
                   colour_name(std::max<std::uint8_t>(settings.revision, 1)) +
                   std::string(b.pick(&Common::revision_suffix)),
               Code::byte(31, 1), kRevision);
  // Starting the next revision is offered only once one is under way. Before that, the marking row
  // above is the way to begin.
  if (settings.revision != 0) {
    // At 255 the name stays that of level 255, because 256 does not fit in a byte and would come
    // round to 0.
    const std::string next =
        colour_name(settings.revision == 255 ? 255 : std::uint8_t(settings.revision + 1));
    // The word order differs: Urdu puts the colour first and a suffix after it, English sets the
    // colour inside the phrase.
    b.add_text(b.urdu ? next + std::string(i18n::UR.start_revision_suffix)
                      : "Start the " + next + " revision",
               Code::of(32), kRevision);
  }
  if (facts.revised)
    b.add(i18n::EN.clear_revision_marks, i18n::UR.clear_revision_marks, Code::of(35), kRevision);
  {
    // The names stand in the order of the language setting's numbers, since `i` picks the name, is
    // compared with the setting and is sent as the payload. The current language is skipped.
    const std::string_view en[] = {i18n::EN.english, i18n::EN.urdu, i18n::EN.both};
    const std::string_view ur[] = {i18n::UR.english, i18n::UR.urdu, i18n::UR.both};
    for (std::uint8_t i = 0; i < 3; ++i)
      if (std::uint8_t(settings.language) != i)
        b.add_text(b.joined(i18n::EN.script_language, i18n::UR.script_language, en[i], ur[i]),
                   Code::byte(18, i), "script language urdu english bilingual");
  }
  b.add(i18n::EN.zoom_in, i18n::UR.zoom_in, Code::of(3), "zoom in bigger larger", "+");
  b.add(i18n::EN.zoom_out, i18n::UR.zoom_out, Code::of(4), "zoom out smaller", "−");
  b.add(i18n::EN.fit_page_width, i18n::UR.fit_page_width, Code::of(6),
        "zoom fit width page wide fill");
  b.add(i18n::EN.actual_size, i18n::UR.actual_size, Code::of(5), "zoom actual size 100 reset", "0");
  const ElementKind kind = app.editor.current_kind();
  // `k` is at once the kind's number, the payload and the index of its key. The caret's own kind
  // is left out, and the others keep their keys: without kind 2 the keys still run 1, 2, 4 and on.
  for (std::uint8_t k = 0; k < 9; ++k)
    if (k != std::uint8_t(kind))
      b.add_text(std::string(s.element) + ": " + std::string(element_name(b.urdu, ElementKind(k))),
                 Code::byte(23, k), "element format paragraph type", kKindKeys[k]);
  if (const auto heading = facts.heading) {
    const auto& block = script.blocks[*heading];
    // The first five names follow the numbers of the scene tags; the sixth stands for having no
    // tag.
    const std::string_view names[] = {s.colour_rose, s.colour_orange, s.colour_green,
                                      s.colour_blue, s.colour_violet, s.no_colour};
    for (std::uint8_t c = 0; c < 6; ++c) {
      // Leaves out the choice the scene already has. A scene with tag 2 is offered 0, 1, 3, 4 and
      // 5, and one without a tag is offered 0 to 4.
      const bool own = c == 5 ? !block.tag.has_value() : block.tag && std::uint8_t(*block.tag) == c;
      if (own) continue;
      b.add_text(std::string(s.scene_colour) + ": " + std::string(names[c]), Code::byte(59, c),
                 "tag colour color label mark scene storyline");
    }
    b.add(block.bookmark ? i18n::EN.remove_bookmark : i18n::EN.bookmark_scene,
          block.bookmark ? i18n::UR.remove_bookmark : i18n::UR.bookmark_scene,
          Code::byte(60, block.bookmark ? 0 : 1), "bookmark mark flag return later scene remember",
          "⌥B");
  }
  // Asks about the whole script, so these rows also appear where the caret has no heading before
  // it.
  if (facts.bookmarked) {
    b.add(i18n::EN.next_bookmark, i18n::UR.next_bookmark, Code::value(61, 1),
          "bookmark next jump go", "⌥J");
    b.add(i18n::EN.previous_bookmark, i18n::UR.previous_bookmark, Code::value(61, -1),
          "bookmark previous back jump go", "⌥⇧J");
  }
  // The payload is the index in app.recents, not the row's place. If the open file is entry 0 it
  // is skipped, and the first row shown carries 1.
  for (std::size_t i = 0; i < app.recents.size(); ++i) {
    if (app.path && same_path(app.recents[i], *app.path)) continue;
    b.add_text(std::string(s.open_recent) + ": " + file_name(app.recents[i]),
               Code::value(69, std::int64_t(i)), "recent open file history");
  }
}

// Says whether the kept list still describes the script. Besides document and revision it compares
// the number of blocks and the address of their storage, which catches blocks replaced under the
// same two numbers. The address is only compared, never read through.
bool scenes_fresh(const commands::SceneEntries& scenes, const App& app) {
  return scenes.document == app.document_count && scenes.revision == app.editor.revision &&
         scenes.blocks == app.editor.script.blocks.size() &&
         scenes.at == app.editor.script.blocks.data();
}

}  // namespace

// Builds the commands without the scenes. Facts are gathered once and given to both steps, and the
// fixed rows come first, so their indices do not shift with the state.
std::vector<commands::Entry> App::commands_in(i18n::UiLang lang) const {
  const Facts facts = facts_of(*this);
  Builder b{lang == Lang::Urdu, {}};
  b.out.reserve(kFixed + 40 + recents.size());
  fixed_entries(*this, b, facts);
  conditional_entries(*this, b, facts);
  // `out` is a member of a local, which a plain return would copy; the move hands over the rows
  // instead.
  return std::move(b.out);
}

// Returns the kept list while it is fresh and otherwise walks all blocks once to replace it.
// Callers share ownership, so a list someone still holds survives its replacement. Titles here do
// not depend on the interface language, and one list serves both.
std::shared_ptr<const commands::SceneEntries> App::scene_entries() const {
  if (command_scenes && scenes_fresh(*command_scenes, *this)) return command_scenes;
  auto made = std::make_shared<commands::SceneEntries>();
  const auto& blocks = editor.script.blocks;
  made->document = document_count;
  made->revision = editor.revision;
  made->blocks = blocks.size();
  made->at = blocks.data();
  // Reserves for about one heading in eight blocks; a script with more only makes the vectors
  // grow.
  made->entries.reserve(blocks.size() / 8);
  made->headings.reserve(blocks.size() / 8);
  // Counts headings only, from 0, and so equals the heading's index in `headings`, which facts_of
  // relies on.
  std::int64_t ordinal = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto& block = blocks[i];
    for (const auto& c : block.comments)
      if (!c.resolved) ++made->open_comments;
    made->revised = made->revised || block.revision.has_value();
    made->bookmarked = made->bookmarked || block.bookmark;
    if (block.page_lock) made->pages_locked = true;
    // What is gathered above holds for blocks of every kind and must stay ahead of this line.
    // Below it only headings count, so a scene number on another kind of block does not lock the
    // numbers.
    if (block.kind != ElementKind::SceneHeading) continue;
    if (block.scene_number) made->numbers_locked = true;
    made->headings.push_back(i);
    made->entries.push_back({shown_heading(block.text), Code::value(70, ordinal++), "", {}});
  }
  command_scenes = std::move(made);
  return command_scenes;
}

// Appends copies of the scene rows after the commands, the same order in which filter_with_scenes
// numbers its results.
std::vector<commands::Entry> App::command_entries_in(i18n::UiLang lang) const {
  std::vector<commands::Entry> out = commands_in(lang);
  const auto scenes = scene_entries();
  out.insert(out.end(), scenes->entries.begin(), scenes->entries.end());
  return out;
}

}  // namespace vorlan
