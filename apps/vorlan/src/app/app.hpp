#pragma once
// The application object: everything the running program knows, owned by the toolkit's runner
// for the life of the process, and the functions the runner calls. Its behaviour is spread over
// one file per feature; update.cpp dispatches each message to the feature that owns it.
//
//   boot.cpp          start-up, installing documents, title, theme, scale factor
//   update.cpp        update (dispatch plus bookkeeping) and handle (one arm per tag)
//   shell.cpp         the shell's own arms: overlays, window, timers, preferences
//   subscription.cpp  timers and listeners
//   view/             the window's element tree
#include <vorlan_core/script.hpp>
#include <vorlan_editor/complete.hpp>
#include <vorlan_editor/editor.hpp>
#include <vorlan_formats/utf16.hpp>
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_layout/placed_again.hpp>
#include <vorlan_layout/typeset.hpp>
#include <vorlan_render/page_renderer.hpp>
#include <vorlan_store/serial.hpp>

#include <toolkit/element.hpp>
#include <toolkit/subscription.hpp>
#include <toolkit/task.hpp>
#include <toolkit/theme.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.hpp"
#include "annotations/comments.hpp"
#include "app/automation/qa.hpp"
#include "app/clock.hpp"
#include "app/left_behind.hpp"
#include "app/message.hpp"
#include "app/window/toast.hpp"
#include "commands/commands.hpp"
#include "compare/compare.hpp"
#include "files/import_job.hpp"
#include "files/recovery_lock.hpp"
#include "files/versions.hpp"
#include "find/find.hpp"
#include "home/home.hpp"
#include "interface/row_pitches.hpp"
#include "interface/strings/ui_lang.hpp"
#include "interface/text_area/content.hpp"
#include "page/card_tops.hpp"
#include "page/kept_controls.hpp"
#include "page/line_window.hpp"
#include "page/page_lines.hpp"
#include "page/page_slot.hpp"
#include "page/scene_places.hpp"
#include "readthrough/readthrough.hpp"
#include "serial/serial.hpp"
#include "settings/prefs.hpp"
#include "updates/updates.hpp"

namespace vorlan {

using Task = toolkit::Task<Message>;
using Subscription = toolkit::Subscription<Message>;
using Element = toolkit::Element;

struct RailData;  // rail_data.hpp

// What the process hands to boot: its arguments and where its files are. Tests give their own.
struct Startup {
  std::vector<std::filesystem::path> args;             // after the program name
  std::optional<std::filesystem::path> prefs_path;     // none: no preferences are used
  std::optional<std::filesystem::path> fonts_dir;      // none: no font files
  std::optional<std::filesystem::path> recovery_path;  // this run's recovery file
  // Without a recovery file: the recovery folder that could not be made or written.
  std::optional<std::filesystem::path> recovery_unwritable;
  Clock clock;
  updates::Endpoint update_endpoint = updates::build_endpoint();

  // From the command line, the environment and the executable's folder.
  static Startup from_process(int argc, char** argv);
};

// The update check's progress, as the About popover and the toast read it.
struct UpdateStatus {
  enum class Kind : std::uint8_t { Idle, Checking, UpToDate, Offered, Downloading, Failed };
  Kind kind = Kind::Idle;
  std::optional<updates::Release> release;  // Offered and Downloading
  // Whether this copy could replace itself, asked once when the release was offered (the answer
  // touches the disk, so drawing never asks it).
  std::optional<updates::Target> target;
  friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

struct RenamePanel {
  std::string old_name;
  std::string name;  // the field's text, a copy of the old name at first
};

struct CommandBar {
  std::string query;
  std::size_t row = 0;
  std::size_t first = 0;  // the first row drawn; the highlighted one is always drawn
};

struct TitleEdit {
  std::size_t field = 0;
  std::size_t anchor = 0;  // byte offsets in the field's value
  std::size_t cursor = 0;
};

struct ContextMenu {
  std::optional<std::size_t> highlight;  // the row chosen from the keyboard
  std::size_t page = 0;
  float x = 0;  // points on the page
  float y = 0;
};

struct Sprint {
  std::uint64_t baseline = 0;  // words when it started
  toolkit::Instant ends{};
  std::chrono::seconds length{};
};

// A rail resize in progress.
struct RailDrag {
  float start_width = 288;
};

// The press and drag of a scene row or card.
struct SceneDrag {
  enum class Kind : std::uint8_t { Pressed, Dragging } kind = Kind::Pressed;
  std::size_t scene = 0;
  std::optional<std::size_t> slot;       // drop slot while dragging
  std::optional<toolkit::Point> origin;  // where the pointer was first seen moving
  bool card = false;                     // a board card rather than a rail row
  bool moved = false;                    // past the threshold from the origin
};

// The page text gesture: pressed, not yet moved far enough to count as a drag, or dragging;
// with the page and point (in points) of the press.
struct PageDrag {
  bool dragging = false;
  std::uint64_t page = 0;
  toolkit::Point point;
};

// The last automatic copy of the document.
namespace files {
struct SaveGate;
}

struct AutoCopy {
  std::optional<std::uint64_t> revision;  // the change counter copied last
  bool running = false;
  // The script the last copy was written from, brought up to date for the next one instead of
  // copied whole: a long script's copy would hold up the frame. Only the copy's worker has it
  // while `running` (it applies what changed, then writes it); otherwise the interface thread
  // alone has it.
  std::shared_ptr<vorlan_core::script::Script> script;
  // The document (App::document_count) whose editor's script `script` equals as of the editor's
  // last take_copied; none while a copy brings it up to date, or when it is another's.
  std::optional<std::uint64_t> script_document;
  std::size_t copied_blocks = 0;  // blocks the last copy took from the editor's script
  // Shared with a copy into the document's own file under way (files/recovery.hpp); made at the
  // first copy or save.
  std::shared_ptr<files::SaveGate> gate;
  bool error_shown = false;
  // The recovery file a restore installed, deleted only once the restored document (that
  // generation) has been copied or saved again, so a crash meanwhile still finds it.
  std::optional<std::filesystem::path> rescued;
  std::uint64_t rescued_document = 0;
  files::FileLock rescued_lock;  // so that no instance started meanwhile offers it again
  // Leftovers offered in this run and dismissed: the next one waiting is offered instead.
  std::vector<std::filesystem::path> passed_over;
  // The recovery folder that could not be made or written, so that copies of documents that are
  // not .vorlan files cannot be kept; the writer is told once, at the first copy due.
  std::optional<std::filesystem::path> unwritable;
  bool unwritable_told = false;
  // A copy into the document's own file failed, and this run's recovery file took it instead;
  // that file goes once a copy in place lands.
  bool in_place_failed = false;
  // Another program changed or replaced the document's file since this window read or wrote it:
  // nothing is written over it until the writer chooses (files/on_disk.hpp); the copies go to
  // this run's recovery file meanwhile.
  bool changed_on_disk = false;
};

struct App {
  // Every member's constructor and destructor is compiled once, in app.cpp, not in each source
  // that makes or moves an App.
  App();
  App(App&& other) noexcept;
  App& operator=(App&& other) noexcept;
  ~App();

  // ---- Document and layout ----
  std::unique_ptr<vorlan_layout::typeset::Typesetter> typesetter;
  // The folder its fonts came from: a typesetter of another thread is made from the same.
  std::optional<std::filesystem::path> fonts_dir;
  vorlan_editor::Editor editor;
  vorlan_layout::typeset::Document document;
  // The editor and layout of the document set_document replaced, freed on a worker after the
  // message (app/left_behind.hpp).
  std::shared_ptr<LeftBehind> left_behind;
  std::unique_ptr<vorlan_render::PageRenderer> page_renderer;
  std::vector<PageSlot> page_slots;
  // The slots that may hold a raster (every one that does, and perhaps some that no longer do):
  // a long script's page view walks these, not every slot, to keep its rasters within the budget.
  std::vector<std::size_t> rastered_slots;
  mutable view::CardTops card_tops;           // of the page column, as the view last found them
  mutable view::KeptControls kept_controls;   // the canvas's format bar, as the view last built it
  std::uint64_t raster_pass = 0;              // counts the calls of render_visible
  std::size_t raster_budget = kRasterBudget;  // bytes of rasters kept out of view
  PageLines page_lines;                       // what each band of each page shows
  LineWindow line_window;                     // the pages whose paragraphs keep Pango's lines
  std::vector<float> scene_tops;
  bool scene_tops_rising = false;  // each heading placed, each lower than the last
  std::uint64_t layout_pass = 0;   // raised whenever the pages follow a new layout
  // What the rail derives from the script and its layout, kept from frame to frame (rail_data.cpp).
  mutable std::shared_ptr<const RailData> rail_data;
  // The command bar's rows for the script's scenes, kept while the script is unchanged.
  mutable std::shared_ptr<const commands::SceneEntries> command_scenes;
  std::uint64_t render_counter = 0;
  std::optional<float> view_position;  // restored at the next scroll report
  std::optional<vorlan_editor::Position> writing_place;
  std::optional<std::filesystem::path> path;
  std::uint64_t document_count = 0;
  std::optional<vorlan_editor::complete::Completion> completion;
  std::size_t completion_row = 0;  // the highlighted suggestion
  bool completion_moved = false;   // the writer moved to that row
  // The document (its App::document_count) the unsaved-changes question is being asked for:
  // its automatic copy holds off until it is answered, so that "Don't Save" leaves the file as it
  // was.
  std::optional<std::uint64_t> asking_unsaved;
  // An action whose question waits for the automatic copy under way (with the document it was
  // asked for): asked meanwhile, the copy could write into the file what "Don't Save" would
  // promise to leave out. Once it lands, the question asks of what the file then lacks, or
  // nothing when it lacks nothing.
  std::optional<std::pair<std::uint64_t, editing::Pending>> unsaved_after_copy;
  // A long file being read and laid out on a thread of its own, to be opened once it is.
  std::optional<files::Import> import;
  std::uintmax_t import_elsewhere_from = files::kImportElsewhereFrom;  // bytes
  // Bytes of text of the opening stretch whose pages show while the rest is laid out; 0: none.
  std::size_t import_preview_bytes = files::kPreviewBytes;

  // ---- Serial, versions and comparison ----
  std::optional<serial::Episodes> serial;
  // The open document's layout past its first pages, while it is made in idle slices.
  std::optional<serial::LayoutRest> layout_rest;
  std::vector<std::pair<std::size_t, vorlan_core::script::Script>> episodes;
  std::optional<std::pair<vorlan_store::StoredEpisode, std::size_t>> cut_episode;
  std::optional<versions::VersionsPanel> versions;
  std::optional<compare::Compare> compare;
  std::optional<home::Home> home;
  std::optional<versions::Deleted> deleted_version;  // kept for one undo
  std::optional<versions::DailyKey> last_daily;      // the daily version last found due
  std::uint8_t main_view = 2;  // 0 board of this episode, 1 board of every episode, 2 pages
  bool board_picked = false;   // a card was picked since the board opened
  // Columns of the board as its layout last found them (the one field a view writes); 0 before.
  mutable std::size_t board_columns = 0;
  float board_scroll = 0;
  float board_viewport = 0;

  // ---- Shell ----
  Clock clock;
  std::optional<Toast> toast_shown;
  std::optional<std::filesystem::path> recovery_path;
  files::FileLock recovery_lock;  // held on this run's recovery file while it runs
  files::FileLock document_lock;  // held on the open document's file while it is open here
  files::FileHold document_hold;  // and on the file itself, which every name of it shares
  // The open document's file cannot be written here (a read-only file, folder or mount): its
  // copies go to this run's recovery file, and Save asks where to keep it.
  bool read_only = false;
  // The open text file was read as UTF-16 in this order: saved in place, it is written so again.
  std::optional<vorlan_formats::utf16::Order> text_utf16;
  std::optional<qa::Qa> qa;
  std::optional<std::filesystem::path> prefs_path;
  std::optional<prefs::Prefs> saved_prefs;  // the record last written or handed to a worker
  std::shared_ptr<prefs::WriteOrder> prefs_order = std::make_shared<prefs::WriteOrder>();
  std::vector<std::filesystem::path> recents;
  std::vector<prefs::Place> places;
  std::vector<prefs::Opened> opened;
  std::vector<std::string> tried;
  std::string skipped_update;
  UpdateStatus update_status;
  std::optional<updates::Staged> staged;
  std::uint64_t last_update_check = 0;  // Unix seconds
  // A check due at start waits for the first frame: the window shows before `curl` starts.
  bool check_after_first_frame = false;
  updates::Endpoint update_endpoint = updates::build_endpoint();
  toolkit::Instant last_input{};
  // The last key, click or scroll: idle work waits for a pause in what the writer does.
  toolkit::Instant last_activity{};
  toolkit::Instant last_place_note{};
  std::optional<prefs::WindowSize> kept_window_size;
  std::optional<toolkit::Size> window_size;  // as last reported
  AutoCopy auto_copy;
  bool window_focused = true;
  bool caret_blink = true;  // the caret is drawn
  std::uint32_t modifiers = 0;

  // ---- View and preference mirrors ----
  float zoom = 1.0f;
  float rail_width = 288.0f;
  std::uint32_t daily_goal = 0;
  float scroll_y = 0;
  // A zoom change scales `scroll_y` and asks the pages to scroll there: the offset before it and
  // the one asked for, until the pages' next report (which may still carry the one before, when
  // the view was laid out at the new zoom before it scrolled).
  std::optional<std::pair<float, float>> rezoom_scroll;
  // Builds a card for every page instead of only those near the viewport (for comparisons).
  bool every_page_card = false;
  float viewport_height = 800;
  float viewport_width = 1000;
  std::uint16_t ui_scale = 100;
  // The interface size the window draws at, in percent, when it said (a small screen steps a
  // Larger interface down); 0 until then. Pages are rastered for it.
  std::uint16_t drawn_ui_scale = 0;
  float device_ratio = 1;  // device pixels per logical pixel of the window's screen
  i18n::UiLang ui_language = i18n::UiLang::English;
  bool rail_shown = true;
  bool night_page = false;
  bool contrast = false;
  bool check_updates = true;
  std::optional<vorlan_render::Look> paper_colours;
  bool typewriter = false;
  bool system_light = false;
  bool urdu_keys = false;
  std::uint8_t urdu_layout = 0;  // 0 CRULP, 1 InPage
  bool tutorial_seen = false;
  std::uint8_t rail_tab = 0;    // 0 scenes, 1 characters, 2 places
  std::uint8_t appearance = 0;  // 0 system, 1 light, 2 dark, 3 sepia

  // ---- Export ----
  std::string watermark;
  std::optional<std::string> highlight;  // the character whose speeches are shaded
  bool preview_highlight_shown = false;
  std::uint8_t export_format = 0;  // PDF, Word, Final Draft, Fountain, plain text
  bool export_every_episode = false;
  bool export_one_pdf = false;
  std::optional<std::filesystem::path> print_folder;  // the private folder of printed copies

  // ---- Open and closed state of popovers, sheets and screens ----
  std::optional<TitleEdit> title_edit;
  bool element_menu_open = false;
  bool rail_edge_hover = false;
  bool contents_hover = false;
  float rail_scroll_offset = 0;
  float rail_scroll_height = 0;
  // The marked scene whose row the rail last brought into view (rail::keep_marked_in_view).
  std::optional<std::size_t> rail_followed;
  // Where the list of the open comments or profile popover is scrolled to (none open: nothing).
  toolkit::Viewport popover_list{};
  // Where the report's or the comparison's column is scrolled to, as last reported.
  toolkit::Viewport screen_list{};
  // The offsets a slice of idle time scrolled that column from and to, until its scrollable
  // reports the scroll (shell::measure_screen_rows).
  std::optional<std::pair<float, float>> slice_scroll;
  // When the window last changed size, while the idle slices wait for it to keep one (a drag
  // of its edge); none once a slice has run since.
  std::optional<toolkit::Instant> resized_at;
  // The heights of the rows of the report's long tables (cast, notes, scenes) and of the
  // comparison, as the view and the idle slices have measured them (interface/row_pitches.hpp).
  mutable std::array<ui::RowPitches, 3> report_rows;
  mutable ui::RowPitches compare_rows;
  bool focus_mode = false;
  bool settings_open = false;
  std::uint8_t settings_tab = 0;  // 0 this script, 1 preferences
  bool ai_settings_open = false;
  bool about_open = false;
  bool title_options_open = false;
  bool keywords_open = false;
  bool keywords_from_settings = false;
  std::map<std::pair<vorlan_core::lang::Keyword, bool>, std::string> keyword_fields;  // as typed
  bool export_open = false;
  bool report_open = false;
  bool checks_open = false;
  bool shortcuts_open = false;
  bool new_script_open = false;
  std::uint8_t template_focus = 0;
  bool episodes_open = false;
  std::uint8_t tray_hover = 6;  // 6: no colour
  std::optional<std::size_t> tag_tray;
  std::optional<find::FindBar> find;
  std::optional<ContextMenu> context_menu;
  std::optional<comments::Panel> comments;
  std::optional<RenamePanel> rename;
  std::optional<std::size_t> note_scene;
  std::optional<std::size_t> alternates_line;
  std::optional<std::string> profile;
  area::Content note_area;
  area::Content comment_area;
  area::Content profile_area;
  std::optional<std::size_t> tutorial;  // the chapter shown while the sheet is open
  std::optional<CommandBar> command_bar;
  std::optional<std::size_t> rail_hover;
  std::optional<std::size_t> board_hover;
  std::optional<std::string> hovered_character;
  std::optional<RailDrag> rail_drag;
  std::optional<SceneDrag> scene_drag;
  std::optional<PageDrag> page_drag;
  std::optional<std::string> preedit;
  // Text waiting to be typed into a memo area at the next frame: area 0 the scene note, 1 the
  // profile, 2 the comment.
  struct PendingText {
    std::uint8_t area = 0;
    std::string text;
  };
  std::optional<PendingText> pending_text;
  std::optional<Sprint> sprint;
  readthrough::ReadThrough read_through;
  ai::Ai ai;

  // ---- The runner's functions ----
  static std::pair<App, Task> boot(Startup startup);
  Task update(Message message);
  Element view() const;
  Element toast_view() const;        // the notice's layer
  Element ai_settings_view() const;  // the assistant and voice keys popover
  Element rail_edge() const;         // the rail's resize handle
  Element contents() const;          // the scene strip beside the pages while the rail is hidden
  Element rail() const;              // the rail's tabs, lists and progress (rail/rail_view.cpp)
  // Each scene row's height in the rail, in script order; a 4 px drop slot stands above each.
  std::vector<float> rail_heights() const;
  // The scene the writer is in, as an ordinal among the scene headings (rail.cpp).
  std::optional<std::size_t> active_scene() const;
  Element settings_view() const;
  Element about_view() const;
  Element checks_view() const;
  Element title_options_view() const;
  Element keywords_view() const;
  Element note_view() const;
  Element comments_view() const;
  Element alternates_view() const;
  Element profile_view() const;
  Element tutorial_view() const;
  Element canvas() const;           // the page column and the controls over it
  Element episodes_view() const;    // serial/episodes_popover.cpp
  Element rename_view() const;      // editing/rename_popover.cpp
  Element versions_view() const;    // files/versions_popover.cpp
  Element export_view() const;      // files/export_popover.cpp
  Element new_script_view() const;  // files/new_script_sheet.cpp
  std::string title() const;
  toolkit::Theme theme() const;
  // The question and file dialogs in the interface language (interface/dialog_look.hpp).
  toolkit::DialogLook dialog_look() const;
  float scale_factor() const { return float(ui_scale) / 100.0f; }
  std::uint16_t raster_ui_scale() const { return drawn_ui_scale ? drawn_ui_scale : ui_scale; }
  Subscription subscription() const;

  // ---- Installing documents ----
  // `laid_out`: the script's layout, its pages' band lists and its counts made elsewhere
  // (files/import.hpp), taken over in place of those made here.
  void set_document(vorlan_core::script::Script script, std::optional<vorlan_store::Serial> serial,
                    std::optional<std::filesystem::path> from,
                    std::optional<files::Imported> laid_out = {});
  void new_from(std::uint8_t template_code);
  void fresh_script();
  std::string document_name() const;

  // ---- Shared by the features ----
  // Replaces any notice; it expires kToastLife later.
  void toast(std::string message, std::optional<ToastAction> action, bool ok);
  // Closes every popover, sheet, menu and side panel.
  void close_overlays();
  // Shades the export preview's highlight character on the pages while the PDF tab is open.
  void preview_highlight();
  // The preferences record of the mirrored values.
  prefs::Prefs prefs_record() const;
  // Marks every band of every page for drawing again, takes the new layout's band lists and scene
  // places, then draws the pages in view.
  void invalidate_pages();
  // The same without the drawing, for a caller that draws once it has scrolled.
  void mark_pages();
  // invalidate_pages for a layout retypeset from one whose band lists `page_lines` already holds
  // and whose headings stand at `scenes` (made elsewhere): only the pages `placed` again, all
  // when none, are walked.
  void take_pages(const std::optional<vorlan_layout::typeset::PlacedAgain>& placed,
                  const std::vector<ScenePlace>& scenes);
  void sync_paper();
  void render_visible();
  void retypeset();
  Task set_zoom(float zoom);
  // ---- The page view (pages.cpp) ----
  float shown_zoom() const;  // the zoom in effect: capped by the fit zoom, at least 0.5
  float page_pitch() const;  // from one page's top to the next, in logical pixels
  std::size_t current_page() const;
  // After the canvas changed size: keeps the same content at the top when the zoom in effect moved.
  Task rezoomed(float shown_before);
  Task go_to_page(std::uint32_t number);
  // Closes the start, report and compare screens; true when one was open.
  bool uncover();
  // ---- Printing and export (print.cpp) ----
  // Writes the PDF of the open script to the path through a temporary file and a rename; the
  // error text on failure, with any file at the path left as it was.
  std::expected<void, std::string> export_pdf(const std::filesystem::path& path);
  // Writes the PDF into a private folder and hands it to the desktop's opener.
  std::optional<std::filesystem::path> print();
  bool is_urdu() const { return ui_language == i18n::UiLang::Urdu; }

  // ---- The command bar (command_list.cpp, command_codes.cpp, command_bar.cpp) ----
  // Every row of the bar in the language: the commands, then the scenes.
  std::vector<commands::Entry> command_entries_in(i18n::UiLang lang) const;
  // The commands alone; and the scenes, made once a revision of the script (`command_scenes`).
  std::vector<commands::Entry> commands_in(i18n::UiLang lang) const;
  std::shared_ptr<const commands::SceneEntries> scene_entries() const;
  // The rows for the present query, with a go-to-page row first when the query names a page.
  commands::Filtered filtered_commands() const;
  // None when the code needs state that is missing (no scene at the caret, no such recent file).
  std::optional<Message> command_message(const commands::Code& code) const;
  Element command_bar_view() const;  // commands/command_bar_view.cpp
  Element shortcuts_sheet() const;   // commands/shortcuts_sheet.cpp

 private:
  Task handle(Message message);
};

}  // namespace vorlan
