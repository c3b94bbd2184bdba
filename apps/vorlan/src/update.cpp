// The update loop: update() runs every message through handle() and then keeps the caret place
// and the preferences file up to date. handle() has one arm per message tag; each arm calls the
// feature that owns the message.
#include <chrono>

#include "ai/assistant.hpp"
#include "app.hpp"
#include "command_bar.hpp"
#include "editing/aftermath.hpp"
#include "editing/commands.hpp"
#include "editing/guard.hpp"
#include "editing/keys.hpp"
#include "editing/pointer.hpp"
#include "files.hpp"
#include "recovery.hpp"
#include "versions_panel.hpp"
#include "pages.hpp"
#include "print.hpp"
#include "readthrough/run.hpp"
#include "shell.hpp"
#include "title_page.hpp"
#include "tutorial.hpp"
#include "updater.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;

// Moves the payload out of the message and returns it by value. T must be the tag that m carries,
// which holds when the call sits in the arm of the same tag. Afterwards m keeps only a moved-from
// payload, so an arm may call this once and must store the result if it needs it twice.
template <Tag T>
Message::PayloadOf<T> take(Message& m) {
  return std::move(m.get<T>());
}

// The input that shows the caret and restarts the blink's idle clock.
bool is_input(Tag tag) {
  // Only these five tags count. Text that arrives as ImeCommit or Pasted is not in the list, so
  // handle() leaves caret_blink and last_input alone for it. A new tag that should show the caret
  // at once has to be added here.
  return tag == Tag::KeyPressed || tag == Tag::PagePress || tag == Tag::PageDrag ||
         tag == Tag::PageDoubleClick || tag == Tag::PageTripleClick;
}

}  // namespace

// Runs the arm first, so that the bookkeeping below sees the state the message left behind.
// handle() calls back into this function for ShowAbout and ContextAction. In those cases the inner
// message gets its own bookkeeping, and the outer call then repeats the checks, so both steps must
// tolerate being run twice for one event.
Task App::update(Message message) {
  Task task = handle(std::move(message));
  // The cast drops the fraction, so "more than 4" means at least five full seconds: 4.9 s becomes
  // 4 and fails, 5.0 s becomes 5 and passes. There is no timer behind this check. It is made only
  // when a message arrives, so an idle program notes nothing.
  if (std::chrono::duration_cast<std::chrono::seconds>(clock.now() - last_place_note).count() > 4)
    files::note_place(*this);
  // Without a path no record is built at all. With one, the record is rebuilt after every message
  // and compared as a whole, which is why the arms can change a preference by plain assignment and
  // need no save call of their own.
  if (prefs_path) {
    prefs::Prefs record = prefs_record();
    // An empty saved_prefs counts as different, so the first message after a start without a
    // stored record writes the file. After that only a real difference does, and a stream of
    // pointer or timer messages causes no disk writes.
    if (!saved_prefs || *saved_prefs != record) {
      // The save has to come before the move. The next line empties record into saved_prefs, and
      // the other order would write a moved-from record.
      prefs::save(*prefs_path, record);
      saved_prefs = std::move(record);
    }
  }
  return task;
}

// Takes the message by value, because the arms move payloads out of it. The switch has no default
// label, so a compiler that warns about unlisted enumerators can point at a new tag that has no
// arm. The includes' namespaces do the work, and arms whose call yields no task return
// Task::none().
Task App::handle(Message m) {
  using editing::Pending;
  // Done before the switch, so the feature that receives the input already finds the caret shown
  // and last_input renewed. For a message wrapped in ContextAction the test applies to the inner
  // message, when that one comes through here in turn.
  if (is_input(m.tag)) {
    caret_blink = true;
    last_input = clock.now();
  }
  switch (m.tag) {
    // ---- Documents and the unsaved-changes guard ----
    case Tag::Open:
      // Overlays are closed before the guard is asked. CloseRequested and RestartToUpdate below go
      // to the guard without this step.
      close_overlays();
      // The request is not carried out here. It is packed as a Pending value, together with any
      // payload it needs, and handed to guard_unsaved(). An arm that would replace or close the
      // document should take the same route, or the unsaved-changes check is passed by.
      return editing::guard_unsaved(*this, {Pending::OpenDialog{}});
    case Tag::Opened:
      // The payload is empty when no file was chosen, and the message then has no effect. There is
      // no guard call here, since the Open arm has already sent the request through
      // guard_unsaved() before a dialog could report a choice.
      if (auto chosen = take<Tag::Opened>(m)) return files::open_path(*this, *chosen);
      return Task::none();
    case Tag::OpenRecent:
      close_overlays();
      return editing::guard_unsaved(*this, {Pending::Open{take<Tag::OpenRecent>(m)}});
    case Tag::NewFromTemplate:
      close_overlays();
      return editing::guard_unsaved(*this,
                                    {Pending::NewFromTemplate{take<Tag::NewFromTemplate>(m)}});
    case Tag::NewScript:
      close_overlays();
      return editing::guard_unsaved(*this, {Pending::New{}});
    case Tag::CloseRequested:
      return editing::guard_unsaved(*this, {Pending::Close{take<Tag::CloseRequested>(m)}});
    case Tag::RestartToUpdate:
      // With no staged download there is nothing to apply, so the message ends here, before the
      // guard is involved.
      if (!staged) return Task::none();
      return editing::guard_unsaved(*this, {Pending::ApplyUpdate{}});
    case Tag::SaveForPending:
      return shell::save_for_pending(*this, take<Tag::SaveForPending>(m));
    case Tag::UnsavedChoice:
      return editing::on_unsaved(*this, take<Tag::UnsavedChoice>(m));
    case Tag::ShowNewScript:
      return shell::show_new_script(*this);

    // ---- Overlays, sheets and panels ----
    case Tag::ToggleChecks:
      // The member pointer tells the shared helper which of App's flags to work on, so panels of
      // this kind need no toggle function of their own. A new panel of the same sort needs a bool
      // in App and an arm like this one.
      return shell::close_then_toggle(*this, &App::checks_open);
    case Tag::ToggleShortcuts:
      return shell::close_then_toggle(*this, &App::shortcuts_open);
    case Tag::ToggleEpisodes:
      return shell::close_then_toggle(*this, &App::episodes_open);
    case Tag::ToggleAiSettings: {
      // The toggle has to run before the flag is read, because ai_settings_open then tells whether
      // this message opened or closed the panel. On closing, only the toggle's own task is
      // returned. On opening, it is batched with the wake tasks of the read-through and the
      // assistant, and dropping it from the batch would lose its work.
      Task toggled = shell::close_then_toggle(*this, &App::ai_settings_open);
      if (!ai_settings_open) return toggled;
      return Task::batch({std::move(toggled), readthrough::wake(*this), ai::ai_wake(*this)});
    }
    case Tag::ToggleAbout:
      return updater::toggle_about(*this);
    case Tag::ShowAbout:
      // Unlike ToggleAbout, this message may be sent repeatedly: with the popover open it does
      // nothing, where a toggle would close it. When the popover is closed the work is passed on
      // as an ordinary toggle message, so there is one path that opens it.
      if (about_open) return Task::none();
      return update(Message::toggle_about());
    case Tag::ToggleSettings:
      return shell::toggle_settings(*this);
    case Tag::SetSettingsTab:
      settings_tab = take<Tag::SetSettingsTab>(m);
      return Task::none();
    case Tag::OpenScriptSettings:
      return shell::open_script_settings(*this);
    case Tag::OpenPreferences:
      return shell::open_preferences(*this);
    case Tag::CloseOverlays:
      // This is the function of the commands namespace, not App's own close_overlays() that the
      // document arms above call without a qualifier.
      return commands::close_overlays(*this);
    case Tag::OpenTutorial:
      return shell::open_tutorial(*this);
    case Tag::TutorialChapter:
      tutorial = take<Tag::TutorialChapter>(m);
      return Task::none();
    case Tag::TryLesson:
      // Before "::" the compiler looks only for namespaces and types, so this names the tutorial
      // namespace even though the arm above assigns to an object with the same name.
      return tutorial::try_lesson(*this, take<Tag::TryLesson>(m));
    case Tag::ToggleTitleOptions:
      return shell::toggle_title_options(*this);
    case Tag::ToggleElementMenu:
      return shell::toggle_element_menu(*this);
    case Tag::OpenCommandBar:
      return commands::open(*this);
    case Tag::CommandInput:
      return commands::input(*this, take<Tag::CommandInput>(m));
    case Tag::CommandMove:
      return commands::move(*this, take<Tag::CommandMove>(m));
    case Tag::CommandRun:
      return commands::run(*this, take<Tag::CommandRun>(m));
    case Tag::MenuAction:
      return menu::menu_action(*this, take<Tag::MenuAction>(m));
    case Tag::HomeHover:
      return shell::home_hover(*this, take<Tag::HomeHover>(m));
    case Tag::HomeMenu:
      return shell::home_menu(*this, take<Tag::HomeMenu>(m));
    case Tag::VersionNameInput:
      return shell::version_name_input(*this, take<Tag::VersionNameInput>(m));
    case Tag::OpenSceneNote:
      return shell::open_scene_note(*this, take<Tag::OpenSceneNote>(m));
    case Tag::ContextAction:
      // The menu is cleared before its action runs. If the action itself sets context_menu, that
      // new value survives, whereas a reset afterwards would wipe it out. The action is held by
      // the message and not by the menu, so clearing loses nothing.
      context_menu.reset();
      // The outer take() is the helper of this file and yields the payload, and the payload's own
      // take() yields the message inside it. That message goes through update() as if it had been
      // sent directly, so a menu entry and its shortcut can share an arm.
      return update(take<Tag::ContextAction>(m).take());
    case Tag::DismissToast:
      updater::dismiss_toast(*this);
      return Task::none();

    // ---- Updates ----
    case Tag::CheckForUpdates:
      return updater::check_for_updates(*this, take<Tag::CheckForUpdates>(m));
    case Tag::UpdateChecked:
      updater::update_checked(*this, take<Tag::UpdateChecked>(m));
      return Task::none();
    case Tag::UpdateTick:
      return updater::update_tick(*this);
    case Tag::SetCheckUpdates:
      return updater::set_check_updates(*this, take<Tag::SetCheckUpdates>(m));
    case Tag::OpenDownload:
      updater::open_download(*this, take<Tag::OpenDownload>(m));
      return Task::none();
    case Tag::OpenUrl:
      updates::open(take<Tag::OpenUrl>(m));
      return Task::none();
    case Tag::InstallUpdate:
      return updater::install_update(*this, take<Tag::InstallUpdate>(m));
    case Tag::UpdateDownloaded:
      return updater::update_downloaded(*this, take<Tag::UpdateDownloaded>(m));

    // ---- Export choices ----
    case Tag::SetExportEveryEpisode:
      // The export choices are only stored here. No export starts and no task is returned.
      export_every_episode = take<Tag::SetExportEveryEpisode>(m);
      return Task::none();
    case Tag::SetExportOnePdf:
      export_one_pdf = take<Tag::SetExportOnePdf>(m);
      return Task::none();
    case Tag::WatermarkInput:
      watermark = take<Tag::WatermarkInput>(m);
      return Task::none();
    case Tag::SetHighlight:
      return print::set_highlight(*this, take<Tag::SetHighlight>(m));

    // ---- Page view, printing and export ----
    case Tag::PagesScrolled:
      return pages::pages_scrolled(*this, take<Tag::PagesScrolled>(m));
    case Tag::ZoomBy:
      return pages::zoom_by(*this, take<Tag::ZoomBy>(m));
    case Tag::GoToPage:
      // This one and set_zoom() further down are App's own members, which is why they take no
      // *this, unlike the feature functions around them.
      return go_to_page(take<Tag::GoToPage>(m));
    case Tag::ShowPages:
      return pages::show_pages(*this);
    case Tag::Print:
      return print::print(*this);
    case Tag::ToggleExport:
      return print::toggle_export(*this);
    case Tag::SetExportFormat:
      return print::set_export_format(*this, take<Tag::SetExportFormat>(m));
    case Tag::ExportNow:
      return print::export_now(*this);
    case Tag::ExportTo:
      return print::export_to(*this, take<Tag::ExportTo>(m));
    case Tag::RevealFile:
      return print::reveal_file(*this, take<Tag::RevealFile>(m));

    // ---- Preferences ----
    case Tag::SetDailyGoal:
      // The arms of this group do not touch the preferences file. Once the arm has returned,
      // update() compares prefs_record() with the last saved record, so a field is kept between
      // runs only if prefs_record() includes it.
      daily_goal = take<Tag::SetDailyGoal>(m);
      return Task::none();
    case Tag::SetUrduLayout:
      urdu_layout = take<Tag::SetUrduLayout>(m);
      return Task::none();
    case Tag::ToggleUrduKeyboard:
      urdu_keys = !urdu_keys;
      return Task::none();
    case Tag::SetNightPage:
      night_page = take<Tag::SetNightPage>(m);
      // sync_paper() takes no argument, so the new value must already be in its field when the
      // call is made. The same order holds in the two arms below: night_page, appearance and
      // system_light are the three inputs whose change is followed by this call.
      sync_paper();
      return Task::none();
    case Tag::SetAppearance:
      appearance = take<Tag::SetAppearance>(m);
      sync_paper();
      return Task::none();
    case Tag::SystemTheme:
      // Only the value 1 counts as light. Any other value, 0 or 2 for example, makes system_light
      // false.
      system_light = take<Tag::SystemTheme>(m) == 1;
      sync_paper();
      return Task::none();
    case Tag::SetUiScale:
      ui_scale = take<Tag::SetUiScale>(m);
      // Called after the assignment for the same reason as sync_paper(): the new scale reaches it
      // only through the field.
      render_visible();
      return Task::none();
    case Tag::SetContrast:
      return shell::set_contrast(*this, take<Tag::SetContrast>(m));
    case Tag::ToggleTypewriter:
      typewriter = !typewriter;
      return Task::none();
    case Tag::SetUiLanguage:
      return shell::set_ui_language(*this, take<Tag::SetUiLanguage>(m));
    case Tag::ModifiersChanged:
      modifiers = take<Tag::ModifiersChanged>(m);
      return Task::none();

    // ---- Script settings ----
    case Tag::SetPaper:
      // The script settings share one pattern: the payload is moved into the lambda's capture, and
      // the lambda writes a single field of whatever settings object script_setting() passes in.
      // The arm never touches the script itself, so what has to happen around a change stays in
      // one place. The captured v is read and never altered, so the lambda gives the same result
      // if it is run again.
      return shell::script_setting(*this, [v = take<Tag::SetPaper>(m)](auto& s) {
        s.paper = v ? vorlan_core::script::Paper::A4 : vorlan_core::script::Paper::UsLetter;
      });
    case Tag::SetSceneNumbers:
      return shell::script_setting(
          *this, [v = take<Tag::SetSceneNumbers>(m)](auto& s) { s.scene_numbers = v; });
    case Tag::SetEpisodeHeader:
      return shell::script_setting(
          *this, [v = take<Tag::SetEpisodeHeader>(m)](auto& s) { s.episode_header = v; });
    case Tag::SetScenePerPage:
      return shell::script_setting(
          *this, [v = take<Tag::SetScenePerPage>(m)](auto& s) { s.scene_per_page = v; });
    case Tag::SetNumerals:
      // In this arm and the two after it the payload picks one of two enumerators: a true or
      // non-zero value gives the first one named, and false or zero the second.
      return shell::script_setting(*this, [v = take<Tag::SetNumerals>(m)](auto& s) {
        s.numerals =
            v ? vorlan_core::lang::NumeralStyle::Urdu : vorlan_core::lang::NumeralStyle::Western;
      });
    case Tag::SetUrduFace:
      return shell::script_setting(*this, [v = take<Tag::SetUrduFace>(m)](auto& s) {
        s.urdu_face =
            v ? vorlan_core::lang::UrduFace::NotoNastaliq : vorlan_core::lang::UrduFace::Gulzar;
      });
    case Tag::SetUrduFormat:
      return shell::script_setting(*this, [v = take<Tag::SetUrduFormat>(m)](auto& s) {
        s.urdu_format =
            v ? vorlan_core::lang::UrduFormat::Drama : vorlan_core::lang::UrduFormat::Screenplay;
      });
    case Tag::SetUrduSpacing:
      return shell::script_setting(*this, [v = take<Tag::SetUrduSpacing>(m)](auto& s) {
        // The clamp comes before the cast, so a number beyond the last accepted value cannot
        // become an enumerator that does not exist: 2 stays 2, while 7 becomes 3. The explicit
        // std::uint8_t is needed because v and the literal would otherwise deduce two different
        // types. If the enumeration grows, the limit has to grow with it.
        s.urdu_spacing = static_cast<vorlan_core::lang::UrduSpacing>(std::min<std::uint8_t>(v, 3));
      });
    case Tag::SetScriptLanguage:
      return shell::script_setting(*this, [v = take<Tag::SetScriptLanguage>(m)](auto& s) {
        // The same clamp with the limit 2, so a payload of 5 ends up as 2.
        s.language = static_cast<vorlan_core::lang::ScriptLanguage>(std::min<std::uint8_t>(v, 2));
      });

    // ---- Window and timers ----
    case Tag::WindowFocus:
      return shell::window_focus(*this, take<Tag::WindowFocus>(m));
    case Tag::WindowResized:
      window_size = take<Tag::WindowResized>(m);
      return Task::none();
    case Tag::CaretBlink:
      return shell::caret_blink(*this);
    case Tag::ToastTick:
      return shell::toast_tick(*this);
    case Tag::ToggleFocus:
      return shell::toggle_focus(*this);
    case Tag::WindowDrag:
      // The window is not moved here. The operation is returned as a task, as is the one for
      // maximizing below.
      return Task::window(toolkit::WindowOp::StartMove);
    case Tag::WindowToggleMaximize:
      return Task::window(toolkit::WindowOp::ToggleMaximize);
    case Tag::FitWidth:
      return shell::fit_width(*this);
    case Tag::ZoomReset:
      return set_zoom(1.0f);

    // ---- Rail resize ----
    case Tag::ToggleRail:
      return shell::toggle_rail(*this);
    case Tag::RailDragStart:
      return shell::rail_drag_start(*this);
    case Tag::RailDragMove:
      return shell::rail_drag_move(*this, take<Tag::RailDragMove>(m));
    case Tag::RailDragEnd:
      // Ends the drag by clearing its state only, and leaves rail_width as it stands. DragRelease
      // does the same for page_drag.
      rail_drag.reset();
      return Task::none();
    case Tag::RailWidthReset:
      rail_width = 288;
      return Task::none();
    case Tag::RailEdgeHover:
      rail_edge_hover = take<Tag::RailEdgeHover>(m);
      return Task::none();
    case Tag::ContentsHover:
      contents_hover = take<Tag::ContentsHover>(m);
      return Task::none();

    // ---- Read-through (its whole range) ----
    case Tag::ReadAloud:
    case Tag::ReadStart:
    case Tag::ReadPause:
    case Tag::ReadStop:
    case Tag::ReadPoll:
    case Tag::ReadKeyInput:
    case Tag::ReadSaveKey:
    case Tag::ReadRemoveKey:
    case Tag::ReadVoices:
    case Tag::ReadCredits:
    case Tag::ReadChooseVoice:
    case Tag::ReadSetNarrator:
    case Tag::ReadSetVoice:
    case Tag::ReadSetFast:
    case Tag::ReadSetSpeed:
    case Tag::ReadTest:
    case Tag::ReadOpenKeyPage:
    case Tag::ReadLibrary:
    case Tag::ReadVoiceSearch:
    case Tag::ReadVoiceFilter:
    case Tag::ReadPreviewVoice:
    case Tag::ReadAddVoice:
    case Tag::ReadVoiceAdded:
    case Tag::ReadFromHere:
    case Tag::ReadStepLine:
    case Tag::ReadOnToEnd:
    case Tag::ReadNextScene:
    case Tag::ReadFromSceneTop:
    case Tag::ReadScene:
    case Tag::ReadPlayAgain:
    case Tag::ReadJumpToLine:
    case Tag::ReadRetry:
    case Tag::ReadOpenPlans:
      // The whole message is forwarded and not just a payload, because the receiver needs the tag
      // to tell these cases apart. A new read-through tag must be added to the list above as well
      // as to the receiver. After the move m must not be read again.
      return readthrough::handle(*this, std::move(m));

    // ---- Writing assistant (its whole range) ----
    case Tag::AiKeyInput:
    case Tag::AiSaveKey:
    case Tag::AiRemoveKey:
    case Tag::AiOpenKeyPage:
    case Tag::AiModels:
    case Tag::AiSetModel:
    case Tag::AiRun:
    case Tag::AiDone:
      // Despite its name, ai_run() receives every tag listed here, among them the key and model
      // messages, so it gets the complete message too.
      return ai::ai_run(*this, std::move(m));

    // ---- Writing on the page ----
    case Tag::KeyPressed:
      return editing::on_key(*this, take<Tag::KeyPressed>(m));
    case Tag::PagePress:
      // Press, double click, triple click and drag share one entry point and differ only in the
      // kind passed along. All four also pass is_input(), so the caret is already shown when
      // on_pointer() runs.
      return editing::on_pointer(*this, editing::PointerKind::Press, take<Tag::PagePress>(m));
    case Tag::PageDoubleClick:
      return editing::on_pointer(*this, editing::PointerKind::DoubleClick,
                                 take<Tag::PageDoubleClick>(m));
    case Tag::PageTripleClick:
      return editing::on_pointer(*this, editing::PointerKind::TripleClick,
                                 take<Tag::PageTripleClick>(m));
    case Tag::PageDrag:
      return editing::on_pointer(*this, editing::PointerKind::Drag, take<Tag::PageDrag>(m));
    case Tag::DragRelease:
      page_drag.reset();
      return Task::none();
    case Tag::ImeCommit:
      return editing::type_committed(*this, take<Tag::ImeCommit>(m));
    case Tag::ImePreedit:
      editing::set_preedit(*this, take<Tag::ImePreedit>(m));
      return Task::none();
    case Tag::Pasted:
      return editing::pasted(*this, take<Tag::Pasted>(m));
    case Tag::AcceptCompletion:
      return editing::accept_completion(*this, take<Tag::AcceptCompletion>(m));
    case Tag::BackToCaret:
      return editing::back_to_caret(*this);
    case Tag::Undo:
      // Undo and redo are the same function, and the flag selects the direction: false for undo,
      // true for redo.
      return editing::undo(*this, false);
    case Tag::Redo:
      return editing::undo(*this, true);
    case Tag::SetElement:
      return editing::set_element(*this, take<Tag::SetElement>(m));
    case Tag::ToggleEmphasis:
      return editing::toggle_emphasis(*this, take<Tag::ToggleEmphasis>(m));
    case Tag::ToggleDual:
      return editing::toggle_dual(*this);
    case Tag::InsertBreak:
      return editing::insert_break(*this);
    case Tag::MoveScene:
      // The payload is reduced to a yes or no: 0 gives false, and any other value gives true.
      return editing::move_scene(*this, take<Tag::MoveScene>(m) != 0);
    case Tag::SetMarkChanges:
      return editing::set_mark_changes(*this, take<Tag::SetMarkChanges>(m));
    case Tag::StartRevision:
      return editing::start_revision(*this);
    case Tag::LockSceneNumbers:
      return editing::lock_scene_numbers(*this, take<Tag::LockSceneNumbers>(m));
    case Tag::LockPages:
      return editing::lock_pages(*this, take<Tag::LockPages>(m));
    case Tag::ClearRevisionMarks:
      return editing::clear_revision_marks(*this);
    case Tag::OmitScene:
      return editing::omit_scene(*this, take<Tag::OmitScene>(m));
    case Tag::StartRename:
      return editing::start_rename(*this, take<Tag::StartRename>(m));
    case Tag::RenameInput:
      editing::rename_input(*this, take<Tag::RenameInput>(m));
      return Task::none();
    case Tag::RenameCharacter:
      return editing::rename_character(*this);
    case Tag::OpenKeywords:
      return editing::open_keywords(*this);
    case Tag::SetKeyword:
      return editing::set_keyword(*this, take<Tag::SetKeyword>(m));
    case Tag::ResetKeywords:
      return editing::reset_keywords(*this);
    case Tag::EditTitlePage:
      return title_page::open_title_page(*this);
    case Tag::SetTitleField:
      return title_page::set_title_field(*this, take<Tag::SetTitleField>(m));
    case Tag::SetTitleStyle:
      return title_page::set_title_style(*this, take<Tag::SetTitleStyle>(m));
    case Tag::ShowTitleField:
      return title_page::show_title_field(*this, take<Tag::ShowTitleField>(m));

    // ---- Files, automatic copies and versions ----
    case Tag::Save:
      return files::save(*this);
    case Tag::SaveAs:
      return files::save_dialog(*this, std::nullopt);
    case Tag::AutosaveTick:
      return files::autosave(*this);
    case Tag::Autosaved:
      files::autosaved(*this, take<Tag::Autosaved>(m));
      return Task::none();
    case Tag::RestoreRecovery:
      return files::restore(*this, take<Tag::RestoreRecovery>(m));
    case Tag::ExportAs:
      return files::export_as(*this, files::format_code(take<Tag::ExportAs>(m)));
    case Tag::ExportAsTo: {
      // The payload is kept in a local because two of its fields are needed and take() may be
      // called only once. Without a path nothing is exported.
      auto target = take<Tag::ExportAsTo>(m);
      if (target.path) files::export_as_to(*this, files::format_code(target.format), *target.path);
      return Task::none();
    }
    case Tag::ToggleVersions:
      return versions::toggle_versions(*this);
    case Tag::SaveVersion:
      return versions::save_version(*this);
    case Tag::StartRenameVersion:
      return versions::start_rename_version(*this, take<Tag::StartRenameVersion>(m));
    case Tag::CommitVersionRename:
      return versions::commit_version_rename(*this);
    case Tag::DeleteVersion:
      return versions::delete_version(*this, take<Tag::DeleteVersion>(m));
    case Tag::UndoDeleteVersion:
      return versions::undo_delete_version(*this);
    case Tag::SaveAsVorlan:
      return versions::save_as_vorlan(*this);
    case Tag::RestoreVersion:
      return versions::restore_version(*this, take<Tag::RestoreVersion>(m));
    case Tag::MarkSinceVersion:
      return versions::mark_since_version(*this, take<Tag::MarkSinceVersion>(m));

    // ---- Arms of features still to come: each does nothing until its feature moves it out ----
    // Pointer menus
    case Tag::PendingTextFrame:
    case Tag::MoveSceneAt:
    case Tag::OpenContextMenu:
    case Tag::Clip:
    // Find and replace
    case Tag::SetFindScope:
    case Tag::OpenFind:
    case Tag::FindInput:
    case Tag::FindOption:
    case Tag::ReplaceInput:
    case Tag::StepMatch:
    case Tag::ReplaceOne:
    case Tag::ReplaceAll:
    case Tag::CloseFind:
    // Rail, scene navigation and board
    case Tag::GoToScene:
    case Tag::GoToPlace:
    case Tag::NextCue:
    case Tag::SetSceneColour:
    case Tag::SetBookmark:
    case Tag::SetStoryDay:
    case Tag::ToggleBookmark:
    case Tag::StepBookmark:
    case Tag::OpenTagTray:
    case Tag::TagTrayHover:
    case Tag::SetRailTab:
    case Tag::RailHover:
    case Tag::CharacterHover:
    case Tag::ContentsScrolled:
    case Tag::RailPress:
    case Tag::RailDrag:
    case Tag::DragLeave:
    case Tag::ToggleBoard:
    case Tag::BoardHover:
    case Tag::CardPress:
    case Tag::OpenCard:
    case Tag::CardDrag:
    case Tag::BoardScrolled:
    // Annotations: comments, notes, alternates, profiles, writing and the tutorial
    case Tag::AddComment:
    case Tag::OpenComments:
    case Tag::CommentEdit:
    case Tag::PostComment:
    case Tag::EditComment:
    case Tag::ToggleResolved:
    case Tag::DeleteComment:
    case Tag::GoToComment:
    case Tag::ShowResolved:
    case Tag::AddAlternate:
    case Tag::StepAlternate:
    case Tag::OpenAlternates:
    case Tag::UseAlternate:
    case Tag::RemoveAlternate:
    case Tag::NoteEdit:
    case Tag::OpenProfile:
    case Tag::ProfileEdit:
    case Tag::LinkName:
    case Tag::UnlinkName:
    case Tag::StartSprint:
    case Tag::StopSprint:
    case Tag::SprintTick:
    // Serial episodes
    case Tag::ExportSerialTo:
    case Tag::SerialExported:
    case Tag::ExportEpisodesTo:
    case Tag::EpisodesExported:
    case Tag::GoToEpisode:
    case Tag::StepEpisode:
    case Tag::NewEpisode:
    case Tag::CutEpisode:
    case Tag::RestoreEpisode:
    case Tag::MoveEpisode:
    case Tag::SetBoardScope:
    case Tag::OpenEpisodeCard:
    // Screens: start, report and compare
    case Tag::ToggleHome:
    case Tag::CloseHome:
    case Tag::HomeRead:
    case Tag::HomeOpen:
    case Tag::HomeAction:
    case Tag::HomeDuplicated:
    case Tag::ToggleReport:
    case Tag::CloseReport:
    case Tag::ReportGoToScene:
    case Tag::ReportNextCue:
    case Tag::ReportNote:
    case Tag::ExportBreakdown:
    case Tag::ExportBreakdownTo:
    case Tag::OpenCompare:
    case Tag::CloseCompare:
    case Tag::CompareJump:
    case Tag::PanelJump:
    case Tag::JumpToParagraph:
    // Automation
    case Tag::QaTick:
    case Tag::QaShot:
      return Task::none();
  }
  // Reached only when the tag holds a value that no arm lists, since each arm returns.
  return Task::none();
}

}  // namespace vorlan
