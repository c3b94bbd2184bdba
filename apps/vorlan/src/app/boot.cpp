// Start-up and the operations that install a document: boot, set_document, new_from,
// fresh_script, and the names the window shows.
#include <unistd.h>
#include <vorlan_core/utf8.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_formats/templates.hpp>
#include <vorlan_layout/fonts.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "annotations/writing.hpp"
#include "app/app.hpp"
#include "app/leave_document.hpp"
#include "app/left_behind.hpp"
#include "app/startup.hpp"
#include "files/document_lock.hpp"
#include "files/files.hpp"
#include "files/import.hpp"
#include "files/on_disk.hpp"
#include "files/recovery.hpp"
#include "files/sweep.hpp"
#include "interface/dialog_look.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "interface/theme/theme.hpp"
#include "readthrough/run.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/first_pages.hpp"
#include "serial/serial_steps.hpp"
#include "updates/updater.hpp"

namespace vorlan {
namespace {

using vorlan_core::element::ElementKind;

std::optional<std::size_t> first_heading(const vorlan_core::script::Script& script) {
  for (std::size_t i = 0; i < script.blocks.size(); ++i)
    if (script.blocks[i].kind == ElementKind::SceneHeading) return i;
  return std::nullopt;
}

bool same_document_path(const std::optional<std::filesystem::path>& a,
                        const std::optional<std::filesystem::path>& b) {
  if (!a || !b) return !a && !b;
  return prefs::same_path(*a, *b);
}

// Copies the preferences into the application in the order the mirrors depend on.
void install_prefs(App& app, const prefs::Prefs& p) {
  app.ui_language = p.ui;
  app.rail_shown = p.rail;
  app.zoom = std::isfinite(p.zoom) ? p.zoom : 1.0f;  // a bad value never reaches the pages
  app.rail_width = std::clamp(p.rail_width, 232.0f, 440.0f);
  app.rail_tab = p.rail_tab;
  app.appearance = p.appearance;
  app.sync_paper();
  app.typewriter = p.typewriter;
  app.daily_goal = p.daily_goal;
  app.night_page = p.night_page;
  app.ui_scale = p.ui_scale;
  app.tried = p.tried;
  app.read_through.narrator = p.read_narrator;
  app.read_through.fast = p.read_fast;
  app.read_through.speed = p.read_speed;
  app.tutorial_seen = p.tutorial_seen;
  app.contrast = p.contrast;
  theme::CONTRAST = p.contrast;
  app.urdu_keys = p.urdu_keys;
  app.urdu_layout = p.urdu_layout;
  app.check_updates = p.check_updates;
  app.last_update_check = p.last_update_check;
  app.skipped_update = p.skipped_update;
  app.recents = p.recent;
  app.places = p.places;
  app.opened = p.opened;
  app.kept_window_size = p.window;
}

// The notice of a first document that did not open, naming it and saying why, with no expiry.
Toast couldnt_open_named(const App& app, const std::filesystem::path& file,
                         files::FileFailure reason) {
  return Toast{files::couldnt_open(app, file, reason), std::nullopt, std::nullopt, false, false};
}

// The notice of the first document's failed opening, which names it, kept with no expiry.
std::optional<Toast> failed_first(const App& app) {
  if (!app.toast_shown) return std::nullopt;
  return Toast{app.toast_shown->message, std::nullopt, std::nullopt, false, false};
}

}  // namespace

Startup Startup::from_process(int argc, char** argv) {
  Startup s;
  for (int i = 1; i < argc; ++i) s.args.emplace_back(argv[i]);
  s.prefs_path = prefs::path();
  s.fonts_dir = vorlan::fonts_dir();
  s.recovery_path = files::session_recovery_path();
  if (!s.recovery_path) s.recovery_unwritable = files::wanted_recovery_dir();
  return s;
}

std::pair<App, Task> App::boot(Startup startup) {
  namespace fonts = vorlan_layout::fonts;
  App app;
  app.clock = startup.clock;
  app.update_endpoint = startup.update_endpoint;
  app.fonts_dir = startup.fonts_dir;
  app.typesetter = std::make_unique<vorlan_layout::typeset::Typesetter>(
      fonts::font_context(startup.fonts_dir), fonts::FontSet{});
  app.document = app.typesetter->typeset(vorlan_core::script::Script{});
  app.editor = vorlan_editor::Editor(vorlan_core::script::Script{});

  const auto now = app.clock.now();
  app.last_input = now;
  app.recovery_path = startup.recovery_path;
  app.auto_copy.unwritable = startup.recovery_unwritable;
  if (app.recovery_path)
    app.recovery_lock = files::FileLock::take(files::lock_file(*app.recovery_path));
  app.qa = qa::Qa::from_env();
  app.ui_language = i18n::from_system();
  app.last_place_note = now;

  // With preferences the first thing shown is the named or remembered document or a new script,
  // never the sample: nothing is typeset or drawn before that document is in place. A start
  // without them (the automation run, a bare boot) shows the sample.
  const bool sample = app.qa || !startup.prefs_path;
  if (sample) {
    app.page_renderer = std::make_unique<vorlan_render::PageRenderer>();
    app.set_document(vorlan_formats::fountain::parse(sample_script()), std::nullopt, std::nullopt);
  }

  std::vector<Task> tasks;
  if (!app.qa) {
    if (startup.prefs_path) {
      const prefs::Prefs loaded = prefs::load(*startup.prefs_path, app.ui_language);
      install_prefs(app, loaded);
      app.invalidate_pages();
      app.prefs_path = startup.prefs_path;
      app.saved_prefs = loaded;
      // Pages are drawn from here on, in the colours the preferences chose.
      app.page_renderer = std::make_unique<vorlan_render::PageRenderer>();
      app.page_renderer->look = app.paper_colours;

      const auto first = choose_document(startup.args, app.recents);
      // A named file that is not there, or not a file, is said by name, whatever opens instead.
      const auto skipped = first_unopenable(startup.args);
      const std::uint64_t installed = app.document_count;
      const std::uint8_t kind = app.is_urdu() ? 3 : 0;
      if (first &&
          files::imports_elsewhere(files::absolute_path(*first), app.import_elsewhere_from)) {
        // A long script of another format is read and laid out on a thread of its own, as
        // through Open: an untitled script stands under its progress and first pages until it
        // is in, and stays should the file not open.
        app.new_from(kind);
        app.template_focus = kind;
        tasks.push_back(files::open_path(app, *first));
      } else if (first) {
        tasks.push_back(files::open_path(app, *first));
      }
      // A document opened as a copy (held by another window) has no path but did open.
      if (!files::importing(app) && (!first || app.document_count == installed)) {
        // The sample is never left open to be typed into: a file that failed starts an untitled
        // script, its notice kept until the writer has read it.
        std::optional<Toast> failed;
        if (first) failed = failed_first(app);
        app.new_from(kind);
        app.new_script_open = !first && !skipped;
        app.template_focus = kind;
        if (failed) app.toast_shown = std::move(failed);
      }
      if (skipped) {
        // Said together with what the document that did open has to say (read-only, a damaged
        // episode, the letters of another code page), neither hiding the other.
        Toast told = couldnt_open_named(app, skipped->path, skipped->reason);
        if (app.toast_shown && app.toast_shown->message != told.message) {
          told.message += (app.is_urdu() ? "۔ " : ". ") + app.toast_shown->message;
          told.action = std::move(app.toast_shown->action);
          told.more = std::move(app.toast_shown->more);
        }
        app.toast_shown = std::move(told);
      }
    }
    files::sweep_at_start(app);
    (void)files::offer_leftover(app);
  }
  // What the start changed in the preferences (the document opened joins the recent list) is
  // written on a worker: the file's flush to disk would hold up the first frame.
  if (app.prefs_path) {
    prefs::Prefs record = app.prefs_record();
    if (!app.saved_prefs || *app.saved_prefs != record) {
      const std::uint64_t ticket = prefs::next_ticket(*app.prefs_order);
      tasks.push_back(Task::perform([order = app.prefs_order, ticket, file = *app.prefs_path,
                                     record]() -> std::optional<Message> {
        prefs::save_in_order(*order, ticket, file, record);
        return std::nullopt;
      }));
      app.saved_prefs = std::move(record);
    }
  }
  app.check_after_first_frame = updater::update_due(app);
  tasks.push_back(Task::color_scheme([](toolkit::ColorScheme scheme) {
    return Message::system_theme(scheme == toolkit::ColorScheme::Light ? 1 : 0);
  }));
  return {std::move(app), Task::batch(std::move(tasks))};
}

void App::set_document(vorlan_core::script::Script script,
                       std::optional<vorlan_store::Serial> from_serial,
                       std::optional<std::filesystem::path> from,
                       std::optional<files::Imported> laid_out) {
  files::note_place(*this);
  leave_document(*this);
  view_position.reset();
  // A reading run belongs to the script it was started in.
  if (!readthrough::is_voice_test(*this)) readthrough::stop(*this);

  const bool guess = !from || files::format_of(*from) != files::Format::Vorlan;
  if (!same_document_path(from, path)) deleted_version.reset();
  // A file read from another format says nothing of the form, but a script made in the program
  // in the drama form (and handed over without a path) says so, and that holds.
  // One laid out elsewhere took them there (files/import.cpp).
  if (guess && !laid_out) files::take_open_settings(script, editor.script.settings, from);

  compare.reset();
  report_open = false;
  home.reset();
  new_script_open = false;  // a document is in place: the sheet offering one has done its work
  // A serial's summaries are made while its open episode is laid out, and taken before anything
  // counts the serial's words.
  std::optional<serial::SummariesUnderWay> summaries;
  // The paragraphs the serial being left still had to free (the document it opened in place of, a
  // layout dropped) go on being freed a share at a time, never all at once here.
  std::vector<std::shared_ptr<const vorlan_layout::typeset::Shaped>> unwanted;
  if (serial) unwanted = std::move(serial->unwanted);
  if (from_serial) {
    auto [episodes, under_way] = serial::Episodes::summarised_meanwhile(std::move(*from_serial));
    serial = std::move(episodes);
    summaries = std::move(under_way);
    vorlan_layout::typeset::Document left{};
    left.shaped = std::move(unwanted);
    serial::drop_paragraphs(*serial, left);
  } else {
    serial.reset();
    if (!unwanted.empty()) {
      // A lone script frees no shares: its worker frees them, their Pango layouts sent back here
      // a share at a time.
      if (!left_behind) left_behind = std::make_shared<LeftBehind>();
      vorlan_layout::typeset::Document left{};
      left.shaped = std::move(unwanted);
      left_behind->documents.push_back(std::move(left));
    }
  }
  cut_episode.reset();

  // A file another window holds is never written from here: its text opens as an untitled copy.
  std::optional<std::filesystem::path> held_elsewhere;
  if (!files::hold_document(*this, from)) {
    held_elsewhere = std::move(from);
    from.reset();
  }

  const auto heading = first_heading(script);
  replace_editor(*this, vorlan_editor::Editor(std::move(script)));
  if (laid_out) {
    // Counted where it was read: the writing log's count reads the tally, not the blocks.
    editor.counts.tally = std::move(laid_out->tally);
    editor.counts.revision = editor.revision;
  }
  title_edit.reset();
  title_options_open = false;
  ++document_count;
  if (heading) editor.set_focus(*heading, 0, false);

  path = std::move(from);
  files::note_read_only(*this);
  files::see_own_file(*this);
  text_utf16.reset();
  scroll_y = 0;
  auto_copy.revision.reset();
  // The copy made with the layout is what the first automatic copy brings up to date.
  const auto same_blocks = [&](const vorlan_core::script::Script& copy) {
    const auto& blocks = editor.script.blocks;
    return copy.blocks.size() == blocks.size() && copy.blocks.front() == blocks.front() &&
           copy.blocks.back() == blocks.back();
  };
  if (laid_out && laid_out->copy && same_blocks(*laid_out->copy)) {
    auto_copy.script = std::move(laid_out->copy);
    auto_copy.script_document = document_count;
    (void)editor.take_copied();
  }
  auto_copy.in_place_failed = false;
  completion.reset();
  if (laid_out) {
    files::take_laid_out(*this, *laid_out);
  } else if (!serial::lay_out_first_pages(*this)) {
    pages::lay_out_whole(*this);
    invalidate_pages();
  } else {
    invalidate_pages();  // a long script or episode: its first pages now, the rest while idle
  }
  // The layout is of the script as it stands: the first edit lays out again what it changes,
  // not the whole script.
  (void)editor.take_touched();
  if (summaries) serial::take_summaries(*serial, std::move(*summaries));
  writing::log_writing(*this);
  // An open find bar searches what is now in place.
  serial::find_episodes_again(*this);
  // Stays until dismissed: the writer must know that saving here makes a second file.
  if (held_elsewhere) {
    // Another machine's lock stays until its holder lets go, which a machine gone never does:
    // the writer may take the document back.
    std::optional<ToastAction> take_back;
    if (files::held_on_another_machine(*held_elsewhere))
      take_back = ToastAction{ToastAction::OpenAsOwn{*held_elsewhere}};
    toast_shown = Toast{files::opened_as_copy(*this, *held_elsewhere), std::move(take_back),
                        std::nullopt, false, false};
  } else if (read_only)
    toast_shown = Toast{files::opened_read_only(*this), std::nullopt, std::nullopt, false, false};
}

void App::new_from(std::uint8_t template_code) {
  using vorlan_formats::templates::Template;
  const auto kind = static_cast<Template>(std::min<std::uint8_t>(template_code, 5));
  auto script = vorlan_formats::templates::script(kind);
  const std::size_t caret = vorlan_formats::templates::caret_block(script);
  replace_editor(*this, vorlan_editor::Editor(std::move(script)));
  title_edit.reset();
  title_options_open = false;
  editor.set_focus(caret, 0, false);
  fresh_script();
  if (vorlan_formats::templates::starts_serial(kind))
    serial = serial::Episodes{};  // open id 0, next id 1
}

void App::fresh_script() {
  leave_document(*this);
  if (!readthrough::is_voice_test(*this)) readthrough::stop(*this);
  deleted_version.reset();
  auto_copy.revision.reset();
  compare.reset();
  report_open = false;
  home.reset();
  serial.reset();
  cut_episode.reset();
  ++document_count;
  writing::log_writing(*this);
  path.reset();
  read_only = false;
  auto_copy.in_place_failed = false;
  files::release_document(*this);
  files::see_own_file(*this);
  text_utf16.reset();
  scroll_y = 0;
  pages::lay_out_whole(*this);
  (void)editor.take_touched();
  invalidate_pages();
}

std::string App::document_name() const {
  if (const auto title = editor.script.title()) return std::string(*title);
  if (path) return path->stem().string();
  return std::string(i18n::strings_for(ui_language).untitled);
}

std::string App::title() const {
  std::string out = document_name();
  if (serial)
    out += " · " + i18n::strings_for(ui_language).episode(ui_language, serial->open_number());
  return out + " — Vorlan";
}

toolkit::DialogLook App::dialog_look() const {
  return ui::dialog_look(ui_language);
}

}  // namespace vorlan
