/*
 * Carries out the messages that change the window's passing state: overlays, focus mode, the rail,
 * zoom, the caret's blink, notices, and the scroll of the report and comparison screens. The
 * handlers change App in place and return a Task for what has to happen outside it. close_overlays
 * is the reset many openers share, so a handler that toggles reads the old state before calling
 * it. Row measuring moves the held scroll offset ahead of the scrollable and leaves the move in
 * slice_scroll, by which the scroll handlers tell that move from the writer's own.
 */
#include "app/window/shell.hpp"

#include <vorlan_core/stats.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "annotations/notes.hpp"
#include "board/board_screen.hpp"
#include "compare/compare_screen.hpp"
#include "editing/guard.hpp"
#include "files/files.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "page/aftermath.hpp"
#include "rail/rail.hpp"
#include "report/report.hpp"

namespace vorlan {

// A new notice replaces the one shown; none is queued. toast_tick drops it once kToastLife has
// passed.
void App::toast(std::string message, std::optional<ToastAction> action, bool ok) {
  toast_shown = Toast{std::move(message), std::move(action), clock.now() + kToastLife, ok, false};
}

// The shading of the previewed character's speeches in the export popover.
void App::preview_highlight() {
  // An open popover whose character has no blocks to mark falls through to the clearing below, so
  // the marks of a character chosen before do not stay.
  if (export_open && export_format == 0 && highlight) {
    const auto blocks = vorlan_core::stats::speech_blocks(editor.script, *highlight);
    std::vector<vorlan_render::Highlight> marks;
    for (const auto& r : document.block_rects(blocks))
      marks.push_back({r.page, r.rect.x0, r.rect.y0, r.rect.x1, r.rect.y1});
    if (!marks.empty()) {
      preview_highlight_shown = true;
      page_renderer->set_highlights(std::move(marks));
      invalidate_pages();
      return;
    }
  }
  // The flag records that marks were set, so the call each close_overlays makes leaves the pages
  // alone when there is nothing to clear.
  if (!preview_highlight_shown) return;
  preview_highlight_shown = false;
  page_renderer->set_highlights({});
  invalidate_pages();
}

void App::close_overlays() {
  keywords_from_settings = false;
  command_bar.reset();
  versions.reset();
  title_options_open = false;
  // Closing the title edit may prune fields from the script; only then is it laid out again.
  if (title_edit) {
    title_edit.reset();
    if (editor.prune_title_fields()) retypeset();
  }
  keywords_open = false;
  note_scene.reset();
  profile.reset();
  checks_open = false;
  tutorial.reset();
  comments.reset();
  popover_list = {};
  alternates_line.reset();
  episodes_open = false;
  tag_tray.reset();
  tray_hover = 6;
  export_open = false;
  // Has to follow export_open = false: preview_highlight tests that flag, and called earlier would
  // set the marks again.
  preview_highlight();
  shortcuts_open = false;
  new_script_open = false;
  rename.reset();
  settings_open = false;
  ai_settings_open = false;
  about_open = false;
  element_menu_open = false;
  context_menu.reset();
  read_through.choosing.reset();
  preedit.reset();
}

prefs::Prefs App::prefs_record() const {
  prefs::Prefs p;
  p.ui = ui_language;
  p.zoom = zoom;
  p.rail = rail_shown;
  p.rail_tab = rail_tab;
  p.appearance = appearance;
  p.typewriter = typewriter;
  p.daily_goal = daily_goal;
  p.night_page = night_page;
  p.urdu_keys = urdu_keys;
  p.urdu_layout = urdu_layout;
  p.check_updates = check_updates;
  p.last_update_check = last_update_check;
  p.skipped_update = skipped_update;
  p.recent = recents;
  p.places = places;
  p.opened = opened;
  // Takes kept_window_size, not window_size, which window_resized overwrites at every report.
  p.window = kept_window_size;
  // A resize drag writes the file once, when it ends.
  p.rail_width = rail_drag ? rail_drag->start_width : rail_width;
  p.ui_scale = ui_scale;
  p.contrast = contrast;
  p.read_narrator = read_through.narrator;
  p.read_fast = read_through.fast;
  p.read_speed = read_through.speed;
  p.tutorial_seen = tutorial_seen;
  p.tried = tried;
  return p;
}

}  // namespace vorlan

namespace vorlan::shell {

Task close_then_toggle(App& app, bool App::*flag) {
  // Read before the reset, which may clear this very flag: an open overlay would otherwise count
  // as closed and open again.
  const bool was = app.*flag;
  app.close_overlays();
  app.*flag = !was;
  return Task::none();
}

// Leaves the other overlays open and keeps the tab last shown, unlike the two openers below.
Task toggle_settings(App& app) {
  app.command_bar.reset();
  app.ai_settings_open = false;
  app.about_open = false;
  app.settings_open = !app.settings_open;
  return Task::none();
}

// Not a toggle: called while the settings are open, it keeps them open and goes to tab 0.
Task open_script_settings(App& app) {
  app.close_overlays();
  app.settings_open = true;
  app.settings_tab = 0;
  return Task::none();
}

Task open_preferences(App& app) {
  // Only settings open at tab 1 are closed; open at tab 0, they stay open and switch to tab 1.
  const bool was_open_there = app.settings_open && app.settings_tab == 1;
  app.close_overlays();
  app.settings_open = !was_open_there;
  app.settings_tab = 1;
  return Task::none();
}

Task open_tutorial(App& app) {
  const bool was_open = app.tutorial.has_value();
  app.close_overlays();
  if (!was_open) {
    app.tutorial = 0;
    app.tutorial_seen = true;
  }
  return Task::none();
}

Task show_new_script(App& app) {
  app.close_overlays();
  app.new_script_open = true;
  app.template_focus = 0;
  return Task::none();
}

// The options open only during a title edit. close_overlays is not called here, since it would end
// the edit they depend on.
Task toggle_title_options(App& app) {
  if (app.title_options_open)
    app.title_options_open = false;
  else if (app.title_edit)
    app.title_options_open = true;
  return Task::none();
}

Task toggle_element_menu(App& app) {
  app.settings_open = false;
  app.command_bar.reset();
  app.element_menu_open = !app.element_menu_open;
  return Task::none();
}

Task home_hover(App& app, std::optional<std::filesystem::path> card) {
  if (app.home) app.home->hovered = std::move(card);
  return Task::none();
}

Task home_menu(App& app, std::optional<std::filesystem::path> card) {
  if (app.home) app.home->menu = std::move(card);
  return Task::none();
}

Task version_name_input(App& app, std::string text) {
  if (app.versions && app.versions->rename) app.versions->rename->name = std::move(text);
  return Task::none();
}

Task open_scene_note(App& app, std::optional<std::size_t> heading) {
  if (!heading) heading = notes::current_heading(app);
  if (!heading) return Task::none();
  return notes::open_note(app, *heading);
}

// A name typed without the extension of a format a save writes (Vorlan, Fountain, Final Draft)
// gets one added: .vorlan where only that format will do (a serial of several episodes, or a
// save made to keep a version), else .fountain. "Day.pdf" is thus never a script under a PDF's
// name.
std::filesystem::path with_save_extension(const App& app, std::filesystem::path path,
                                          const std::optional<editing::Pending>& pending) {
  const auto format = files::format_of(path);
  if (format == files::Format::Vorlan || format == files::Format::Fountain ||
      format == files::Format::FinalDraft)
    return path;
  const bool many = app.serial && app.serial->count() >= 2;
  const bool for_version =
      pending && std::holds_alternative<editing::Pending::SaveVersion>(pending->action);
  // Appended to the whole name, not put in place of an ending: "Day.pdf" becomes
  // "Day.pdf.fountain". A serial of one episode does not count as many.
  path += many || for_version ? ".vorlan" : ".fountain";
  return path;
}

Task save_for_pending(App& app, SaveForPending save) {
  if (!save.path) return Task::none();
  const auto target = with_save_extension(app, std::move(*save.path), save.pending);
  // The pending action runs only after a successful write; when the write fails it is dropped, so
  // nothing proceeds as if the script had been saved.
  if (!files::write_to(app, target, true) || !save.pending) return Task::none();
  return editing::proceed(app, std::move(*save.pending));
}

Task window_focus(App& app, bool focused) {
  app.window_focused = focused;
  // The caret is lit and the input time renewed, so it stays lit for at least 530 ms after a
  // change of focus.
  app.caret_blink = true;
  app.last_input = app.clock.now();
  if (!focused) files::note_place(app);
  return Task::none();
}

Task window_resized(App& app, const WindowSize& size) {
  // Only a new width measures the screens' rows again.
  if ((app.report_open || app.compare) && app.window_size &&
      app.window_size->width != size.size.width)
    app.resized_at = app.clock.now();
  // Stored after the comparison above, which needs the former width. The first size reported has
  // none to compare with and starts no settling.
  app.window_size = size.size;
  // A ratio that is not finite and positive counts as 1, and 8 is the ceiling.
  const float ratio = std::isfinite(size.device_ratio) && size.device_ratio > 0
                          ? std::min(size.device_ratio, 8.0f)
                          : 1.0f;
  // In whole percent, as the window's fitted scale is.
  const std::uint16_t drawn =
      std::isfinite(size.ui_scale) && size.ui_scale > 0
          ? std::uint16_t(std::clamp(std::lround(size.ui_scale * 100), 25l, 800l))
          : app.drawn_ui_scale;
  // Read before drawn_ui_scale changes, to compare the raster scale on both sides of the
  // assignment. A reported scale of 1.25 is held as 125; one that is not finite and positive keeps
  // the former value.
  const std::uint16_t was = app.raster_ui_scale();
  app.drawn_ui_scale = drawn;
  if (ratio != app.device_ratio || app.raster_ui_scale() != was) {
    app.device_ratio = ratio;
    app.render_visible();
  }
  return Task::none();
}

// A slice's share of the 16 ms between ticks: the rest is the frames', a drag of the
// window's edge among them.
constexpr auto kRowsSlice = std::chrono::milliseconds(2);

Task measure_screen_rows(App& app) {
  // The slice's budget runs on the steady clock, while the settling test below uses app.clock,
  // from which resized_at was taken.
  const auto until = std::chrono::steady_clock::now() + kRowsSlice;
  const bool compare = app.compare.has_value();
  if (!compare && !app.report_open) return Task::none();
  if (app.resized_at) {
    if (app.clock.now() - *app.resized_at < kSizeSettles) return Task::none();
    // Cleared once the width has settled, so later slices go straight to measuring.
    app.resized_at.reset();
  }
  const float shift =
      compare ? compare::measure_rows(app, until) : report::measure_rows(app, until);
  if (shift == 0) return Task::none();
  // The held offset moves at once, the scrollable only when the task runs. With an offset of 200
  // and a shift of 30, 230 is held and slice_scroll is {200, 230}, so a report of either is known
  // as the slice's.
  const float from = app.screen_list.offset.y;
  app.screen_list.offset.y += shift;
  app.slice_scroll = std::pair{from, app.screen_list.offset.y};
  return Task::scroll_by(compare ? "compare" : "report", {0, shift});
}

std::chrono::milliseconds screen_rows_period(const App& app) {
  const bool settling = app.resized_at && app.clock.now() - *app.resized_at < kSizeSettles;
  return settling ? kSizeSettles : std::chrono::milliseconds(16);
}

bool screen_rows_pending(const App& app) {
  return compare::rows_pending(app) || report::rows_pending(app);
}

namespace {
// Offsets half a pixel apart or less count as the same.
bool near(float a, float b) {
  return std::abs(a - b) <= 0.5f;
}
}  // namespace

bool moves_the_screen(const App& app, const toolkit::Viewport& reported) {
  const toolkit::Vector at = reported.offset, held = app.screen_list.offset;
  if (near(at.x, held.x) && near(at.y, held.y)) return false;
  // With {200, 230} recorded, a report at 200 is the slice's own and one at 260 is the writer's. A
  // sideways move is the writer's in either case.
  return !(app.slice_scroll && near(at.x, held.x) &&
           (near(at.y, app.slice_scroll->first) || near(at.y, app.slice_scroll->second)));
}

void screen_scrolled(App& app, toolkit::Viewport reported) {
  if (app.slice_scroll && near(reported.offset.x, app.screen_list.offset.x)) {
    // Reported before the slice's scroll reached the scrollable: the offset held stands.
    if (near(reported.offset.y, app.slice_scroll->first) &&
        !near(reported.offset.y, app.slice_scroll->second)) {
      // Only the offset is replaced; the rest of the report is kept. Returning here leaves
      // slice_scroll set, so the report that follows the scroll is still recognised.
      reported.offset = app.screen_list.offset;
      app.screen_list = reported;
      return;
    }
  }
  // The scroll has arrived or the writer has moved elsewhere, so the recorded pair no longer
  // applies.
  app.slice_scroll.reset();
  app.screen_list = reported;
}

// An unlit caret lights at the next tick; a lit one goes out only after 530 ms without input, so
// it stays steady while the writer types.
Task caret_blink(App& app) {
  if (!app.caret_blink)
    app.caret_blink = true;
  else if (app.clock.now() - app.last_input >= std::chrono::milliseconds(530))
    app.caret_blink = false;
  return Task::none();
}

Task toast_tick(App& app) {
  if (app.toast_shown && app.toast_shown->expires && app.clock.now() >= *app.toast_shown->expires)
    app.toast_shown.reset();
  return Task::none();
}

namespace {
std::string focus_notice(bool urdu) {
  return std::string(i18n::view_strings_for(urdu).window.focus_notice);
}
}  // namespace

Task toggle_focus(App& app) {
  // Focus mode shows the pages alone: chosen on the board, it closes the board to them, so that
  // the keys go to the pages shown.
  Task board = !app.focus_mode && app.main_view != 2 ? board::toggle_board(app) : Task::none();
  app.close_overlays();
  app.focus_mode = !app.focus_mode;
  if (app.focus_mode) {
    app.toast(focus_notice(app.is_urdu()), std::nullopt, true);
    // Set after toast(), which takes no such argument; status_icon tests info before ok, so the
    // info icon shows instead of the check mark.
    app.toast_shown->info = true;
  } else if (app.toast_shown && app.toast_shown->message == focus_notice(app.is_urdu())) {
    // Leaving focus mode drops only its own notice, told by its text; a later notice stays.
    app.toast_shown.reset();
  }
  return Task::batch(
      {std::move(board),
       Task::window(app.focus_mode ? toolkit::WindowOp::FullScreen : toolkit::WindowOp::Windowed),
       editing::caret_into_view(app)});
}

Task toggle_typewriter(App& app) {
  app.typewriter = !app.typewriter;
  return editing::caret_into_view(app);
}

Task fit_width(App& app) {
  const float page_px = app.document.page_width * 4.0f / 3.0f;
  // Written as negated comparisons so that NaN is refused too, along with a zero page width or a
  // viewport of 96 or less.
  if (!(page_px > 0) || !(app.viewport_width - 96 > 0)) return Task::none();
  // Rounded down to a whole percent so the page does not outgrow the room: an 816 px page in a
  // viewport of 1000 gives 904 / 816, so 1.10.
  return app.set_zoom(std::floor((app.viewport_width - 96) / page_px * 100) / 100);
}

Task toggle_rail(App& app) {
  app.rail_shown = !app.rail_shown;
  app.contents_hover = false;
  app.rail_edge_hover = false;
  app.rail_hover.reset();
  app.hovered_character.reset();
  // Shown again, the list is made anew at its top: it goes back to where the writer left it.
  if (app.rail_shown && app.rail_scroll_offset > 0)
    return Task::scroll_to(std::string(rail::kSceneList), std::nullopt, app.rail_scroll_offset);
  return Task::none();
}

Task rail_drag_start(App& app) {
  // The starting width serves twice: it comes back if the drag hides the rail, and prefs_record
  // writes it while the drag lasts.
  app.rail_drag = RailDrag{app.rail_width};
  app.rail_hover.reset();
  return Task::none();
}

Task rail_drag_move(App& app, toolkit::Point point) {
  if (!app.rail_drag) return Task::none();
  float candidate = point.x;
  // In Urdu the width is measured from the window's far edge: in a window 1360 wide, a pointer at
  // 1100 gives 260.
  if (app.is_urdu()) {
    const float window =
        app.window_size ? app.window_size->width : app.viewport_width + app.rail_width;
    candidate = window - point.x;
  }
  // Dragged below 150 the rail hides and the drag ends, so further moves do nothing. The starting
  // width is restored before rail_drag is reset, ready for when the rail is shown again.
  if (candidate < 150) {
    app.rail_width = app.rail_drag->start_width;
    app.rail_drag.reset();
    app.rail_shown = false;
    app.rail_edge_hover = false;
    return Task::none();
  }
  // From 150 up to 232 the rail holds at its least width: a pointer at 180 gives 232.
  app.rail_width = std::clamp(std::round(candidate), 232.0f, 440.0f);
  return Task::none();
}

Task set_ui_language(App& app, std::uint8_t lang) {
  const auto next = lang == 1 ? i18n::UiLang::Urdu : i18n::UiLang::English;
  // The message is stored as finished text and would stay in the former language, so a notice with
  // no action, or with only a rename, is dropped. Notices with other actions stay, and their offer
  // with them.
  if (next != app.ui_language && app.toast_shown &&
      (!app.toast_shown->action ||
       std::holds_alternative<ToastAction::RenameVersion>(app.toast_shown->action->value)))
    app.toast_shown.reset();
  app.ui_language = next;
  return Task::none();
}

Task set_contrast(App& app, bool on) {
  app.contrast = on;
  // The theme has its own copy of the setting, so both are set together; prefs_record saves the
  // one in app.
  theme::CONTRAST = on;
  return Task::none();
}

}  // namespace vorlan::shell
