/*
 * Applies editing commands to the open script and brings the rest of the app in line with the
 * result. Text edits take a snapshot with before(), change the editor, then hand the snapshot to
 * after_change(), whose Task goes back to the caller; edit() wraps that sequence. Commands on
 * settings, locks and vocabulary skip the snapshot and lay the pages out again through relayout()
 * or retypeset(). Undo and character renaming also reach the other episodes of a serial. Several
 * commands report their outcome in a toast.
 */
#include "editing/commands.hpp"

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_editor/structure.hpp>
#include <vorlan_formats/inpage.hpp>

#include "annotations/title_page/title_page.hpp"
#include "editing/keys.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "page/aftermath.hpp"
#include "serial/serial_steps.hpp"

namespace vorlan::editing {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::ScriptLanguage;

const i18n::Strings& text_of(const App& app) {
  return i18n::strings_for(app.ui_language);
}

const i18n::ViewStrings::Editing& words_of(const App& app) {
  return i18n::view_strings_for(app.is_urdu()).editing;
}

template <class Op>
Task edit(App& app, Op op) {
  // The snapshot must be taken before the operation runs, since after_change() works from the
  // state it recorded.
  const auto was = before(app);
  op(app.editor);
  return after_change(app, was);
}

bool rtl_text(std::string_view text) {
  return vorlan_core::lang::detect_direction(text) == vorlan_core::lang::Direction::RightToLeft;
}

}  // namespace

Task toggle_dual(App& app) {
  const auto was = before(app);
  // A refusal only shows a notice; after_change() runs in both cases.
  if (!app.editor.toggle_dual())
    app.toast(std::string(words_of(app).dual_needs_two), std::nullopt, false);
  return after_change(app, was);
}

Task move_scene(App& app, bool down) {
  return edit(app, [down](auto& ed) { ed.move_scene(down); });
}

Task set_element(App& app, std::uint8_t kind) {
  app.element_menu_open = false;
  // The kind arrives as a plain number, so it is checked before the cast. Lyric is the highest
  // value accepted: a kind placed after it in the enum would be ignored here.
  if (kind > std::uint8_t(ElementKind::Lyric)) return Task::none();
  return edit(app, [kind](auto& ed) { ed.set_kind(static_cast<ElementKind>(kind)); });
}

Task toggle_emphasis(App& app, vorlan_core::emphasis::Emphasis emphasis) {
  return edit(app, [emphasis](auto& ed) { ed.toggle_emphasis(emphasis); });
}

Task insert_break(App& app) {
  const auto& script = app.editor.script;
  const auto block = app.editor.selection.focus.block;
  const bool urdu = script.settings.language == ScriptLanguage::Urdu;
  // An Urdu script gets the right-to-left break everywhere. In other scripts the focused block
  // decides, and a focus past the last block falls back to the left-to-right one.
  const bool rtl = urdu || (block < script.blocks.size() && script.blocks[block].direction(urdu));
  return edit(app, [rtl](auto& ed) {
    ed.insert_break(rtl ? vorlan_editor::structure::kBreakRtl : vorlan_editor::structure::kBreak);
  });
}

Task undo(App& app, bool redo) {
  if (typing_panel(app)) return Task::none();
  const auto was = before(app);
  // A tagged change also rewrote other episodes of the serial: their images swap with it.
  const std::uint64_t tag = redo ? app.editor.redo_tag() : app.editor.undo_tag();
  // The tag was read before this step, because undoing or redoing changes which entry comes next.
  // If the editor had nothing to undo or redo, the other episodes are left alone.
  if (redo ? app.editor.redo() : app.editor.undo()) serial::swap_serial_step(app, tag);
  return after_change(app, was);
}

Task start_rename(App& app, std::string name) {
  app.close_overlays();
  // Both fields start with the same name. Typing changes only the second, so the first still says
  // which character to look for.
  app.rename = RenamePanel{name, name};
  return Task::batch({Task::focus("rename"), Task::select_all("rename")});
}

void rename_input(App& app, std::string text) {
  if (app.rename) app.rename->name = std::move(text);
}

Task rename_character(App& app) {
  // A blank name would wipe the character out of every cue: the card stays open unchanged.
  if (app.rename && vorlan_core::text::trim(app.rename->name).empty()) return Task::none();
  // Moving out of an optional leaves it engaged, so the reset is what closes the card.
  auto panel = std::move(app.rename);
  app.rename.reset();
  if (!panel) return Task::none();
  const auto was = before(app);
  // Counted before the rename, so that the log can be rebased against the total as it stood.
  const std::uint64_t total = serial::total_words(app);
  const auto here = app.editor.rename_character(panel->old_name, panel->name);
  // A renamed name is not written text: in a serial the day's log keeps its count of written
  // words, here and (below) in the other episodes.
  if (app.serial) serial::rebase_log(app, total);
  const auto elsewhere =
      serial::rename_in_other_episodes(app, panel->old_name, panel->name, was.revision);
  if (here + elsewhere > 0) {
    std::string notice = text_of(app).renamed(
        app.ui_language, panel->old_name, vorlan_core::text::trim(panel->name), here + elsewhere);
    if (elsewhere > 0) notice += words_of(app).renamed_serial_suffix;
    app.toast(std::move(notice), std::nullopt, true);
  }
  return after_change(app, was);
}

Task set_mark_changes(App& app, bool on) {
  auto& settings = app.editor.script.settings;
  // The settings are written directly, not through an editor call, so the revision is raised by
  // hand.
  ++app.editor.revision;
  // Marking starts at revision 1. A script already at 3 stays at 3 when marking is turned off and
  // on again.
  if (on && settings.revision == 0) settings.revision = 1;
  settings.mark_revisions = on;
  app.retypeset();
  if (on)
    app.toast(text_of(app).marking_as(app.ui_language, settings.revision), std::nullopt, true);
  return Task::none();
}

Task start_revision(App& app) {
  auto& settings = app.editor.script.settings;
  ++app.editor.revision;
  // The number stops at 255; a further call marks under that same number.
  if (settings.revision < 255) ++settings.revision;
  settings.mark_revisions = true;
  app.retypeset();
  app.toast(text_of(app).marking_as(app.ui_language, settings.revision), std::nullopt, true);
  return Task::none();
}

Task lock_scene_numbers(App& app, bool lock) {
  auto& settings = app.editor.script.settings;
  // Locking also turns scene numbers on if they were hidden. Unlocking leaves them shown.
  if (lock && !settings.scene_numbers) {
    ++app.editor.revision;
    settings.scene_numbers = true;
  }
  const bool changed = lock ? app.editor.lock_scene_numbers() : app.editor.unlock_scene_numbers();
  relayout(app);
  if (changed)
    app.toast(lock ? std::string(text_of(app).scene_numbers_locked)
                   : std::string(words_of(app).numbers_unlocked),
              std::nullopt, true);
  return Task::none();
}

Task lock_pages(App& app, bool lock) {
  // The anchors come from the present layout, so they are read before the pages are laid out
  // again.
  const bool changed =
      lock ? app.editor.lock_pages(app.document.page_anchors()) : app.editor.unlock_pages();
  relayout(app);
  if (changed)
    app.toast(std::string(lock ? words_of(app).pages_locked : words_of(app).pages_unlocked),
              std::nullopt, true);
  return Task::none();
}

Task clear_revision_marks(App& app) {
  if (!app.editor.clear_revisions()) return Task::none();
  relayout(app);
  app.toast(std::string(text_of(app).revision_marks_cleared), std::nullopt, true);
  return Task::none();
}

Task omit_scene(App& app, std::size_t scene) {
  const auto ranges = app.editor.scene_ranges();
  if (scene >= ranges.size()) return Task::none();
  const auto& script = app.editor.script;
  // The direction, lock state and label are read before the omission, which replaces the heading
  // they describe.
  const bool rtl = rtl_text(script.blocks[ranges[scene].start].text);
  const bool locked = script.numbers_locked();
  const auto labels = script.scene_labels();
  const std::string label = scene < labels.size() ? labels[scene] : std::string();
  const auto was = before(app);
  // The placeholder is written in the heading's language, whatever the interface's.
  if (!app.editor.omit_scene(scene, rtl ? i18n::EN.omitted_urdu : i18n::EN.omitted_english))
    return Task::none();
  Task task = after_change(app, was);
  app.toast(text_of(app).scene_omitted(app.ui_language, label, locked), std::nullopt, true);
  return task;
}

Task pasted(App& app, std::optional<std::string> text) {
  // If the text decodes as an in-page format, the decoded form is pasted; otherwise the text stays
  // as it came.
  if (text)
    if (auto decoded = vorlan_formats::inpage::decode_text(*text)) text = std::move(decoded);
  // An open title field takes the paste instead of the script, and a missing text counts as empty
  // there.
  if (app.title_edit) {
    title_page::title_typed(app, text.value_or(""));
    return Task::none();
  }
  if (!text) return Task::none();
  return edit(app, [&](auto& ed) { ed.paste(*text); });
}

Task open_keywords(App& app) {
  // Read before the overlays close, so that it still tells whether the settings were open.
  const bool from_settings = app.settings_open;
  app.close_overlays();
  app.keywords_open = true;
  app.keywords_from_settings = from_settings;
  return Task::focus("keyword-interior-en");
}

Task set_keyword(App& app, KeywordWord word) {
  ++app.editor.revision;
  // The vocabulary is set first, because the next line moves the word away.
  app.editor.script.vocabulary.set(word.rtl, word.keyword, word.word);
  app.keyword_fields[{word.keyword, word.rtl}] = std::move(word.word);
  relayout(app);
  return Task::none();
}

Task reset_keywords(App& app) {
  ++app.editor.revision;
  app.editor.script.vocabulary.words.clear();
  app.keyword_fields.clear();
  relayout(app);
  return Task::none();
}

}  // namespace vorlan::editing
