/*
 * Walks the program through numbered steps by feeding it the messages a person's input would
 * cause, and after many of them checks the state and takes a picture. A step and its picture fall
 * on separate ticks: qa_tick runs the messages and notes the picture's name, and its next call
 * tests the state, records the verdict and asks for the screenshot, which qa_save writes. The
 * steps build on one another, since typed text, language, zoom and open panels carry over, so
 * inserting or moving one can break checks far below it.
 */
#include "app/automation/qa_tour.hpp"
#include "interface/face_check.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <span>
#include <string_view>

#include <toolkit/layout_check.hpp>
#include <toolkit/ui.hpp>
#include <vorlan_core/text.hpp>

#include "files/files.hpp"
#include "files/recovery.hpp"
#include "interface/faces.hpp"
#include "platform/png.hpp"
#include "settings/prefs.hpp"

namespace vorlan::qa {
namespace {

using toolkit::NamedKey;
namespace ev = toolkit::event;

constexpr std::uint8_t kEnglish = 0, kUrdu = 1;
// These agree with the codes App documents for rail_tab, which the checks compare directly.
constexpr std::uint8_t kScenesTab = 0, kCharactersTab = 1, kPlacesTab = 2;
// The same codes as App::appearance; the system theme is what the tour goes back to after each of
// the others.
constexpr std::uint8_t kSystem = 0, kLight = 1, kDark = 2, kSepia = 3;
constexpr std::string_view kSavedScript = "qa-versions.vorlan";  // saved for its versions

// A named key carries no text, unlike the presses made by typed and control, and Shift is the one
// modifier it can hold.
Message key(NamedKey named, bool shift = false) {
  ev::KeyPressed press{toolkit::Key::named_key(named), {}, {}, std::nullopt};
  press.modifiers.shift = shift;
  return Message::key_pressed(std::move(press));
}

// The letter is given both as the key and as its text, with Control held. The tour needs it for
// undo and bold.
Message control(std::string letter) {
  ev::KeyPressed press{toolkit::Key::of(letter), {}, letter, std::nullopt};
  press.modifiers.control = true;
  return Message::key_pressed(std::move(press));
}

// Queues one key press for each character, as a keyboard would send them. The text is cut where
// text::next stops and not byte by byte, because an Urdu letter takes more than one byte in UTF-8.
// "ah" gives two messages.
void type(std::vector<Message>& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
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
    // The caller's make decides which text area receives the edit: the tour passes note_edit for
    // scene notes and comment_edit for comments.
    out.push_back(make(toolkit::text_action::Edit{
        toolkit::text_edit::Insert{std::string(text.substr(from, i - from))}}));
  }
}

// The block of the n-th scene heading; 0 when there is none.
std::size_t heading(const App& app, std::size_t n) {
  const auto scenes = app.editor.script.scenes();
  return n < scenes.size() ? scenes[n].index : 0;
}

// Takes the block right after the first heading to be the action, so the sample script must keep
// that order. With the heading in block 0 this is block 1.
std::size_t first_action(const App& app) {
  return heading(app, 0) + 1;
}

// Where the caret at (block, offset) stands on the page: half a point into its box, at the
// middle of its line.
std::optional<PagePoint> point_at(const App& app, std::size_t block, std::size_t offset) {
  // Reads the layout as it stands at the call. The point is good only until an edit moves the
  // text, so it has to be worked out in the step that uses it.
  const auto caret = app.document.caret(block, offset);
  if (!caret) return std::nullopt;
  return PagePoint{{caret->x + 0.5f, (caret->top + caret->bottom) / 2}, std::size_t(caret->page)};
}

// Queues nothing when the layout has no caret for the place. The step then goes on without the
// click, and it is left to the picture's check to notice.
void click(std::vector<Message>& out, const App& app, std::size_t block, std::size_t offset) {
  if (const auto at = point_at(app, block, offset)) out.push_back(Message::page_press(*at));
}

// A one-shot action inside a step: runs now, against the state the earlier messages left. The
// writer's own recent scripts, with the one the tour saved first, for the start screen.
void restore_recents(App& app) {
  // The lists are read from the preferences file again and replace those in memory; without a
  // preferences path they stay as they are.
  if (const auto path = prefs::path()) {
    const auto loaded = prefs::load(*path, app.ui_language);
    app.recents = loaded.recent;
    app.opened = loaded.opened;
  }
  // The tour's script goes to the front only when the file exists and is not listed yet, so it
  // never appears twice. This reads app.qa, which must therefore be set; qa_tick makes sure of it
  // before any step runs.
  const auto saved = app.qa->dir / kSavedScript;
  std::error_code error;
  if (std::filesystem::is_regular_file(saved, error) &&
      std::ranges::find(app.recents, saved) == app.recents.end())
    app.recents.insert(app.recents.begin(), saved);
}

// What the tour types, and what its checks look for.
constexpr std::string_view kTitle = "The Monsoon Letters";
// Typed in three parts by steps 8 to 10: "s", "t" and "ill ". The closing space keeps it apart
// from the word that follows.
constexpr std::string_view kTypedWord = "still ";  // before "hammers" in the first action
// "Rain " is five bytes long, so offset 5 is just before "hammers". The sample's first action must
// go on beginning with those two words.
constexpr std::size_t kTypedAt = 5;
constexpr std::string_view kUrduTyped = "صبح ہو گئی۔ ";
constexpr std::string_view kCue = "AHMED";
constexpr std::string_view kSpoken = "The train is late.";
// Compared whole with a suggestion, so the trailing separator belongs to it.
constexpr std::string_view kPlace = "TEA STALL - ";
constexpr std::string_view kTime = "NIGHT";
// The Latin keys pressed while the Urdu keyboard is on; the next constant is the text they must
// produce. Change the two together.
constexpr std::string_view kPhonetic = "caUy ki dkan pr rx oy.";
constexpr std::string_view kPhoneticUrdu = "چائے کی دکان پر رش ہے۔";
constexpr std::string_view kFound = "tea";
constexpr std::string_view kDraft = "First draft, October 2026";
constexpr std::string_view kUrduNote = "بارش کے بعد کی خاموشی، کوئی موسیقی نہیں";
constexpr std::string_view kNote = "Keep the rain loud under the dialogue.";
constexpr std::string_view kWatermark = "For Channel Nine only";
constexpr std::string_view kComment = "Louder rain here?";
// The tour opens the rename panel for this name but does not type it anywhere, so the sample
// script needs a cue that reads exactly this.
constexpr std::string_view kRenamed = "ZARA";
// Identifies the first scene after it has been moved: the checks look for this text second in the
// list after the move, and first again after the undo.
constexpr std::string_view kFirstHeading = "INT. RAILWAY STATION - NIGHT";
constexpr float kWholePage = 0.7f;  // the zoom factor that shows a title page whole

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;

// Needs a script with at least one block. A focus beyond the end is read as the last block: of 10
// blocks, focus 12 gives block 9.
const Block& caret_block(const App& app) {
  const auto& blocks = app.editor.script.blocks;
  return blocks[std::min(app.editor.selection.focus.block, blocks.size() - 1)];
}

// Null for a block past the end, which lets a check come out false instead of reading outside the
// script.
const Block* block_at(const App& app, std::size_t b) {
  const auto& blocks = app.editor.script.blocks;
  return b < blocks.size() ? &blocks[b] : nullptr;
}

// An empty view stands for a missing block, and no expected beginning matches that. The view
// points into the script, so it must not be kept across an edit.
std::string_view first_action_text(const App& app) {
  const Block* b = block_at(app, first_action(app));
  return b ? std::string_view(b->text) : std::string_view();
}

// False while no completion list is open. The suggestion must match in full; a common beginning is
// not enough.
bool offers(const App& app, std::string_view suggestion) {
  return app.completion && std::ranges::find(app.completion->suggestions, suggestion) !=
                               app.completion->suggestions.end();
}

// The whole block has to equal the name, so a cue with anything added after the name does not
// count.
bool has_cue(const App& app, std::string_view name) {
  return std::ranges::any_of(app.editor.script.blocks, [&](const Block& b) {
    return b.kind == ElementKind::Character && b.text == name;
  });
}

// The place may stand anywhere in the heading, because a prefix such as "EXT. " comes before it.
bool heading_of_place(const Block& b) {
  return b.kind == ElementKind::SceneHeading && b.text.find(kPlace) != std::string::npos;
}

// The start, report and compare screens cover the pages without necessarily changing main_view, so
// main_view alone would not tell whether the pages are in sight.
bool on_pages(const App& app) {
  return app.main_view == 2 && !app.home && !app.report_open && !app.compare;
}

std::size_t coloured_scenes(const App& app) {
  return std::size_t(std::ranges::count_if(app.editor.script.blocks, [](const Block& b) {
    return b.kind == ElementKind::SceneHeading && b.tag;
  }));
}

// A screenshot: the step after which it is taken, its name, what must be true when it is taken
// and the test of that.
struct Shot {
  // step_shot takes the first entry with a given step, so a step can have one picture at most.
  std::uint64_t step;
  // Names the image file and is also how shot_state finds the entry again a tick later, so it must
  // be unique. Two entries may share a number in front, as the two that begin with 53 do, provided
  // the rest differs.
  std::string_view name;
  std::string_view what;
  // A plain function pointer: the check can capture nothing and judges the App alone, without
  // changing it.
  bool (*held)(const App&);
};

// The entries are searched by step or by name, so their order serves the reader. Each check sees
// the App one tick after the step ran, and the steps here must be kept in agreement with the cases
// in step_messages.
const Shot kShots[] = {
    {4, "01-start", "the sample script is open: English and Urdu scenes, five or more",
     [](const App& a) {
       // Five scenes are asked for at the start because step 67 colours the first five, and later
       // checks count them.
       return a.editor.script.title() == kTitle && a.editor.script.scenes().size() >= 5 &&
              a.editor.script.settings.language == vorlan_core::lang::ScriptLanguage::Bilingual;
     }},
    {6, "02-first-scene", "the caret is in the first scene",
     [](const App& a) { return a.active_scene() == 0u; }},
    {7, "03-click-in-action", "the click put the caret in the first action before \"hammers\"",
     [](const App& a) {
       // The offset is compared with the text's size before substr, which throws when it starts
       // past the end.
       const auto& sel = a.editor.selection;
       const auto text = first_action_text(a);
       return sel.is_collapsed() && sel.focus.block == first_action(a) &&
              sel.focus.offset <= text.size() &&
              text.substr(sel.focus.offset).starts_with("hammers");
     }},
    {8, "04-typed-1", "the first typed letter stands in the action",
     [](const App& a) { return first_action_text(a).starts_with("Rain shammers"); }},
    {9, "04-typed-2", "the second typed letter follows it",
     [](const App& a) { return first_action_text(a).starts_with("Rain sthammers"); }},
    {10, "04-typed-3", "the typed word stands in the action",
     [](const App& a) { return first_action_text(a).starts_with("Rain still hammers"); }},
    {11, "05-drag-select", "the drag selected the action's first forty bytes",
     [](const App& a) {
       // Uses the ordered ends of the selection, not its anchor and focus, so the direction of the
       // drag does not matter. Offset 40 is the one step 11 drags to.
       const auto& sel = a.editor.selection;
       return sel.start() == vorlan_editor::Position{first_action(a), 0} &&
              sel.end() == vorlan_editor::Position{first_action(a), 40};
     }},
    {12, "06-shift-down", "Shift+Down carried the selection further",
     [](const App& a) {
       // How far two lines down reach depends on the layout, so the check asks only that the end
       // has passed byte 40.
       const auto& sel = a.editor.selection;
       return sel.start().offset == 0 && sel.end() > vorlan_editor::Position{first_action(a), 40};
     }},
    {13, "07-replace-selection", "the typed X replaced the selection",
     [](const App& a) {
       // A leading X alone would also be true if it had merely been inserted; that "hammers" is
       // gone shows the selected text was replaced.
       return first_action_text(a).starts_with("X") &&
              first_action_text(a).find("hammers") == std::string_view::npos;
     }},
    {14, "08-undo", "undo brought the action back",
     [](const App& a) { return first_action_text(a).starts_with("Rain still hammers"); }},
    {17, "09-urdu-typing", "the Urdu words stand at the start of the Urdu scene's action",
     [](const App& a) {
       // The second scene, number 1 here, has to be the Urdu one in the sample, with its action
       // right after the heading.
       const Block* b = block_at(a, heading(a, 1) + 1);
       return b && b->text.starts_with(kUrduTyped);
     }},
    {18, "10-urdu-shift-left", "Shift+Left selected three letters of the Urdu action",
     [](const App& a) {
       const auto& sel = a.editor.selection;
       return !sel.is_collapsed() && sel.start().block == heading(a, 1) + 1 &&
              sel.end().block == sel.start().block;
     }},
    {20, "11-bold-word", "the word \"still\" is selected and bold",
     [](const App& a) {
       const Block* b = block_at(a, first_action(a));
       if (!b || a.editor.selected_text() != "still") return false;
       // The bold mark has to cover the whole selection but may be wider. With "still" selected at
       // bytes 5 to 10, marks over 5 to 10 or 0 to 12 pass, and one over 5 to 8 does not.
       const auto from = a.editor.selection.start().offset, to = a.editor.selection.end().offset;
       return std::ranges::any_of(b->marks, [&](const auto& m) {
         return m.emphasis.bold && m.range.start <= from && to <= m.range.end;
       });
     }},
    {21, "12-autocomplete-character", "the completion list is open on the cue and offers AHMED",
     [](const App& a) { return caret_block(a).kind == ElementKind::Character && offers(a, kCue); }},
    {22, "13-accepted-character", "Tab made the cue AHMED and closed the list",
     [](const App& a) {
       return caret_block(a).kind == ElementKind::Character && caret_block(a).text == kCue &&
              !a.completion;
     }},
    {23, "14-heading-location", "a new heading offers the place TEA STALL",
     [](const App& a) {
       return caret_block(a).kind == ElementKind::SceneHeading && offers(a, kPlace);
     }},
    {24, "15-heading-time", "the heading has its place and offers the time NIGHT",
     [](const App& a) { return heading_of_place(caret_block(a)) && offers(a, kTime); }},
    {25, "16-heading-done", "the heading has its place and time, the list closed",
     [](const App& a) {
       return heading_of_place(caret_block(a)) && caret_block(a).text.ends_with(kTime) &&
              !a.completion;
     }},
    {26, "17-phonetic-urdu", "the phonetic keyboard typed the Urdu action under the heading",
     [](const App& a) {
       return a.urdu_keys && caret_block(a).kind == ElementKind::Action &&
              caret_block(a).text == kPhoneticUrdu;
     }},
    {28, "18-find-replace", "the find bar holds \"tea\" and \"chai\" and reports two matches",
     [](const App& a) {
       // The count of two comes from the sample's text together with the search options of step
       // 28. Changing either, or the searched word, means counting again.
       return a.find && a.find->query == kFound && a.find->replacement == "chai" &&
              a.find->matches.size() == 2;
     }},
    {29, "19-find-closed", "the find bar is closed", [](const App& a) { return !a.find; }},
    {30, "20-versions", "the versions panel is open with the saved version",
     [](const App& a) { return a.versions && !a.versions->rows.empty() && !a.is_urdu(); }},
    {31, "21-versions-urdu", "the versions panel is open in Urdu",
     [](const App& a) { return a.versions && !a.versions->rows.empty() && a.is_urdu(); }},
    {33, "22-title-page", "the title page is open whole, with the new draft date",
     [](const App& a) {
       // A zoom below 1 shows that step 33 has zoomed out, so that the page is whole in the
       // picture.
       return a.title_edit && a.zoom < 1 &&
              a.editor.script.title_page.get("Draft date") == kDraft && !a.is_urdu();
     }},
    {34, "23-title-page-urdu", "the title page is open in Urdu",
     [](const App& a) { return a.title_edit && a.is_urdu(); }},
    {37, "24-scene-moved", "the first scene moved below the second",
     [](const App& a) {
       const auto scenes = a.editor.script.scenes();
       return scenes.size() > 1 && scenes[1].heading == kFirstHeading;
     }},
    {38, "25-scene-move-undone", "undo put the first scene back first",
     [](const App& a) {
       const auto scenes = a.editor.script.scenes();
       return !scenes.empty() && scenes[0].heading == kFirstHeading;
     }},
    {39, "26-characters", "the rail shows the characters, ZARA and AHMED among them",
     [](const App& a) {
       return a.rail_shown && a.rail_tab == kCharactersTab && has_cue(a, kRenamed) &&
              has_cue(a, kCue) && !a.is_urdu();
     }},
    {40, "27-characters-urdu", "the rail shows the characters in Urdu",
     [](const App& a) { return a.rail_shown && a.rail_tab == kCharactersTab && a.is_urdu(); }},
    {42, "28-light", "the light theme on the pages",
     [](const App& a) { return a.appearance == kLight && on_pages(a); }},
    {43, "29-light-title-page", "the title page open whole in the light theme",
     [](const App& a) { return a.appearance == kLight && a.title_edit && a.zoom < 1; }},
    {44, "30-light-urdu-command-bar", "the command bar is open in Urdu in the light theme",
     [](const App& a) {
       // The zoom is exactly 1 again only because step 44 resets it after the smaller title page
       // of step 43.
       return a.appearance == kLight && a.command_bar && a.is_urdu() && a.zoom == 1;
     }},
    {51, "31-focus-mode", "focus mode is on", [](const App& a) { return a.focus_mode; }},
    {57, "32-scene-note-urdu", "the scene note is open with the Urdu note typed",
     [](const App& a) { return a.note_scene && a.note_area.text() == kUrduNote; }},
    {58, "33-note-marks", "two scenes carry notes and no note is open",
     [](const App& a) {
       // Notes are kept on the heading blocks. Step 57 typed the Urdu one into the third scene and
       // step 58 the English one into the first, so this also shows that they did not land on each
       // other's scene.
       const Block* first = block_at(a, heading(a, 0));
       const Block* third = block_at(a, heading(a, 2));
       return !a.note_scene && first && first->note == kNote && third && third->note == kUrduNote;
     }},
    {60, "34-note-reopened", "the Urdu note opened again with its text",
     [](const App& a) { return a.note_scene && a.note_area.text() == kUrduNote; }},
    {62, "35-export-panel", "the export panel is open with the watermark",
     [](const App& a) { return a.export_open && a.watermark == kWatermark && !a.is_urdu(); }},
    {63, "36-export-panel-urdu", "the export panel is open in Urdu",
     [](const App& a) { return a.export_open && a.is_urdu(); }},
    {65, "37-shortcuts", "the shortcuts sheet is open",
     [](const App& a) { return a.shortcuts_open && !a.is_urdu(); }},
    {66, "38-shortcuts-urdu", "the shortcuts sheet is open in Urdu",
     [](const App& a) { return a.shortcuts_open && a.is_urdu(); }},
    {67, "39-places", "the rail shows the places; five scenes have colours",
     [](const App& a) { return a.rail_tab == kPlacesTab && coloured_scenes(a) >= 5; }},
    {68, "40-tags-and-new", "the new script sheet is open over the coloured scenes",
     [](const App& a) { return a.new_script_open && a.rail_tab == kScenesTab && !a.is_urdu(); }},
    {69, "41-rename", "the rename panel is open for ZARA, a character of the script",
     [](const App& a) {
       return a.rename && a.rename->old_name == kRenamed && has_cue(a, kRenamed);
     }},
    {70, "42-places-urdu", "the rail shows the places in Urdu",
     [](const App& a) { return a.rail_tab == kPlacesTab && a.is_urdu() && !a.rename; }},
    {71, "43-tags-and-new-urdu", "the new script sheet is open in Urdu",
     [](const App& a) { return a.new_script_open && a.is_urdu(); }},
    {72, "44-tags-urdu", "the coloured scenes in the rail in Urdu",
     [](const App& a) {
       return !a.new_script_open && a.rail_tab == kScenesTab && coloured_scenes(a) >= 5 &&
              a.is_urdu();
     }},
    {73, "45-tags", "the coloured scenes in the rail",
     [](const App& a) {
       return !a.new_script_open && a.rail_tab == kScenesTab && coloured_scenes(a) >= 5 &&
              !a.is_urdu();
     }},
    {74, "46-board", "the board is shown", [](const App& a) { return a.main_view == 0; }},
    {75, "47-board-pick", "a card is picked on the board",
     [](const App& a) { return a.main_view == 0 && a.board_picked; }},
    {76, "48-board-open", "Enter opened the picked scene on the pages",
     [](const App& a) { return a.main_view == 2; }},
    {77, "49-board-urdu", "the board is shown in Urdu",
     [](const App& a) { return a.main_view == 0 && a.is_urdu(); }},
    {78, "50-board-back", "Escape went back to the pages",
     [](const App& a) { return a.main_view == 2; }},
    {80, "51-report", "the report is open",
     [](const App& a) { return a.report_open && !a.is_urdu(); }},
    {81, "52-report-urdu", "the report is open in Urdu",
     [](const App& a) { return a.report_open && a.is_urdu(); }},
    {83, "53-sepia-preferences", "the preferences are open in the sepia theme",
     [](const App& a) { return a.settings_open && a.settings_tab == 1 && a.appearance == kSepia; }},
    {84, "53-sepia-about", "About is open after a failed update check",
     [](const App& a) {
       // Depends on the update check having ended in failure by now. In a run where the check
       // succeeds, this picture is recorded as failed.
       return a.about_open && a.update_status.kind == UpdateStatus::Kind::Failed;
     }},
    {85, "54-night-page", "the dark theme with the night page",
     [](const App& a) { return a.appearance == kDark && a.night_page && !a.about_open; }},
    {87, "55-comment-mark", "the first action carries the comment, no panel open",
     [](const App& a) {
       // Looks at the newest comment, so comments already on the block do not disturb the check.
       const Block* b = block_at(a, first_action(a));
       return !a.comments && b && !b->comments.empty() && b->comments.back().text == kComment;
     }},
    {88, "56-comments-panel", "the comments panel is open",
     [](const App& a) { return a.comments.has_value(); }},
    {92, "57-settings-urdu", "the preferences are open in Urdu",
     [](const App& a) { return a.settings_open && a.settings_tab == 1 && a.is_urdu(); }},
    {93, "58-settings", "the script settings are open",
     [](const App& a) { return a.settings_open && a.settings_tab == 0 && !a.is_urdu(); }},
    {94, "59-keywords", "the keywords sheet is open",
     [](const App& a) { return a.keywords_open && !a.is_urdu(); }},
    {95, "60-keywords-typed", "the interior keyword holds the typed word",
     [](const App& a) {
       // Found under the same keyword and flag that step 95 sends. The lookup uses find because
       // the App is const here and operator[] would insert.
       const auto field = a.keyword_fields.find({vorlan_core::lang::Keyword::Interior, false});
       return a.keywords_open && field != a.keyword_fields.end() && field->second == "INTERIOR";
     }},
    {96, "61-keywords-urdu", "the keywords sheet is open in Urdu",
     [](const App& a) { return a.keywords_open && a.is_urdu(); }},
    {98, "62-context-menu", "the context menu is open on the first action",
     [](const App& a) { return a.context_menu.has_value(); }},
    {99, "63-large-contrast", "the interface is larger and in high contrast",
     [](const App& a) { return a.ui_scale == 130 && a.contrast; }},
    {100, "64-tutorial", "the tutorial is open",
     [](const App& a) { return a.tutorial.has_value() && a.ui_scale == 100; }},
    {110, "65-home", "the start screen is open, the tour's saved script among the recent",
     [](const App& a) { return a.home.has_value() && !a.recents.empty() && !a.is_urdu(); }},
    {111, "66-home-urdu", "the start screen is open in Urdu",
     [](const App& a) { return a.home.has_value() && a.is_urdu(); }},
    {112, "67-home-closed", "the start screen is closed",
     [](const App& a) { return !a.home && on_pages(a); }},
    {113, "68-sidebar-wide", "the rail is wider, its edge under the pointer",
     [](const App& a) { return a.rail_shown && a.rail_width > 288 && a.rail_edge_hover; }},
    {114, "69-scene-marks", "the rail is hidden and the scene strip stands beside the pages",
     [](const App& a) {
       // At least two scenes are wanted, so that the strip has more than a single mark to show.
       return !a.rail_shown && !a.contents_hover && on_pages(a) &&
              a.editor.script.scenes().size() >= 2;
     }},
    {115, "70-scene-list", "the scene strip is open as the list of scenes",
     [](const App& a) { return !a.rail_shown && a.contents_hover && on_pages(a); }},
};

}  // namespace

// The character serves both as the key and as its text, with no modifier held; type builds whole
// strings from these.
Message typed(std::string character) {
  return Message::key_pressed({toolkit::Key::of(character), {}, character, std::nullopt});
}

// None for a step without a picture, in which case the next tick goes straight on to the following
// step.
std::optional<std::string> step_shot(std::uint64_t step) {
  for (const auto& shot : kShots)
    if (shot.step == step) return std::string(shot.name);
  return std::nullopt;
}

// Runs the entry's check at the moment of the call, so it must be called before anything else
// changes the App. An unknown name counts as not held.
ShotState shot_state(const App& app, std::string_view name) {
  for (const auto& shot : kShots)
    if (shot.name == name) return {std::string(shot.what), shot.held(app)};
  return {"a screenshot of the tour", false};
}

// Builds a step's messages without sending them. Positions and points are all worked out from the
// state before the first message is applied, so they must not depend on a later one in the same
// step. Steps without a case, such as 6, 37 or 51, return an empty list and just let a tick pass.
// Some cases use or change app.qa, which must be set.
std::vector<Message> step_messages(App& app, std::uint64_t step) {
  std::vector<Message> m;
  const auto& blocks = app.editor.script.blocks;
  switch (step) {
    case 5:
    case 19:
      // Step 19 comes back from the Urdu scene so that step 20 can work on the first action again.
      m.push_back(Message::go_to_scene(0));
      break;
    case 7:
      click(m, app, first_action(app), kTypedAt);
      break;
    case 8:
      type(m, kTypedWord.substr(0, 1));
      break;
    case 9:
      type(m, kTypedWord.substr(1, 1));
      break;
    case 10:
      type(m, kTypedWord.substr(2));
      break;
    case 11: {
      const auto from = point_at(app, first_action(app), 0);
      const auto to = point_at(app, first_action(app), 40);
      // Both points or neither: a press without its drag would leave the selection check nothing
      // to measure.
      if (from && to) {
        m.push_back(Message::page_press(*from));
        m.push_back(Message::page_drag(*to));
      }
      break;
    }
    case 12:
      m.push_back(key(NamedKey::ArrowDown, true));
      m.push_back(key(NamedKey::ArrowDown, true));
      break;
    case 13:
      type(m, "X");
      break;
    case 14:
      // One undo has to restore the whole action, so replacing the selection by X must count as a
      // single edit.
      m.push_back(control("z"));
      break;
    case 15:
      m.push_back(Message::go_to_scene(1));
      break;
    case 16:
      // Offset 0, because the picture after step 17 expects the typed words at the very start of
      // the action.
      click(m, app, heading(app, 1) + 1, 0);
      break;
    case 17:
      type(m, kUrduTyped);
      break;
    case 18:
      for (int i = 0; i < 3; ++i) m.push_back(key(NamedKey::ArrowLeft, true));
      break;
    case 20:
      // After the typing the action begins "Rain still hammers", where "still" takes bytes 5 to 9.
      // Offset 7 is inside it, so the double click picks that word for Control+B.
      if (const auto at = point_at(app, first_action(app), 7))
        m.push_back(Message::page_double_click(*at));
      m.push_back(control("b"));
      break;
    case 21: {
      // The fourth block after the first heading, clicked at its end so that Enter continues from
      // there. The picture of this step expects the new block to be a cue, so the sample must have
      // a suitable block in this place.
      const std::size_t b = heading(app, 0) + 4;
      if (b < blocks.size()) click(m, app, b, blocks[b].text.size());
      m.push_back(key(NamedKey::Enter));
      type(m, "ah");  // the start of a name the script's cues hold
      break;
    }
    case 22:
    case 24:
      // Takes the highlighted suggestion: the cue's name in step 22 and the heading's place in
      // step 24.
      m.push_back(key(NamedKey::Tab));
      break;
    case 23:
      // Leaves the finished cue for its speech, types that, then starts a fresh block with two
      // presses of Enter. The check expects "ext. t" to have become a scene heading that offers
      // the place.
      m.push_back(key(NamedKey::Enter));
      type(m, kSpoken);
      m.push_back(key(NamedKey::Enter));
      m.push_back(key(NamedKey::Enter));
      type(m, "ext. t");
      break;
    case 25:
      // The list still offers the time here, so this Enter accepts it. The one in step 26 meets a
      // closed list and moves on to the action below.
      m.push_back(key(NamedKey::Enter));
      break;
    case 26:
      m.push_back(key(NamedKey::Enter));
      // A toggle, not a setting: step 27 must switch it back, or the Latin text typed afterwards
      // would come out in Urdu.
      m.push_back(Message::toggle_urdu_keyboard());
      type(m, kPhonetic);
      break;
    case 27:
      m.push_back(Message::toggle_urdu_keyboard());
      m.push_back(Message::open_find(true));
      break;
    case 28:
      m.push_back(Message::find_input(std::string(kFound)));
      m.push_back(Message::replace_input("chai"));
      // Whole words, in the dialogue.
      m.push_back(Message::find_option(FindOptions{false, true, 1}));
      break;
    case 29:
      m.push_back(Message::close_find());
      break;
    case 30:
      // The script is saved before its version is, and the panel is opened last so that it has a
      // row to show. The file is also the one restore_recents looks for in step 109.
      m.push_back(
          Message::save_for_pending(SaveForPending{std::nullopt, app.qa->dir / kSavedScript}));
      m.push_back(Message::save_version());
      m.push_back(Message::toggle_versions());
      break;
    case 31:
    case 40:
    case 81:
    case 96:
    case 111:
      // Each of these steps repeats the screen of the picture just before it, changing nothing but
      // the language: versions, characters, report, keywords and start screen.
      m.push_back(Message::set_ui_language(kUrdu));
      break;
    case 32:
    case 35:
    case 64:
      // The three steps share the return to English. Only step 35 has a zoom to undo, the one from
      // step 33; left in place, the factor would be applied on top of it in step 43.
      if (step == 35) m.push_back(Message::zoom_reset());
      if (step == 35 || step == 64) m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kEnglish));
      if (step == 32) m.push_back(Message::close_overlays());
      break;
    case 33:
      // Small enough that the draft date at the page's foot is in view.
      m.push_back(Message::zoom_by(kWholePage));
      m.push_back(Message::edit_title_page());
      // Field 5 has to be the one the check reads back as "Draft date".
      m.push_back(Message::set_title_field(TitleText{5, std::string(kDraft)}));
      break;
    case 34:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kUrdu));
      m.push_back(Message::edit_title_page());
      break;
    case 36:
      // Moves the first scene to just after the second. Nothing up to step 38 may edit the script,
      // since the undo there has to take back this move.
      m.push_back(Message::move_scene_at(SceneMove{0, 1}));
      m.push_back(Message::go_to_scene(0));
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
      m.push_back(Message::zoom_by(kWholePage));
      m.push_back(Message::edit_title_page());
      break;
    case 44:
      m.push_back(Message::close_overlays());
      m.push_back(Message::zoom_reset());
      // The overlays and zoom of the title page are cleared first, and the command bar is opened
      // last so that nothing here closes it.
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
      // Step 46 turns it on and step 52 off, each together with a new window size from
      // step_window_size. The empty steps 47 to 50 give the window time to settle before the
      // picture at step 51.
      m.push_back(Message::toggle_focus());
      break;
    case 56:
    case 59:
      // The note is opened without naming a scene, so going to the third scene must come first.
      // Step 59 repeats this to show that the text was kept.
      m.push_back(Message::go_to_scene(2));
      m.push_back(Message::open_scene_note(std::nullopt));
      break;
    case 57:
      area_typing(m, kUrduNote, Message::note_edit);
      break;
    case 58:
      // The Urdu note is closed before the first scene's is opened, so that the English text goes
      // to the other scene; the last message leaves both notes closed for the picture.
      m.push_back(Message::close_overlays());
      m.push_back(Message::go_to_scene(0));
      m.push_back(Message::open_scene_note(std::nullopt));
      area_typing(m, kNote, Message::note_edit);
      m.push_back(Message::close_overlays());
      break;
    case 61:
    case 89:
      m.push_back(Message::close_overlays());
      break;
    case 62:
      m.push_back(Message::toggle_export());
      m.push_back(Message::watermark_input(std::string(kWatermark)));
      break;
    case 63:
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
      // The counter is both the scene's place and its colour code, so the scenes get five
      // different colours. A shorter script has just the scenes it holds coloured.
      for (std::uint8_t i = 0; i < 5 && i < scenes.size(); ++i)
        m.push_back(Message::set_scene_colour(SceneColour{scenes[i].index, i}));
      break;
    }
    case 68:
    case 71:
      m.push_back(Message::set_rail_tab(kScenesTab));
      m.push_back(Message::show_new_script());
      break;
    case 69:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_rail_tab(kCharactersTab));
      // The panel is only shown. Step 70 closes it with the old name still in place, so later
      // checks can go on finding that cue.
      m.push_back(Message::start_rename(std::string(kRenamed)));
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
      // Toggled on here and left with Enter in step 76, so the toggle in step 77 opens the board
      // once more.
      m.push_back(Message::toggle_board());
      break;
    case 75:
      // An arrow key picks a card, which the check sees as board_picked; the Enter of step 76 then
      // has something to open.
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
      // Undoes both settings of step 85, so the pictures that follow are in the usual look.
      m.push_back(Message::set_night_page(false));
      m.push_back(Message::set_appearance(kSystem));
      break;
    case 87:
      // Opens, types, posts and closes within one step. The picture then shows the mark on the
      // page without the panel, and its check reads the comment from the script itself.
      m.push_back(Message::open_comments(first_action(app)));
      area_typing(m, kComment, Message::comment_edit);
      m.push_back(Message::post_comment());
      m.push_back(Message::close_overlays());
      break;
    case 88:
      m.push_back(Message::open_comments(std::nullopt));
      break;
    case 92:
      m.push_back(Message::set_ui_language(kUrdu));
      // Clears any notice still showing, so that it does not lie over the picture.
      m.push_back(Message::dismiss_toast());
      m.push_back(Message::toggle_settings());
      m.push_back(Message::set_settings_tab(1));
      break;
    case 93:
      // Closed before the toggle: with the popover still open from step 92, the toggle would shut
      // it instead of showing it in English.
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::toggle_settings());
      m.push_back(Message::set_settings_tab(0));
      break;
    case 94:
      m.push_back(Message::open_keywords());
      break;
    case 95:
      // Three states of the field, as when a word is being typed. Each message carries the whole
      // text, so the last one, "INTERIOR", is what the check finds.
      for (const char* word : {"I", "IN", "INTERIOR"})
        m.push_back(
            Message::set_keyword(KeywordWord{vorlan_core::lang::Keyword::Interior, false, word}));
      break;
    case 97:
      // Drops the word from step 95, so that the tour's trial keyword does not stay with the
      // script.
      m.push_back(Message::reset_keywords());
      m.push_back(Message::set_ui_language(kEnglish));
      m.push_back(Message::close_overlays());
      break;
    case 98:
      m.push_back(Message::go_to_scene(0));
      // Offset 6 is within the word "still". The point is in page coordinates, so it stays right
      // although the view may scroll to the scene first.
      if (const auto at = point_at(app, first_action(app), 6))
        m.push_back(Message::open_context_menu(*at));
      break;
    case 99:
      m.push_back(Message::close_overlays());
      m.push_back(Message::set_ui_scale(130));
      m.push_back(Message::set_contrast(true));
      break;
    case 100:
      // Size and contrast go back before the tutorial opens, as its check wants a scale of 100.
      m.push_back(Message::set_ui_scale(100));
      m.push_back(Message::set_contrast(false));
      m.push_back(Message::open_tutorial());
      break;
    case 109:
      // Runs at once, ahead of the messages queued here, so the lists are in place when the start
      // screen opens.
      restore_recents(app);
      m.push_back(Message::toggle_home());
      if (!app.rail_shown) {
        m.push_back(Message::toggle_rail());
        // Remembers that the tour showed the rail, so that step 112 hides it again only in that
        // case.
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
      // Taken after step 112 has put the rail back, so this is how the rail stood before the tour
      // began to resize it.
      app.qa->rail_before = app.rail_shown;
      if (!app.rail_shown) m.push_back(Message::toggle_rail());
      m.push_back(Message::rail_drag_start());
      // Pulls the edge to 400 across, well beyond the default width of 288, since the check asks
      // for a wider rail. The start and end messages around it make it one complete drag.
      m.push_back(Message::rail_drag_move(toolkit::Point{400, 300}));
      m.push_back(Message::rail_drag_end());
      m.push_back(Message::rail_edge_hover(true));
      break;
    case 114:
      m.push_back(Message::rail_edge_hover(false));
      m.push_back(Message::rail_width_reset());
      // The rail is certain to be shown after step 113, so this toggle hides it and lets the scene
      // strip appear.
      m.push_back(Message::toggle_rail());
      break;
    case 115:
      m.push_back(Message::contents_hover(true));
      break;
    case 116:
      m.push_back(Message::contents_hover(false));
      // The rail has been hidden since step 114, so one toggle brings it back if it was shown
      // before step 113. Without a remembered state it stays as it is.
      if (app.qa->rail_before.value_or(false)) m.push_back(Message::toggle_rail());
      app.qa->rail_before.reset();
      break;
    default:
      break;
  }
  return m;
}

namespace {

// One line a screenshot: its name, what was checked, and "held" or "failed".
void record_state(const std::filesystem::path& dir, std::string_view name, const ShotState& state) {
  // The verdict comes last on its line, after a tab, because failed_states counts the lines that
  // end that way. A line reads "06-shift-down", what was checked, "held".
  const std::string_view verdict = state.held ? "held" : "failed";
  if (!state.held)
    std::fprintf(stderr, "QA: %.*s: not so: %s\n", int(name.size()), name.data(),
                 state.what.c_str());
  // Opened anew and appended to for each picture, so the lines already written survive if the run
  // stops halfway.
  std::ofstream out(dir / kStatesFile, std::ios::app | std::ios::binary);
  out << name << '\t' << state.what << '\t' << verdict << '\n';
  if (!out) std::fprintf(stderr, "QA: %s could not be written\n", (dir / kStatesFile).c_str());
}

void record_layout(const std::filesystem::path& dir, std::string_view name,
                   const std::vector<std::string>& faults) {
  std::ofstream out(dir / kLayoutFile, std::ios::app | std::ios::binary);
  // Written even when there are no faults, so that a picture without any can be told from one that
  // was not checked.
  out << name << "\tchecked\n";
  for (const std::string& fault : faults) {
    std::fprintf(stderr, "QA: %.*s: layout: %s\n", int(name.size()), name.data(), fault.c_str());
    out << name << '\t' << fault << '\n';
  }
  if (!out) std::fprintf(stderr, "QA: %s could not be written\n", (dir / kLayoutFile).c_str());
}

// Counts from the file and not from memory, so it covers the whole run. A file that cannot be
// opened counts as 0.
std::size_t failed_states(const std::filesystem::path& dir) {
  std::ifstream in(dir / kStatesFile, std::ios::binary);
  std::size_t failed = 0;
  for (std::string line; std::getline(in, line);)
    if (line.ends_with("\tfailed")) ++failed;
  return failed;
}

}  // namespace

// Does one of two things per call: takes the picture left over from the last step, or runs the
// next step. The first leaves the step counter alone, so no step is skipped. Each message goes
// through App::update, and the tasks it returns are handed on together.
Task qa_tick(App& app) {
  if (!app.qa) return Task::none();
  // Emptied as it is read, or the same picture would be taken on every tick and the tour would
  // never move on.
  if (auto shot = std::exchange(app.qa->pending_shot, std::nullopt)) {
    // The state is judged before the picture is asked for, and before the name is moved into the
    // callback.
    record_state(app.qa->dir, *shot, shot_state(app, *shot));
    return Task::screenshot([name = std::move(*shot)](toolkit::Picture picture) {
      return Message::qa_shot(Screenshot{std::move(picture), name});
    });
  }
  // Counts after reading, so the first call is step 0 and the checks below speak of the step now
  // being run.
  const std::uint64_t step = app.qa->step++;
  if (step == 0) {
    // Both files are only ever appended to, so those of an earlier run go first. The error code is
    // ignored, as they may not exist.
    std::error_code error;
    std::filesystem::remove(app.qa->dir / kStatesFile, error);
    std::filesystem::remove(app.qa->dir / kLayoutFile, error);
  }
  // The first four steps do nothing, which gives the window a few ticks before the opening picture
  // at step 4.
  if (step < 4) return Task::none();
  // Reached at step 117, after the messages of step 116 have been run.
  if (step > kLastStep) {
    std::printf("QA screenshots in %s\n", app.qa->dir.c_str());
    // Failed checks are reported but do not keep the run from closing as usual.
    if (const auto failed = failed_states(app.qa->dir))
      std::printf("QA: %zu screenshots do not show their state (see %s)\n", failed,
                  (app.qa->dir / kStatesFile).c_str());
    std::fflush(stdout);
    // The file is removed while its lock is still held, so that another instance does not find it
    // unlocked in between and offer it for recovery.
    if (app.recovery_path) files::remove_recovery(*app.recovery_path);
    app.recovery_lock.release();
    return Task::window(toolkit::WindowOp::Close);
  }

  std::vector<Task> tasks;
  // Handled apart from step_messages because it puts the caret at the end of the first action
  // directly in the editor. Steps 102 to 108 then pass without messages until the start screen at
  // 109.
  if (step == 101) {
    const std::size_t b = first_action(app);
    if (b < app.editor.script.blocks.size())
      app.editor.set_focus(b, app.editor.script.blocks[b].text.size(), false);
    (void)app.update(Message::close_overlays());
  } else {
    // One after the other, each seeing the state the ones before it left.
    for (auto& message : step_messages(app, step)) tasks.push_back(app.update(std::move(message)));
  }
  if (const auto size = step_window_size(step)) tasks.push_back(Task::resize_window(*size));
  // Only noted here: the tasks returned below and a redraw come first, and the next tick takes the
  // picture.
  if (auto shot = step_shot(step)) app.qa->pending_shot = std::move(*shot);
  return Task::batch(std::move(tasks));
}

// Gives a size for the two steps that change the window and none for the rest, which leaves the
// window alone.
std::optional<toolkit::Size> step_window_size(std::uint64_t step) {
  // Focus mode goes on at step 46 and off at step 52 (step_messages).
  if (step == 46) return kFocusWindow;
  if (step == 52) return kTourWindow;
  return std::nullopt;
}

std::vector<std::string> layout_faults(const App& app) {
  // The window's view drawn apart from it, at its size and ratio, with what it drew noted.
  const toolkit::Size size = app.window_size.value_or(kTourWindow);
  toolkit::UserInterface ui({"Figtree", 16});
  ui.resize(size);
  // Built twice because a view can write down what its layout found, such as the board's columns
  // or the row heights, and the second pass draws with those figures.
  for (int pass = 0; pass < 2; ++pass) ui.rebuild(app.view());
  // Switched on before rendering, as the check reads the report of what that rendering drew.
  ui.report_draws(true);
  (void)ui.render(app.theme(), app.device_ratio);
  const toolkit::LayoutCheckOptions options = ui::face_check();
  std::vector<std::string> faults;
  for (const auto& fault : toolkit::check_layout(ui.draw_report(), options))
    faults.push_back(toolkit::describe(fault));
  return faults;
}

// Receives the picture that qa_tick asked for; shot.step holds the picture's name, not a number. A
// failed write is printed and the tour goes on.
Task qa_save(App& app, Screenshot shot) {
  if (!app.qa) return Task::none();
  const auto file = app.qa->dir / (shot.step + ".png");
  const auto& pixels = shot.picture.pixels;
  // A picture without pixels becomes an error of the same kind as a failed write, so both are
  // reported in one place.
  const auto written =
      pixels ? platform::png::write_rgba(file, pixels->width, pixels->height, pixels->rgba)
             : std::expected<void, std::string>(std::unexpected(std::string("no window image")));
  if (!written) std::fprintf(stderr, "QA: %s: %s\n", file.c_str(), written.error().c_str());
  // The window photographed is still the one the state was checked on.
  record_layout(app.qa->dir, shot.step, layout_faults(app));
  return Task::none();
}

}  // namespace vorlan::qa
