/*
 * Drives the application through a fixed tour and saves pictures of its window. On each tick
 * qa_tick either takes the picture the last step asked for or runs the next step: step_messages
 * builds that step's messages, App::update applies them in order, and step_shot names the picture
 * to take on the following tick. The picture comes back as a message holding a Screenshot, which
 * qa_save writes as a PNG. Steps build on one another, since the language, open panels, caret and
 * text that one leaves are what the next starts from, so their order matters.
 */
#include "qa_tour.hpp"

#include <cstdio>
#include <span>
#include <string_view>

#include <vorlan_core/text.hpp>

#include "files.hpp"
#include "recovery.hpp"
#include "platform/png.hpp"
#include "prefs.hpp"

namespace vorlan::qa {
namespace {

using toolkit::NamedKey;
namespace ev = toolkit::event;

constexpr std::uint8_t kEnglish = 0, kUrdu = 1;
constexpr std::uint8_t kScenesTab = 0, kCharactersTab = 1, kPlacesTab = 2;
constexpr std::uint8_t kSystem = 0, kLight = 1, kDark = 2, kSepia = 3;

Message key(NamedKey named, bool shift = false) {
  ev::KeyPressed press{toolkit::Key::named_key(named), {}, {}, std::nullopt};
  press.modifiers.shift = shift;
  return Message::key_pressed(std::move(press));
}

Message control(std::string letter) {
  ev::KeyPressed press{toolkit::Key::of(letter), {}, letter, std::nullopt};
  press.modifiers.control = true;
  return Message::key_pressed(std::move(press));
}

void type(std::vector<Message>& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // next moves i past one whole character, so a two-byte Urdu letter at 0 gives substr(0, 2) and
    // goes out as a single key press rather than as two broken halves.
    const std::size_t from = i;
    vorlan_core::text::next(text, i);
    out.push_back(typed(std::string(text.substr(from, i - from))));
  }
}

// Each character of the text as one edit of a text area.
void area_typing(std::vector<Message>& out, std::string_view text, Message (*make)(TextAction)) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    vorlan_core::text::next(text, i);
    // make picks the text area that gets the edit: step_messages passes note_edit for a scene note
    // and comment_edit for a comment.
    out.push_back(make(toolkit::text_action::Edit{
        toolkit::text_edit::Insert{std::string(text.substr(from, i - from))}}));
  }
}

// The block of the n-th scene heading; 0 when there is none.
std::size_t heading(const App& app, std::size_t n) {
  const auto scenes = app.editor.script.scenes();
  // n counts from 0, and the result is a position in the script's blocks, not a scene number. The
  // fallback 0 is also a valid position, so callers cannot tell a missing scene from a heading in
  // the first block.
  return n < scenes.size() ? scenes[n].index : 0;
}

std::size_t first_action(const App& app) {
  // Takes the block after the first heading to be its action; with the heading at block 0 that is
  // block 1, which is also the result when the script has no scenes.
  return heading(app, 0) + 1;
}

// Where the caret at (block, offset) stands on the page: half a point into its box, at the
// middle of its line.
std::optional<PagePoint> point_at(const App& app, std::size_t block, std::size_t offset) {
  const auto caret = app.document.caret(block, offset);
  if (!caret) return std::nullopt;
  return PagePoint{{caret->x + 0.5f, (caret->top + caret->bottom) / 2}, std::size_t(caret->page)};
}

void click(std::vector<Message>& out, const App& app, std::size_t block, std::size_t offset) {
  // No caret there means no message, so the rest of the step acts on wherever the caret already
  // was.
  if (const auto at = point_at(app, block, offset)) out.push_back(Message::page_press(*at));
}

// A one-shot action inside a step: runs now, against the state the earlier messages left.
void restore_recents(App& app) {
  const auto path = prefs::path();
  if (!path) return;
  const auto loaded = prefs::load(*path, app.ui_language);
  app.recents = loaded.recent;
  app.opened = loaded.opened;
}

}  // namespace

Message typed(std::string character) {
  return Message::key_pressed({toolkit::Key::of(character), {}, character, std::nullopt});
}

// The picture's file name without its extension, or none when the step takes no picture. A picture
// can belong to a step without messages of its own: step 5 goes to the first scene and step 6
// shows it, which puts a further tick between the change and its picture. The numbers must stay
// matched to step_messages, and each name must differ, as it decides the file written.
std::optional<std::string> step_shot(std::uint64_t step) {
  switch (step) {
    case 4:
      return "01-start";
    case 6:
      return "02-first-scene";
    case 7:
      return "03-click-in-action";
    case 8:
      return "04-typed-1";
    case 9:
      return "04-typed-2";
    case 10:
      return "04-typed-3";
    case 11:
      return "05-drag-select";
    case 12:
      return "06-shift-down";
    case 13:
      return "07-replace-selection";
    case 14:
      return "08-undo";
    case 17:
      return "09-urdu-typing";
    case 18:
      return "10-urdu-shift-left";
    case 20:
      return "11-bold-word";
    case 21:
      return "12-autocomplete-character";
    case 22:
      return "13-accepted-character";
    case 23:
      return "14-heading-location";
    case 24:
      return "15-heading-time";
    case 25:
      return "16-heading-done";
    case 26:
      return "17-phonetic-urdu";
    case 28:
      return "18-find-replace";
    case 29:
      return "19-find-closed";
    case 30:
      return "20-versions";
    case 31:
      return "21-versions-urdu";
    case 33:
      return "22-title-page";
    case 34:
      return "23-title-page-urdu";
    case 37:
      return "24-scene-moved";
    case 38:
      return "25-scene-move-undone";
    case 39:
      return "26-characters";
    case 40:
      return "27-characters-urdu";
    case 42:
      return "28-light";
    case 43:
      return "29-light-title-page";
    case 44:
      return "30-light-urdu-command-bar";
    case 51:
      return "31-focus-mode";
    case 57:
      return "32-scene-note-urdu";
    case 58:
      return "33-note-marks";
    case 60:
      return "34-note-reopened";
    case 62:
      return "35-export-panel";
    case 63:
      return "36-export-panel-urdu";
    case 65:
      return "37-shortcuts";
    case 66:
      return "38-shortcuts-urdu";
    case 67:
      return "39-places";
    case 68:
      return "40-tags-and-new";
    case 69:
      return "41-rename";
    case 70:
      return "42-places-urdu";
    case 71:
      return "43-tags-and-new-urdu";
    case 72:
      return "44-tags-urdu";
    case 73:
      return "45-tags";
    case 74:
      return "46-board";
    case 75:
      return "47-board-pick";
    case 76:
      return "48-board-open";
    case 77:
      return "49-board-urdu";
    case 78:
      return "50-board-back";
    case 80:
      return "51-report";
    case 81:
      return "52-report-urdu";
    case 83:
      return "53-sepia-preferences";
    case 84:
      return "53-sepia-about";
    case 85:
      return "54-night-page";
    case 87:
      return "55-comment-mark";
    case 88:
      return "56-comments-panel";
    case 92:
      return "57-settings-urdu";
    case 93:
      return "58-settings";
    case 94:
      return "59-keywords";
    case 95:
      return "60-keywords-typed";
    case 96:
      return "61-keywords-urdu";
    case 98:
      return "62-context-menu";
    case 99:
      return "63-large-contrast";
    case 100:
      return "64-tutorial";
    case 110:
      return "65-home";
    case 111:
      return "66-home-urdu";
    case 112:
      return "67-home-closed";
    case 113:
      return "68-sidebar-wide";
    case 114:
      return "69-scene-marks";
    case 115:
      return "70-scene-list";
    default:
      return std::nullopt;
  }
}

// Builds the messages of one step without applying them. Everything read from app here, such as
// caret positions and block numbers, is therefore the state before the step's first message, not
// the state between two of them. app.qa must be set, as several steps read or write it. Steps
// without a case give an empty list, which makes them idle ticks.
std::vector<Message> step_messages(App& app, std::uint64_t step) {
  std::vector<Message> m;
  const auto& blocks = app.editor.script.blocks;
  switch (step) {
    case 5:
    case 19:
      m.push_back(Message::go_to_scene(0));
      break;
    case 7:
      click(m, app, first_action(app), 10);
      break;
    case 8:
      // The text goes in over three steps to be pictured as it grows: "T", then "Te", then "Test
      // typing ".
      type(m, "T");
      break;
    case 9:
      type(m, "e");
      break;
    case 10:
      type(m, "st typing ");
      break;
    case 11: {
      const auto from = point_at(app, first_action(app), 0);
      const auto to = point_at(app, first_action(app), 40);
      // Both ends are found before anything is sent, so no press goes out without its drag when
      // one of them has no caret.
      if (from && to) {
        m.push_back(Message::page_press(*from));
        m.push_back(Message::page_drag(*to));
      }
      break;
    }
    case 12:
      // Shift carries on the selection step 11 made, and the X of step 13 then replaces it.
      m.push_back(key(NamedKey::ArrowDown, true));
      m.push_back(key(NamedKey::ArrowDown, true));
      break;
    case 13:
      type(m, "X");
      break;
    case 14:
      m.push_back(control("z"));
      break;
    case 15:
      m.push_back(Message::go_to_scene(1));
      break;
    case 16:
      click(m, app, heading(app, 1) + 1, 0);
      break;
    case 17:
      type(m, "نیا جملہ ");
      break;
    case 18:
      for (int i = 0; i < 3; ++i) m.push_back(key(NamedKey::ArrowLeft, true));
      break;
    case 20:
      if (const auto at = point_at(app, first_action(app), 7))
        m.push_back(Message::page_double_click(*at));
      m.push_back(control("b"));
      break;
    case 21: {
      const std::size_t b = heading(app, 0) + 4;
      // The bound is checked because the text of block b is read here; with a shorter script no
      // click is sent and Enter falls at the caret's present place.
      if (b < blocks.size()) click(m, app, b, blocks[b].text.size());
      m.push_back(key(NamedKey::Enter));
      type(m, "ah");
      break;
    }
    case 22:
    case 24:
      // The Tab of step 22 takes the suggestion for the name begun with "ah", that of step 24 the
      // one for the place begun with "ext. t".
      m.push_back(key(NamedKey::Tab));
      break;
    case 23:
      m.push_back(key(NamedKey::Enter));
      type(m, "Okay.");
      m.push_back(key(NamedKey::Enter));
      m.push_back(key(NamedKey::Enter));
      type(m, "ext. t");
      break;
    case 25:
      m.push_back(key(NamedKey::Enter));
      break;
    case 26:
      m.push_back(key(NamedKey::Enter));
      // Switched off again at the start of step 27; in between, these Latin letters are typed as
      // phonetic Urdu.
      m.push_back(Message::toggle_urdu_keyboard());
      type(m, "cay ki dkan pr rx oy.");
      break;
    case 27:
      m.push_back(Message::toggle_urdu_keyboard());
      m.push_back(Message::open_find(true));
      break;
    case 28:
      m.push_back(Message::find_input("tea"));
      m.push_back(Message::replace_input("chai"));
      m.push_back(Message::find_option(FindOptions{true, false, 3}));
      break;
    case 29:
      m.push_back(Message::close_find());
      break;
    case 30:
      m.push_back(Message::save_for_pending(
          SaveForPending{std::nullopt, app.qa->dir / "qa-versions.vorlan"}));
      m.push_back(Message::save_version());
      m.push_back(Message::toggle_versions());
      break;
    case 31:
    case 40:
    case 81:
    case 96:
    case 111:
      m.push_back(Message::set_ui_language(kUrdu));
      break;
    case 32:
    case 35:
    case 64:
      if (step == 35 || step == 64) m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kEnglish));
      if (step == 32) m.push_back(Message::close_overlays());
      break;
    case 33:
      m.push_back(Message::edit_title_page());
      m.push_back(Message::set_title_field(TitleText{5, "First draft, October 2026"}));
      break;
    case 34:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::edit_title_page());
      break;
    case 36:
      m.push_back(Message::move_scene_at(SceneMove{0, 1}));
      break;
    case 38:
      m.push_back(Message::undo());
      break;
    case 39:
      m.push_back(Message::set_rail_tab(kCharactersTab));
      break;
    case 41:
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::set_rail_tab(kScenesTab));
      break;
    case 42:
      m.push_back(Message::set_appearance(kLight));
      break;
    case 43:
      m.push_back(Message::edit_title_page());
      break;
    case 44:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::set_rail_tab(kCharactersTab));
      m.push_back(Message::open_command_bar());
      break;
    case 45:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::set_rail_tab(kScenesTab));
      m.push_back(Message::set_appearance(kSystem));
      break;
    case 46:
    case 52:
      // The toggle turns focus mode on at step 46 and off at step 52; the steps between send
      // nothing, and step 51 is pictured.
      m.push_back(Message::toggle_focus());
      break;
    case 56:
    case 59:
      // Scenes count from 0, so this is the third scene. Step 59 opens the note that step 57
      // filled in, so the picture at step 60 shows the text as it was kept.
      m.push_back(Message::go_to_scene(2));
      m.push_back(Message::open_scene_note(std::nullopt));
      break;
    case 57:
      area_typing(m, "زارا یہاں پہلی بار مسکراتی ہے", Message::note_edit);
      break;
    case 58:
      m.push_back(Message::close_overlays());
      m.push_back(Message::go_to_scene(0));
      m.push_back(Message::open_scene_note(std::nullopt));
      area_typing(m, "Keep the rain loud under the dialogue.", Message::note_edit);
      m.push_back(Message::close_overlays());
      break;
    case 61:
    case 89:
      m.push_back(Message::close_overlays());
      break;
    case 62:
      m.push_back(Message::toggle_export());
      m.push_back(Message::watermark_input("For Channel Nine only"));
      break;
    case 63:
      // Closing first matters because toggle_export would otherwise meet the panel left open by
      // step 62.
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::toggle_export());
      break;
    case 65:
      m.push_back(Message::toggle_shortcuts());
      break;
    case 66:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::toggle_shortcuts());
      break;
    case 67: {
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::set_rail_tab(kPlacesTab));
      const auto scenes = app.editor.script.scenes();
      // At most five scenes are coloured, each with its own number as the colour: with three
      // scenes they get 0, 1 and 2. The message carries the heading's block, not the scene number.
      for (std::uint8_t i = 0; i < 5 && i < scenes.size(); ++i)
        m.push_back(Message::set_scene_colour(SceneColour{scenes[i].index, i}));
      break;
    }
    case 68:
    case 71:
      // The same view twice: in English after step 67 and in Urdu after step 70, as the language
      // is carried over.
      m.push_back(Message::set_rail_tab(kScenesTab));
      m.push_back(Message::show_new_script());
      break;
    case 69:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_rail_tab(kCharactersTab));
      m.push_back(Message::start_rename("ZARA"));
      break;
    case 70:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::set_rail_tab(kPlacesTab));
      break;
    case 72:
      m.push_back(Message::close_overlays());
      break;
    case 73:
    case 79:
      m.push_back(Message::set_ui_language(kEnglish));
      break;
    case 74:
      m.push_back(Message::toggle_board());
      break;
    case 75:
      m.push_back(key(NamedKey::ArrowRight));
      break;
    case 76:
      m.push_back(key(NamedKey::Enter));
      break;
    case 77:
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::toggle_board());
      break;
    case 78:
      m.push_back(key(NamedKey::Escape));
      break;
    case 80:
      m.push_back(Message::toggle_report());
      break;
    case 82:
      m.push_back(Message::close_report());
      m.push_back(Message::set_ui_language(kEnglish));
      break;
    case 83:
      m.push_back(Message::set_appearance(kSepia));
      m.push_back(Message::open_preferences());
      break;
    case 84:
      m.push_back(Message::show_about());
      break;
    case 85:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_appearance(kDark));
      m.push_back(Message::set_night_page(true));
      m.push_back(Message::go_to_scene(0));
      break;
    case 86:
      m.push_back(Message::set_night_page(false));
      m.push_back(Message::set_appearance(kSystem));
      break;
    case 87:
      m.push_back(Message::open_comments(first_action(app)));
      area_typing(m, "Louder rain here?", Message::comment_edit);
      m.push_back(Message::post_comment());
      m.push_back(Message::close_overlays());
      break;
    case 88:
      m.push_back(Message::open_comments(std::nullopt));
      break;
    case 92:
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::dismiss_toast());
      m.push_back(Message::toggle_settings());
      m.push_back(Message::set_settings_tab(1));
      break;
    case 93:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::toggle_settings());
      m.push_back(Message::set_settings_tab(0));
      break;
    case 94:
      m.push_back(Message::open_keywords());
      break;
    case 95:
      // Each message holds the whole word so far, as a field being typed into would send it.
      for (const char* word : {"I", "IN", "INTERIOR"})
        m.push_back(
            Message::set_keyword(KeywordWord{vorlan_core::lang::Keyword::Interior, false, word}));
      break;
    case 97:
      m.push_back(Message::reset_keywords());
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::close_overlays());
      break;
    case 98:
      m.push_back(Message::go_to_scene(0));
      // The point is measured before go_to_scene takes effect, which works because it is relative
      // to its page and not to the window.
      if (const auto at = point_at(app, first_action(app), 6))
        m.push_back(Message::open_context_menu(*at));
      break;
    case 99:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_scale(130));
      m.push_back(Message::set_contrast(true));
      break;
    case 100:
      m.push_back(Message::set_ui_scale(100));
      m.push_back(Message::set_contrast(false));
      m.push_back(Message::open_tutorial());
      break;
    case 109:
      // Runs while the messages are still being built, so the recent scripts are in place when
      // toggle_home is applied.
      restore_recents(app);
      m.push_back(Message::toggle_home());
      if (!app.rail_shown) {
        m.push_back(Message::toggle_rail());
        // Remembered so that step 112 hides the rail again only if it was opened here.
        app.qa->rail_opened = true;
      }
      break;
    case 112:
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::close_home());
      if (app.qa->rail_opened) {
        m.push_back(Message::toggle_rail());
        app.qa->rail_opened = false;
      }
      break;
    case 113:
      // The rail is shown for the drag whatever its state, and step 116 needs to know what that
      // was. If it was shown, step 114 hides it and 116 shows it again. If it was hidden, it is
      // shown here, 114 hides it and 116 leaves it so.
      app.qa->rail_before = app.rail_shown;
      if (!app.rail_shown) m.push_back(Message::toggle_rail());
      m.push_back(Message::rail_drag_start());
      m.push_back(Message::rail_drag_move(toolkit::Point{400, 300}));
      m.push_back(Message::rail_drag_end());
      m.push_back(Message::rail_edge_hover(true));
      break;
    case 114:
      m.push_back(Message::rail_edge_hover(false));
      m.push_back(Message::rail_width_reset());
      m.push_back(Message::toggle_rail());
      break;
    case 115:
      m.push_back(Message::contents_hover(true));
      break;
    case 116:
      m.push_back(Message::contents_hover(false));
      if (app.qa->rail_before.value_or(false)) m.push_back(Message::toggle_rail());
      app.qa->rail_before.reset();
      break;
    default:
      break;
  }
  return m;
}

// A step with a picture takes two ticks: step 8 types its letter on one, the next takes 04-typed-1
// without moving the step on, and the one after runs step 9.
Task qa_tick(App& app) {
  if (!app.qa) return Task::none();
  // exchange empties the slot as it reads it, so a picture is taken once and the tour goes on.
  if (auto shot = std::exchange(app.qa->pending_shot, std::nullopt)) {
    return Task::screenshot([name = std::move(*shot)](toolkit::Picture picture) {
      return Message::qa_shot(Screenshot{std::move(picture), name});
    });
  }
  const std::uint64_t step = app.qa->step++;
  // Steps 0 to 3 only let ticks pass; step 4 sends nothing either but is pictured as the start.
  if (step < 4) return Task::none();
  if (step > kLastStep) {
    std::printf("QA screenshots in %s\n", app.qa->dir.c_str());
    std::fflush(stdout);
    // The recovery file is removed while its lock is still held, and the window is closed last.
    if (app.recovery_path) files::remove_recovery(*app.recovery_path);
    app.recovery_lock.release();
    return Task::window(toolkit::WindowOp::Close);
  }

  std::vector<Task> tasks;
  if (step == 101) {
    // Puts the caret directly at the end of the first action and closes the overlays, without
    // going through step_messages. Steps 102 to 108 have no messages, so nothing more is sent
    // until step 109.
    const std::size_t b = first_action(app);
    if (b < app.editor.script.blocks.size())
      app.editor.set_focus(b, app.editor.script.blocks[b].text.size(), false);
    (void)app.update(Message::close_overlays());
  } else {
    // One after the other, each seeing the state the ones before it left.
    for (auto& message : step_messages(app, step)) tasks.push_back(app.update(std::move(message)));
  }
  if (auto shot = step_shot(step)) app.qa->pending_shot = std::move(*shot);
  return Task::batch(std::move(tasks));
}

// Writes one picture under its step's name. A failure, a missing image included, is told on
// standard error and the tour continues.
Task qa_save(App& app, Screenshot shot) {
  if (!app.qa) return Task::none();
  const auto file = app.qa->dir / (shot.step + ".png");
  const auto& pixels = shot.picture.pixels;
  const auto written =
      pixels ? platform::png::write_rgba(file, pixels->width, pixels->height, pixels->rgba)
             : std::expected<void, std::string>(std::unexpected(std::string("no window image")));
  if (!written) std::fprintf(stderr, "QA: %s: %s\n", file.c_str(), written.error().c_str());
  return Task::none();
}

}  // namespace vorlan::qa
