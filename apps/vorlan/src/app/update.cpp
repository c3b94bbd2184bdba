// The update loop: update() runs every message through handle() and then keeps the caret place
// and the preferences file up to date. handle() has one arm per message tag; each arm calls the
// feature that owns the message.
#include <chrono>
#include <tuple>

#include "ai/assistant.hpp"
#include "annotations/alternates.hpp"
#include "annotations/annotations.hpp"
#include "annotations/comments_handlers.hpp"
#include "annotations/notes.hpp"
#include "annotations/title_page/title_page.hpp"
#include "annotations/writing.hpp"
#include "app/app.hpp"
#include "app/automation/qa_tour.hpp"
#include "app/window/shell.hpp"
#include "board/board_screen.hpp"
#include "commands/command_bar.hpp"
#include "commands/context_menu.hpp"
#include "compare/compare_screen.hpp"
#include "editing/commands.hpp"
#include "editing/guard.hpp"
#include "editing/keys.hpp"
#include "editing/pointer.hpp"
#include "files/document_lock.hpp"
#include "files/files.hpp"
#include "files/import.hpp"
#include "files/on_disk.hpp"
#include "files/print.hpp"
#include "files/recovery.hpp"
#include "files/released_layouts.hpp"
#include "files/versions_panel.hpp"
#include "find/find_commands.hpp"
#include "home/home_screen.hpp"
#include "page/aftermath.hpp"
#include "page/block_pins.hpp"
#include "page/pages.hpp"
#include "rail/rail.hpp"
#include "readthrough/run.hpp"
#include "report/report.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/first_pages.hpp"
#include "serial/serial_episodes.hpp"
#include "serial/serial_export.hpp"
#include "serial/serial_switch.hpp"
#include "tutorial/tutorial.hpp"
#include "updates/updater.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;

// Hands the payload over by a move, so an arm can take it only once and must keep the result if it
// needs it twice. T has to be the tag the message carries, which holds because each arm names the
// tag of its own case.
template <Tag T>
Message::PayloadOf<T> take(Message& m) {
  return std::move(m.get<T>());
}

// The input that shows the caret and restarts the blink's idle clock.
bool is_input(Tag tag) {
  return tag == Tag::KeyPressed || tag == Tag::PagePress || tag == Tag::PageDrag ||
         tag == Tag::PageDoubleClick || tag == Tag::PageTripleClick;
}

// What the writer does, as against what timers send.
bool is_activity(Tag tag) {
  // Input is activity too, so a key press renews both last_input and last_activity in handle().
  // Scrolling and dragging the rail renew last_activity alone and leave the caret's blink as it
  // was.
  return is_input(tag) || tag == Tag::PagesScrolled || tag == Tag::ContentsScrolled ||
         tag == Tag::PopoverListScrolled || tag == Tag::BoardScrolled ||
         tag == Tag::ScreenScrolled || tag == Tag::RailDragMove;
}

}  // namespace

// Runs nested at times: the arms for ShowAbout, ContextAction and ForDocument call it again with
// another message. The whole sequence, from finish_rest_before() to the preferences, then runs
// inside the outer one, and the inner task is returned through the outer, which may batch more
// onto it.
Task App::update(Message message) {
  // A document shown by its first pages is laid out whole before what reads the rest.
  serial::finish_rest_before(*this, message);
  // Kept across handle() and given back to stop_listening() below. The two calls bracket the step
  // that changes the script, and a nested update() makes its own pair inside the outer one.
  const bool outer = pins::listen(*this);
  // Taken before handle() runs, because follow_blocks() needs to know what the panels named before
  // the message changed anything.
  const pins::Pinned pinned = pins::pin(*this);
  // Called once before handle() and once after. The tuples compare by value, so the flag given to
  // keep_marked_in_view() is true only when this message changed one of the four: a window going
  // from 1360 to 1400 wide sets it, typing that moves none of them does not.
  const auto sizes = [this] {
    return std::tuple{window_size, viewport_width, viewport_height, rail_scroll_height};
  };
  const auto sized = sizes();
  // The message is moved away here, so whatever has to look at it, as finish_rest_before() does,
  // must come earlier.
  Task task = handle(std::move(message));
  // Whatever the message changed, a panel names the block it showed or is closed.
  pins::follow_blocks(*this, pinned);
  // The follow-up is batched with the task of handle() rather than put in its place, so neither is
  // lost; an empty one leaves the task as it was.
  if (Task follow = rail::keep_marked_in_view(*this, sizes() != sized); !follow.is_none())
    task = Task::batch({std::move(task), std::move(follow)});
  // No return stands between listen() and this call. One added in between would skip it and leave
  // the pair open.
  pins::stop_listening(*this, outer);
  // What was left behind moves into the task, so freeing it does not hold up this update.
  // document_count is copied now and comes back in the answer, which therefore names the document
  // that was open when the work was asked for.
  if (left_behind) {
    // Its Pango layouts come back to this thread, which the idle tick that answers frees.
    task = Task::batch({std::move(task),
                        Task::perform([left = std::move(left_behind), document = document_count]() {
                          free_left_behind(*left);
                          return std::optional(Message::lay_out_ahead(document));
                        })});
  }
  // The cast drops the fraction, so more than 4 means five whole seconds at least: 4.9 s counts as
  // 4 and waits, 5.0 s goes through. It stands ahead of the preferences below, so that a place
  // noted now can go out with the same write.
  if (std::chrono::duration_cast<std::chrono::seconds>(clock.now() - last_place_note).count() > 4)
    files::note_place(*this);
  // Without a preferences file the record is not built at all.
  if (prefs_path) {
    prefs::Prefs record = prefs_record();
    // The record is built anew after each message and compared with the last one sent out, so no
    // arm has to report a changed preference: setting a field that prefs_record() covers is
    // enough. With no earlier record, the first update writes one.
    if (!saved_prefs || *saved_prefs != record) {
      // Written on a worker, whatever changed: the file's flush to disk takes a millisecond on
      // a quiet disk and up to a second on a busy one, and would hold up the frame that opens a
      // document (its recent list) or the next key (the caret place). The tickets land the
      // writes in the order they were asked for; the window waits for its workers as it quits.
      const std::uint64_t ticket = prefs::next_ticket(*prefs_order);
      // The lambda holds copies because it runs after this function has returned; it must not
      // refer to the App or to the local record. The ticket is drawn before the task is made, not
      // inside it, since workers may start in another order than they were asked. The empty result
      // sends no message back.
      task = Task::batch(
          {std::move(task), Task::perform([order = prefs_order, ticket, file = *prefs_path,
                                           record]() -> std::optional<Message> {
             prefs::save_in_order(*order, ticket, file, record);
             return std::nullopt;
           })});
      // Moved only now that the lambda has its copy. saved_prefs holds the last record handed to a
      // worker, not one known to be on disk, so the messages that arrive while the write is under
      // way do not queue it again.
      saved_prefs = std::move(record);
    }
  }
  return task;
}

// An arm that wants another message carried out calls update() and not handle(), so that the inner
// message gets the same pinning and follow-up as one from the window. Each arm ends in a return;
// only the grouped Read and Ai labels share one.
Task App::handle(Message m) {
  using editing::Pending;
  if (is_input(m.tag)) {
    // Shows the caret at once instead of waiting for the next blink. last_input starts the time
    // over that caret_blinks() in subscription.cpp measures: the blink timer runs through second
    // 59 after it and is dropped at 60.
    caret_blink = true;
    last_input = clock.now();
  }
  // The payload is read in place with get() and not taken, because the arm for ScreenScrolled
  // still needs it. The tag is compared first, so get() is reached only for the tag it names.
  if (is_activity(m.tag) && (m.tag != Tag::ScreenScrolled ||
                             shell::moves_the_screen(*this, m.get<Tag::ScreenScrolled>())))
    last_activity = clock.now();
  // The pages of a script being imported stand in for the open script's, read-only.
  if (auto held = files::while_previewing(*this, m)) return std::move(*held);
  // Reached only when while_previewing() gave no answer. A message it holds skips the arms, but
  // the clocks above have been renewed by then and update() still does its work afterwards.
  switch (m.tag) {
    // ---- Documents and the unsaved-changes guard ----
    case Tag::Open:
      // The arms that would replace or leave the open script do not act themselves. They describe
      // the action as a Pending value and hand it to the guard, which lets it go ahead or keeps it
      // until the writer has answered about unsaved changes.
      close_overlays();
      return editing::guard_unsaved(*this, {Pending::OpenDialog{}});
    case Tag::Opened:
      // An empty payload opens nothing. The guard is not asked again, since Open went through it
      // with OpenDialog as the pending action.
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
      // Tested ahead of the guard, so the writer is not asked about unsaved changes for a restart
      // that has no staged update to apply.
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
      // The flag goes in as a pointer to a member, so one function serves the checks, the
      // shortcuts, the episodes and the AI settings, and closes what else is open in the same way
      // for all four.
      return shell::close_then_toggle(*this, &App::checks_open);
    case Tag::ToggleShortcuts:
      return shell::close_then_toggle(*this, &App::shortcuts_open);
    case Tag::ToggleEpisodes:
      return shell::close_then_toggle(*this, &App::episodes_open);
    case Tag::ToggleAiSettings: {
      Task toggled = shell::close_then_toggle(*this, &App::ai_settings_open);
      // Read after the toggle, when the flag tells which way it went: closing returns the toggle's
      // task alone, and only opening wakes the read-through and the assistant as well.
      if (!ai_settings_open) return toggled;
      return Task::batch({std::move(toggled), readthrough::wake(*this), ai::ai_wake(*this)});
    }
    case Tag::ToggleAbout:
      return updater::toggle_about(*this);
    case Tag::ShowAbout:
      // Toggling an open panel would close it, so a request to show it does nothing when it is
      // open and goes through the toggle otherwise.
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
      // The function of the command code, which returns a task; the document arms above call the
      // App's own close_overlays(), without arguments, before they ask the guard.
      return commands::close_overlays(*this);
    case Tag::OpenTutorial:
      return shell::open_tutorial(*this);
    case Tag::TutorialChapter:
      tutorial = take<Tag::TutorialChapter>(m);
      return Task::none();
    case Tag::TryLesson:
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
      // The menu goes before its choice runs. Cleared afterwards, it would also take away a menu
      // that the choice itself had opened.
      context_menu.reset();
      return update(take<Tag::ContextAction>(m).take());
    case Tag::ForDocument: {
      auto bound = take<Tag::ForDocument>(m);
      // A message bound while document_count was 3 runs only as long as the count is still 3. When
      // it differs the message is dropped, so a late one cannot act on a script it was not meant
      // for.
      if (bound.document != document_count) return Task::none();  // asked for another document
      return update(bound.message.take());
    }
    case Tag::DismissToast: {
      // A copy, because dismiss_toast() may clear toast_shown while offer_dismissed() still has to
      // see which toast it was.
      const std::optional<Toast> dismissed = toast_shown;
      updater::dismiss_toast(*this);
      files::offer_dismissed(*this, dismissed);
      return Task::none();
    }

    // ---- Updates ----
    case Tag::CheckForUpdates:
      return updater::check_for_updates(*this, take<Tag::CheckForUpdates>(m));
    case Tag::UpdateChecked:
      updater::update_checked(*this, take<Tag::UpdateChecked>(m));
      return Task::none();
    // Comes from two sources in subscription(): the first free frame after the start, while
    // check_after_first_frame is set, and an hourly timer when checks are on and there is a
    // preferences file.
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
      // Called after the field is set, here and in the next two arms, so that the paper is worked
      // out from the new value and not from the one before.
      sync_paper();
      return Task::none();
    case Tag::SetAppearance:
      appearance = take<Tag::SetAppearance>(m);
      sync_paper();
      return Task::none();
    case Tag::SystemTheme:
      // The colour-scheme subscription sends 1 for a light scheme and 0 for any other, so a system
      // that states no scheme counts as not light.
      system_light = take<Tag::SystemTheme>(m) == 1;
      sync_paper();
      return Task::none();
    case Tag::SetUiScale:
      // A window that drew at the size asked will again; one stepped down by its screen says
      // what it draws at next.
      if (drawn_ui_scale == ui_scale) drawn_ui_scale = 0;
      // Assigned only after the comparison, which has to see the old value. With both at 1 and a
      // new scale of 2, setting it first would compare 1 with 2 and the 0 would not be written.
      // render_visible() comes last and so works with the new scale.
      ui_scale = take<Tag::SetUiScale>(m);
      render_visible();
      return Task::none();
    case Tag::SetContrast:
      return shell::set_contrast(*this, take<Tag::SetContrast>(m));
    case Tag::ToggleTypewriter:
      return shell::toggle_typewriter(*this);
    case Tag::SetUiLanguage:
      return shell::set_ui_language(*this, take<Tag::SetUiLanguage>(m));
    case Tag::ModifiersChanged:
      modifiers = take<Tag::ModifiersChanged>(m);
      return Task::none();

    // ---- Script settings ----
    case Tag::SetPaper:
      // An arm of this group supplies only the change to one field, as a lambda that
      // script_setting() applies. Whatever else a changed setting needs belongs in there, so a new
      // setting should go the same way rather than write its field directly. The payload is taken
      // into the capture, before the call begins.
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
        // The payload is a bare number, cut to at most 3 before the cast: 2 stays 2 and 7 becomes
        // 3, so the cast never sees anything higher.
        s.urdu_spacing = static_cast<vorlan_core::lang::UrduSpacing>(std::min<std::uint8_t>(v, 3));
      });
    case Tag::SetScriptLanguage:
      return shell::script_setting(*this, [v = take<Tag::SetScriptLanguage>(m)](auto& s) {
        // Cut in the same way, with 2 as the top for the three languages that guess_language()
        // chooses between: 5 becomes 2. A further language would need a higher bound here before
        // it could be chosen.
        s.language = static_cast<vorlan_core::lang::ScriptLanguage>(std::min<std::uint8_t>(v, 2));
      });

    // ---- Window and timers ----
    case Tag::WindowFocus:
      return shell::window_focus(*this, take<Tag::WindowFocus>(m));
    case Tag::WindowResized:
      return shell::window_resized(*this, take<Tag::WindowResized>(m));
    case Tag::CaretBlink:
      return shell::caret_blink(*this);
    case Tag::ToastTick:
      return shell::toast_tick(*this);
    case Tag::ToggleFocus:
      return shell::toggle_focus(*this);
    case Tag::WindowDrag:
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
      // Clearing rail_drag also ends the listening: subscription() adds listen_drag only while it
      // is set, so no more pointer moves are turned into RailDragMove once the subscriptions have
      // been worked out again.
      rail_drag.reset();
      return Task::none();
    case Tag::RailWidthReset:
      rail_width = 288;
      return Task::none();
    case Tag::RailEdgeHover:
      rail_edge_hover = take<Tag::RailEdgeHover>(m);
      return Task::none();
    case Tag::ContentsHover:
      rail::contents_hover(*this, take<Tag::ContentsHover>(m));
      return Task::none();

    // ---- Read-through (its whole range) ----
    case Tag::ReadAloud:
    // These labels share one return, and the message goes on whole with its payload untaken,
    // because readthrough::handle() sorts out the tags itself. A Read tag missing from the list
    // would pass the switch by and do nothing.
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
      return readthrough::handle(*this, std::move(m));

    // ---- Writing assistant (its whole range) ----
    case Tag::AiKeyInput:
    // The same arrangement: ai_run() receives all eight tags, the key and model settings included,
    // and not AiRun alone.
    case Tag::AiSaveKey:
    case Tag::AiRemoveKey:
    case Tag::AiOpenKeyPage:
    case Tag::AiModels:
    case Tag::AiSetModel:
    case Tag::AiRun:
    case Tag::AiDone:
      return ai::ai_run(*this, std::move(m));

    // ---- Automation ----
    case Tag::QaTick:
      // Comes every 220 ms while qa is set. subscription() then leaves the caret's blink timer
      // out, so no CaretBlink from it falls between the steps.
      return qa::qa_tick(*this);
    case Tag::QaShot:
      return qa::qa_save(*this, take<Tag::QaShot>(m));

    // ---- Writing on the page ----
    case Tag::KeyPressed:
      // A key press that a text field took does not come this way: listen() in subscription.cpp
      // drops it, all but Escape, which reaches the application even when a field has used it.
      return editing::on_key(*this, take<Tag::KeyPressed>(m));
    case Tag::PagePress:
      // Press, double click, triple click and drag share one function and differ only in the kind
      // passed along. The release is not among them and has its own arm below.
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
      // listen() sends this for every release of the left button, whether or not anything was
      // being dragged, so the code behind it has to cope with no drag at all. The page's drag ends
      // first; a scene drag that holds a card then belongs to the board, and all the rest goes to
      // the rail.
      page_drag.reset();
      if (scene_drag && scene_drag->card) return board::release(*this);
      return rail::release(*this);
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
      // Undo and redo are one function; false goes back and true goes forward.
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
      // Any payload but 0 becomes true, so the number carries a direction and not a distance.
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

    // ---- Serial episodes ----
    case Tag::GoToEpisode:
      return serial::go_to_episode(*this, take<Tag::GoToEpisode>(m));
    case Tag::StepEpisode:
      return serial::step_episode(*this, take<Tag::StepEpisode>(m));
    case Tag::LayOutAhead:
      // The idle tick: a share of what a long document left behind, then a serial's slice.
      (void)files::free_released_share(*this);
      // Only this call is given the payload; the share above is freed whichever document the tick
      // was asked for. Its result can be dropped because subscription() asks frees_released()
      // again after the update and keeps the timer while there is more.
      return serial::lay_out_ahead_tick(*this, take<Tag::LayOutAhead>(m));
    case Tag::EpisodeLaidOut:
      return serial::episode_laid_out(*this, take<Tag::EpisodeLaidOut>(m));
    case Tag::ImportProgress:
      // Arrives every 100 ms while import is set, and stops by itself once import is cleared.
      return files::import_progress(*this);
    case Tag::ImportDone:
      return files::import_done(*this, take<Tag::ImportDone>(m));
    case Tag::NewEpisode:
      return serial::new_episode(*this);
    case Tag::CutEpisode:
      return serial::cut_episode(*this);
    case Tag::RestoreEpisode:
      return serial::restore_episode(*this);
    case Tag::MoveEpisode:
      return serial::move_episode(*this, take<Tag::MoveEpisode>(m));
    case Tag::ExportSerialTo:
      return serial::export_serial_to(*this, take<Tag::ExportSerialTo>(m));
    case Tag::SerialExported:
      return serial::serial_exported(*this, take<Tag::SerialExported>(m));
    case Tag::ExportEpisodesTo:
      return serial::export_episodes_to(*this, take<Tag::ExportEpisodesTo>(m));
    case Tag::EpisodesExported:
      return serial::episodes_exported(*this, take<Tag::EpisodesExported>(m));

    // ---- Find and replace, and the right-click menu ----
    case Tag::OpenFind: {
      // Made before open_find() is called, so that the pages are already the view when the find
      // bar opens. Both tasks are kept in the batch.
      Task shown = pages::show_pages(*this);
      return Task::batch({std::move(shown), find::open_find(*this, take<Tag::OpenFind>(m))});
    }
    case Tag::FindInput:
      return find::find_input(*this, take<Tag::FindInput>(m));
    case Tag::FindOption:
      return find::find_option(*this, take<Tag::FindOption>(m));
    case Tag::SetFindScope:
      return find::set_find_scope(*this, take<Tag::SetFindScope>(m));
    case Tag::ReplaceInput:
      find::replace_input(*this, take<Tag::ReplaceInput>(m));
      return Task::none();
    case Tag::StepMatch:
      return find::step_match(*this, take<Tag::StepMatch>(m));
    case Tag::ReplaceOne:
      return find::replace_current(*this);
    case Tag::ReplaceAll:
      return find::replace_all(*this);
    case Tag::CloseFind:
      return find::close_find(*this);
    case Tag::OpenContextMenu:
      return context::open_context_menu(*this, take<Tag::OpenContextMenu>(m));
    case Tag::Clip:
      return context::clip(*this, take<Tag::Clip>(m));

    // ---- Rail and scene navigation ----
    case Tag::GoToScene:
      return rail::go_to_scene(*this, take<Tag::GoToScene>(m));
    case Tag::GoToPlace:
      return rail::go_to_place(*this, take<Tag::GoToPlace>(m));
    case Tag::NextCue:
      return rail::next_cue_from_rail(*this, take<Tag::NextCue>(m));
    case Tag::SetSceneColour:
      rail::set_scene_colour(*this, take<Tag::SetSceneColour>(m));
      return Task::none();
    case Tag::SetBookmark:
      rail::set_bookmark(*this, take<Tag::SetBookmark>(m));
      return Task::none();
    case Tag::ToggleBookmark:
      return rail::toggle_bookmark(*this);
    case Tag::StepBookmark:
      return rail::step_bookmark(*this, take<Tag::StepBookmark>(m));
    case Tag::OpenTagTray:
      rail::open_tag_tray(*this, take<Tag::OpenTagTray>(m));
      return Task::none();
    case Tag::TagTrayHover:
      tray_hover = take<Tag::TagTrayHover>(m);
      return Task::none();
    case Tag::MoveSceneAt:
      return rail::move_scene_at(*this, take<Tag::MoveSceneAt>(m));
    case Tag::SetRailTab:
      rail::set_tab(*this, take<Tag::SetRailTab>(m));
      return Task::none();
    case Tag::RailHover:
      rail_hover = take<Tag::RailHover>(m);
      return Task::none();
    case Tag::CharacterHover:
      rail::character_hover(*this, take<Tag::CharacterHover>(m));
      return Task::none();
    case Tag::ContentsScrolled:
      rail::contents_scrolled(*this, take<Tag::ContentsScrolled>(m));
      return Task::none();
    case Tag::PopoverListScrolled:
      popover_list = take<Tag::PopoverListScrolled>(m);
      return Task::none();
    case Tag::ScreenScrolled:
      shell::screen_scrolled(*this, take<Tag::ScreenScrolled>(m));
      return Task::none();
    case Tag::MeasureRows:
      return shell::measure_screen_rows(*this);
    case Tag::RailPress:
      // Pressing and dragging only record state and start no task. The end of the drag is not in
      // this group: it arrives as DragRelease, which the rail shares with the page and the board.
      rail::press(*this, take<Tag::RailPress>(m));
      return Task::none();
    case Tag::RailDrag:
      rail::drag(*this, take<Tag::RailDrag>(m));
      return Task::none();
    case Tag::DragLeave:
      rail::drag_leave(*this);
      return Task::none();

    // ---- The start screen and the board ----
    case Tag::ToggleHome:
      return home::toggle_home(*this);
    case Tag::CloseHome:
      return home::close_home(*this);
    case Tag::HomeRead:
      return home::home_read(*this, take<Tag::HomeRead>(m));
    case Tag::HomeOpen:
      return home::home_open(*this, take<Tag::HomeOpen>(m));
    case Tag::HomeAction: {
      auto chosen = take<Tag::HomeAction>(m);
      // Tested before the cast, so only 0, 1 and 2 become a CardAction. Unlike the spacing and
      // language arms, this one does not cut the number down: a 3 turned into 2 would carry out
      // another action on the file at that path.
      if (chosen.action > 2) return Task::none();
      return home::home_action(*this, home::CardAction(chosen.action), chosen.path);
    }
    case Tag::HomeDuplicated:
      return home::home_duplicated(*this, take<Tag::HomeDuplicated>(m));
    case Tag::ToggleBoard:
      // The board shows only outside focus mode: opened from it, it ends focus mode first.
      if (focus_mode && main_view == 2) {
        // A statement of its own ahead of the batch, so that toggle_board() finds the App with
        // focus mode already ended. The task from leaving it is kept beside the board's.
        Task left = shell::toggle_focus(*this);
        return Task::batch({std::move(left), board::toggle_board(*this)});
      }
      return board::toggle_board(*this);
    case Tag::BoardHover:
      return board::board_hover(*this, take<Tag::BoardHover>(m));
    case Tag::CardPress:
      return board::card_press(*this, take<Tag::CardPress>(m));
    case Tag::OpenCard:
      return board::open_card(*this, take<Tag::OpenCard>(m));
    case Tag::CardDrag: {
      const auto drag = take<Tag::CardDrag>(m);
      return board::card_drag(*this, drag.point, drag.grid);
    }
    case Tag::BoardScrolled:
      return board::board_scrolled(*this, take<Tag::BoardScrolled>(m));
    case Tag::SetBoardScope:
      return board::set_board_scope(*this, take<Tag::SetBoardScope>(m));
    case Tag::OpenEpisodeCard:
      return board::open_episode_card(*this, take<Tag::OpenEpisodeCard>(m));

    // ---- Comments, scene notes, profiles, story days, alternates and sprints ----
    case Tag::AddComment:
      return comments::add_comment(*this);
    case Tag::OpenComments:
      // The payload is taken once, in the condition, since taking moves it out. With a line, the
      // comments open at that line with an empty text beside it; without one, nullopt is passed
      // and no line is chosen here.
      if (const auto line = take<Tag::OpenComments>(m))
        return comments::open_comments(*this, std::pair{*line, std::string()});
      return comments::open_comments(*this, std::nullopt);
    case Tag::CommentEdit:
      return comments::edit_comment_text(*this, take<Tag::CommentEdit>(m));
    case Tag::PostComment:
      return comments::post_comment(*this);
    case Tag::EditComment: {
      const auto ref = take<Tag::EditComment>(m);
      return comments::edit_comment(*this, ref.block, ref.comment);
    }
    case Tag::ToggleResolved: {
      const auto ref = take<Tag::ToggleResolved>(m);
      return comments::toggle_resolved(*this, ref.block, ref.comment, ref.resolved);
    }
    case Tag::DeleteComment: {
      const auto ref = take<Tag::DeleteComment>(m);
      return comments::delete_comment(*this, ref.block, ref.comment);
    }
    case Tag::GoToComment:
      return comments::go_to_comment(*this, take<Tag::GoToComment>(m));
    case Tag::ShowResolved:
      return comments::show_resolved(*this, take<Tag::ShowResolved>(m));
    case Tag::NoteEdit:
      return notes::edit_note(*this, take<Tag::NoteEdit>(m));
    case Tag::SetStoryDay: {
      const auto day = take<Tag::SetStoryDay>(m);
      return notes::set_story_day(*this, day.scene, day.day);
    }
    case Tag::OpenProfile:
      return notes::open_profile(*this, take<Tag::OpenProfile>(m));
    case Tag::ProfileEdit:
      return notes::edit_profile(*this, take<Tag::ProfileEdit>(m));
    case Tag::LinkName: {
      const auto link = take<Tag::LinkName>(m);
      return notes::link_name(*this, link.character, link.other);
    }
    case Tag::UnlinkName: {
      const auto link = take<Tag::UnlinkName>(m);
      return notes::unlink_name(*this, link.character, link.other);
    }
    case Tag::AddAlternate:
      return alternates::add_alternate(*this);
    case Tag::StepAlternate:
      // step_version() returns an optional task; an empty one becomes Task::none(), so the arm has
      // something to return either way.
      return alternates::step_version(*this, take<Tag::StepAlternate>(m)).value_or(Task::none());
    case Tag::OpenAlternates:
      return alternates::open_alternates(*this, take<Tag::OpenAlternates>(m));
    case Tag::UseAlternate: {
      const auto ref = take<Tag::UseAlternate>(m);
      return alternates::use_version(*this, ref.block, ref.alternate);
    }
    case Tag::RemoveAlternate: {
      const auto ref = take<Tag::RemoveAlternate>(m);
      return alternates::remove_version(*this, ref.block, ref.alternate);
    }
    case Tag::StartSprint:
      return writing::start_sprint(*this, take<Tag::StartSprint>(m));
    case Tag::StopSprint:
      return writing::stop_sprint(*this);
    case Tag::SprintTick:
      // Comes once a second while sprint is set; clearing sprint takes the timer away with it.
      writing::sprint_tick(*this);
      return Task::none();

    // ---- Report and compare screens ----
    case Tag::ToggleReport:
      return report::toggle_report(*this);
    case Tag::CloseReport:
      return report::close_report(*this);
    case Tag::ReportGoToScene:
      return report::report_go_to_scene(*this, take<Tag::ReportGoToScene>(m));
    case Tag::ReportNextCue:
      return report::report_next_cue(*this, take<Tag::ReportNextCue>(m));
    case Tag::ReportNote:
      return report::report_note(*this, take<Tag::ReportNote>(m));
    case Tag::ExportBreakdown:
      return report::export_breakdown(*this);
    case Tag::ExportBreakdownTo:
      return report::export_breakdown_to(*this, take<Tag::ExportBreakdownTo>(m));
    case Tag::OpenCompare:
      return compare::open_compare(*this, take<Tag::OpenCompare>(m));
    case Tag::CloseCompare:
      return compare::close_compare(*this);
    case Tag::CompareJump:
      return compare::compare_jump(*this, take<Tag::CompareJump>(m));
    case Tag::PanelJump:
      return compare::panel_jump(*this, take<Tag::PanelJump>(m));
    case Tag::JumpToParagraph:
      return compare::jump_to_paragraph(*this, take<Tag::JumpToParagraph>(m));

    // ---- Files, automatic copies and versions ----
    case Tag::Save:
      return files::save(*this);
    case Tag::SaveAs:
      return files::save_dialog(*this, std::nullopt);
    case Tag::AutosaveTick:
      // Comes every two seconds, and only while the editor's revision differs from the saved one,
      // so a script without changes starts no copies from here.
      return files::autosave(*this);
    case Tag::Autosaved:
      return editing::on_autosaved(*this, take<Tag::Autosaved>(m));
    case Tag::RestoreRecovery:
      // Goes through the guard as opening does: the chosen copy waits in Pending::Restore until
      // the question of unsaved changes is settled.
      return editing::guard_unsaved(*this, {Pending::Restore{take<Tag::RestoreRecovery>(m)}});
    case Tag::OpenAsOwn:
      // The writer takes the document back from a machine that holds it no more; its lock is
      // let go of only once the open goes ahead, never when the writer cancels it.
      toast_shown.reset();
      // The true sets this apart from the Pending::Open of OpenRecent, which leaves it out. It
      // carries the writer's wish through the guard to the place where the open is carried out.
      return editing::guard_unsaved(*this, {Pending::Open{take<Tag::OpenAsOwn>(m), true}});
    case Tag::OpenTheirs:
      return files::open_on_disk(*this);
    case Tag::ReplaceTheirs:
      (void)files::replace_on_disk(*this);
      return Task::none();
    case Tag::ExportAs:
      return files::export_as(*this, files::format_code(take<Tag::ExportAs>(m)));
    case Tag::ExportAsTo: {
      auto target = take<Tag::ExportAsTo>(m);
      // An empty path exports nothing. The format travels with the path and goes through
      // format_code() as in ExportAs, so the file gets the format that was asked for, whatever has
      // been chosen since.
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

    // ---- Memo areas ----
    case Tag::PendingTextFrame:
      // Comes with each frame while pending_text is set. type_pending() therefore has to clear it
      // in the end, or frames go on being asked for and the update check at the start keeps
      // waiting.
      annotations::type_pending(*this);
      return Task::none();
  }
  // Reached by a tag that has no arm above; the message then does nothing here. The switch has no
  // default, which lets the compiler warn when a tag is added without one.
  return Task::none();
}

}  // namespace vorlan
