// Opening, saving and exporting the open document, and remembering where the writer was.
#include "files/files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "annotations/writing.hpp"
#include "app/document_bound.hpp"
#include "editing/guard.hpp"
#include "files/document_lock.hpp"
#include "files/import.hpp"
#include "files/not_a_script.hpp"
#include "files/on_disk.hpp"
#include "files/print.hpp"
#include "files/recovery.hpp"
#include "files/versions_panel.hpp"
#include "files/write_gate.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "page/aftermath.hpp"
#include "platform/local_time.hpp"
#include "serial/episode_layouts.hpp"
#include "serial/serial_switch.hpp"

namespace vorlan::files {
namespace {

const i18n::Strings& texts(const App& app) {
  return i18n::strings_for(app.ui_language);
}

std::string save_failed(const App& app, FileFailure failure) {
  const auto& s = texts(app);
  return std::string(s.couldnt_save_prefix) + failure_text(failure, app.is_urdu()) +
         std::string(s.check_folder_suffix);
}

std::uint64_t replacement_count(const vorlan_core::script::Script& script) {
  std::uint64_t n = 0;
  for (const auto& block : script.blocks)
    for (std::size_t at = block.text.find("\xEF\xBF\xBD"); at != std::string::npos;
         at = block.text.find("\xEF\xBF\xBD", at + 3))
      ++n;
  return n;
}

toolkit::FileDialog save_dialog_of(const App& app) {
  return {toolkit::FileDialog::Kind::Save,
          std::string(texts(app).save),
          {{"Vorlan", {"vorlan"}}, {"Final Draft", {"fdx"}}, {"Fountain", {"fountain"}}},
          suggested_file_name(app.document_name(), ".vorlan"),
          app.path ? std::optional(app.path->parent_path()) : std::nullopt};
}

// The number of the first episode whose stored copy is damaged.
std::optional<std::size_t> first_damaged(const App& app) {
  if (!app.serial) return std::nullopt;
  const auto& serial = *app.serial;
  for (std::size_t i = 0; i < serial.before.size(); ++i)
    if (serial.before[i].damaged) return i + 1;
  for (std::size_t j = 0; j < serial.after.size(); ++j)
    if (serial.after[j].damaged) return serial.open_position() + 2 + j;
  return std::nullopt;
}

}  // namespace

// The caret at the remembered place of the document just opened, or the pages at their top.
Task show_opened(App& app, const std::filesystem::path& path) {
  const auto place = std::ranges::find_if(
      app.places, [&](const prefs::Place& p) { return prefs::same_path(p.path, path); });
  if (place == app.places.end()) {
    app.scroll_y = 0;
    app.render_visible();
    return Task::scroll_to("pages", std::nullopt, 0.0f);
  }
  // The caret goes to the remembered block of whichever episode is open: the remembered one
  // when it is still in the serial.
  const auto& blocks = app.editor.script.blocks;
  if (!blocks.empty()) {
    const std::size_t block = std::min<std::size_t>(place->block, blocks.size() - 1);
    app.editor.set_focus(block, std::min(place->offset, blocks[block].text.size()), false);
  }
  app.view_position = place->fraction;
  return show_caret_at(app, place->fraction);
}

std::string couldnt_open(const App& app, const std::filesystem::path& path, FileFailure failure) {
  return i18n::fill(i18n::fill(i18n::view_strings_for(app.is_urdu()).files.couldnt_open_named,
                               "{name}", display_name(path)),
                    "{error}", failure_text(failure, app.is_urdu()));
}

std::filesystem::path absolute_path(const std::filesystem::path& given) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(given, error).lexically_normal();
  return error ? given : path;
}

void note_read_only(App& app) {
  app.read_only = false;
  if (!app.path) return;
  const std::filesystem::path file = resolved_document(*app.path);
  std::error_code error;
  const bool there = std::filesystem::exists(file, error);
  app.read_only = (there && ::access(file.c_str(), W_OK) != 0) ||
                  ::access(file.parent_path().c_str(), W_OK | X_OK) != 0;
}

std::string opened_read_only(const App& app) {
  const std::string name = app.path ? display_name(*app.path) : std::string();
  return i18n::fill(i18n::view_strings_for(app.is_urdu()).files.opened_read_only, "{name}", name);
}

Task open_path(App& app, const std::filesystem::path& given) {
  // Kept absolute: the recent list, the folder shown on its card and "Show in folder" must not
  // depend on the folder the program was started from.
  const std::filesystem::path path = absolute_path(given);
  // A file that is no script at all is told of before anything of it is read or shown.
  if (auto refused = refused_as_script(path)) {
    Task back = drop_import(app);
    Task told = install_read(app, path, given, std::unexpected(std::move(*refused)), std::nullopt);
    return Task::batch({std::move(back), std::move(told)});
  }
  if (imports_elsewhere(path, app.import_elsewhere_from)) return begin_import(app, path, given);
  // Opened here: an import under way is no longer wanted.
  Task back = drop_import(app);
  Task shown = install_read(app, path, given, read_serial(path), std::nullopt);
  return Task::batch({std::move(back), std::move(shown)});
}

Task install_read(App& app, const std::filesystem::path& path, const std::filesystem::path& given,
                  std::expected<ReadDocument, FileFailure> read, std::optional<Imported> made) {
  if (!read) {
    std::erase_if(app.recents, [&](const auto& p) {
      return prefs::same_path(p, path) || prefs::same_path(p, given);
    });
    app.toast(couldnt_open(app, path, read.error()), std::nullopt, false);
    return Task::none();
  }
  const bool windows_1252 = read->windows_1252;
  const auto utf16 = read->utf16;
  const bool inpage = format_of(path) == Format::InPage;
  const std::uint64_t unknown = inpage ? replacement_count(read->script) : 0;
  prefs::remember(app.recents, path);
  prefs::note_opened(app.opened, app.recents, path, std::uint64_t(app.clock.unix_seconds()));
  // The remembered episode is made the open one before the document is in place, so that only
  // it is laid out. The place of what was open is noted first, as installing a document does.
  if (read->serial) {
    note_place(app);
    const auto remembered = std::ranges::find_if(
        app.places, [&](const prefs::Place& p) { return prefs::same_path(p.path, path); });
    if (remembered != app.places.end() && remembered->episode &&
        *remembered->episode != read->serial->open_id) {
      (void)serial::open_stored_first(app, read->script, *read->serial, *remembered->episode);
      if (made) made->copy.reset();  // of the episode no longer open
    }
  }
  // The layouts kept of the serial open until now: some twenty episodes' paragraphs would hold up
  // the first frame of this document.
  Task dropped = serial::leave_kept_layouts(app);
  app.set_document(std::move(read->script), std::move(read->serial), path, std::move(made));
  if (app.path) app.text_utf16 = utf16;
  // An episode whose stored copy is damaged is named at once; the others open as ever.
  if (const auto damaged = first_damaged(app); damaged && !app.toast_shown)
    app.toast(texts(app).episode_unreadable(app.ui_language, *damaged), std::nullopt, false);
  if (inpage)
    app.toast(texts(app).inpage_opened(app.ui_language, unknown), std::nullopt, unknown == 0);
  // Letters read from another code page are said, so that a save does not make a wrong guess
  // for good without the writer having looked.
  const auto until_read = [&app](std::string text) {
    app.toast(std::move(text), std::nullopt, true);
    app.toast_shown->info = true;
    app.toast_shown->expires.reset();  // it stays until the writer has read it
  };
  const auto& said = i18n::view_strings_for(app.is_urdu()).files;
  if (windows_1252) until_read(i18n::fill(said.read_as_windows_1252, "{name}", display_name(path)));
  if (utf16) {
    const bool big = *utf16 == vorlan_formats::utf16::Order::BigEndian;
    until_read(i18n::fill(i18n::fill(said.read_as_utf16, "{name}", display_name(path)),
                          "{encoding}", big ? "UTF-16 BE" : "UTF-16 LE"));
  }
  Task shown = show_opened(app, path);
  if (dropped.is_none()) return shown;
  return Task::batch({std::move(shown), std::move(dropped)});
}

bool write_to(App& app, const std::filesystem::path& path, bool chosen_in_dialog) {
  const std::string name = display_name(path);
  const auto format = format_of(path);
  if (app.serial && app.serial->count() > 1 && format != Format::Vorlan) {
    app.toast(std::string(i18n::view_strings_for(app.is_urdu()).files.serial_only_in_vorlan),
              std::nullopt, false);
    return false;
  }
  if (auto allowed = may_write(app, path, Writer::Save); !allowed) {
    // Not written, yet the words are as safe as a save that failed would leave them: this run's
    // file takes them.
    (void)copy_ahead_of_save(app);
    app.toast(std::string(texts(app).couldnt_save_prefix) + allowed.error(), std::nullopt, false);
    return false;
  }
  // Never over a file another window holds; its lock becomes this document's once written.
  Claim held = claim(app, path);
  if (held.elsewhere) {
    let_go(held);
    app.toast(std::string(texts(app).couldnt_save_prefix) + open_elsewhere(app), std::nullopt,
              false);
    return false;
  }
  writing::log_writing(app);
  // A path chosen in a save dialog that is not this document's own file is replaced whole, so
  // the new file keeps no other document's versions.
  const bool own_file = app.path && prefs::same_path(*app.path, path);
  const bool save_as = chosen_in_dialog && !own_file;
  const AheadOfSave ahead = copy_ahead_of_save(app);
  const auto serial = store_serial(app);
  auto held_gate = hold_for_save(app);
  const auto gate = save_gate(app);
  // The document's own file is written over only while it is the one this window last saw.
  if (own_file && (app.auto_copy.changed_on_disk || !as_seen(gate->seen, path))) {
    held_gate.unlock();
    if (!ahead.written) (void)keep_in_recovery(app);
    tell_changed_on_disk(app);
    return false;
  }
  if (format == Format::Vorlan) {
    if (const auto daily = versions::daily_version_due(app, path))
      (void)vorlan_store::keep_saved_as_daily(daily->path, daily->episode, daily->label,
                                              daily->since);
  }
  if (auto written = write_serial(path, app.editor.script, serial ? &*serial : nullptr, save_as,
                                  own_file ? app.text_utf16 : std::nullopt);
      !written) {
    // The name tried is not this document's: its locks go with the attempt.
    let_go(held);
    app.toast(save_failed(app, written.error()), std::nullopt, false);
    return false;
  }
  see_written(gate->seen, path);
  if (!own_file) app.text_utf16.reset();  // a file written anew is UTF-8
  app.auto_copy.changed_on_disk = false;
  held_gate.unlock();
  app.editor.saved_revision = app.editor.revision;
  app.path = path;
  keep_claim(app, std::move(held));
  hold_file_again(app);
  note_read_only(app);
  prefs::remember(app.recents, path);
  prefs::note_opened(app.opened, app.recents, path, std::uint64_t(app.clock.unix_seconds()));
  if (app.recovery_path && !ahead.keep_file) remove_recovery(*app.recovery_path);
  drop_rescued(app);
  const auto& s = texts(app);
  app.toast(std::string(s.saved_prefix) + name + std::string(s.saved_suffix), std::nullopt, true);
  return true;
}

Task save(App& app) {
  if (const auto in_place = editing::save_path(app)) {
    (void)write_to(app, *in_place);
    return Task::none();
  }
  return save_dialog(app, std::nullopt);
}

Task save_dialog(App& app, std::optional<editing::Pending> pending) {
  return Task::pick_file(
      save_dialog_of(app), [pending = std::move(pending), document = app.document_count](
                               std::optional<std::filesystem::path> chosen) {
        return bound_to(document,
                        Message::save_for_pending(SaveForPending{pending, std::move(chosen)}));
      });
}

Task export_as(App& app, Format format) {
  app.close_overlays();
  const std::string ext(extension(format));
  toolkit::FileDialog dialog{toolkit::FileDialog::Kind::Save,
                             std::string(texts(app).export_title),
                             {{std::string(filter_name(format)), {ext}}},
                             suggested_file_name(app.document_name(), "." + ext),
                             app.path ? std::optional(app.path->parent_path()) : std::nullopt};
  const auto code = static_cast<std::uint8_t>(format);
  return Task::pick_file(std::move(dialog), [code, document = app.document_count](
                                                std::optional<std::filesystem::path> chosen) {
    return bound_to(document, Message::export_as_to(ExportTarget{code, std::move(chosen)}));
  });
}

void export_as_to(App& app, Format chosen, const std::filesystem::path& typed) {
  auto [agreed, path] = agreed_export(chosen, typed);
  if (!agreed) {
    (void)print::export_to(app, path);
    return;
  }
  const Format format = *agreed;
  const std::string name = display_name(path);
  const auto& s = texts(app);
  if (auto allowed = may_write(app, path, Writer::Other); !allowed) {
    app.toast(export_refused(app, allowed.error()), std::nullopt, false);
    return;
  }
  auto bytes = format_bytes(format, printed(app.editor.script), &app.document);
  std::expected<void, FileFailure> written =
      bytes ? write_bytes(path, *bytes) : std::unexpected(FileFailure{FileProblem::WriteFailed});
  if (!written) {
    app.toast(std::string(s.couldnt_export_prefix) + failure_text(written.error(), app.is_urdu()) +
                  std::string(s.couldnt_export_suffix),
              std::nullopt, false);
    return;
  }
  if (!versions::keep_exported_version(app, export_label(format))) {
    tell_changed_on_disk(app, s.exported(name));
    return;
  }
  app.toast(s.exported(name), ToastAction{ToastAction::Reveal{path}}, true);
}

void note_place(App& app) {
  app.last_place_note = app.clock.now();
  if (app.window_size)
    app.kept_window_size = prefs::WindowSize{app.window_size->width, app.window_size->height};
  if (!app.path) return;
  const auto focus = app.editor.selection.focus;
  float fraction = 0.5f;
  if (const auto caret = app.document.caret(focus.block, focus.offset);
      caret && app.viewport_height > 0) {
    const auto g = editing::page_geometry(app);
    const float middle = g.y_of(caret->page, (caret->top + caret->bottom) / 2);
    // While an import's first pages stand in for this script's, its pages stay where they were.
    const float scroll = preview_of(app) ? app.import->scroll_before : app.scroll_y;
    fraction = std::clamp((middle - scroll) / app.viewport_height, 0.0f, 1.0f);
    fraction = std::round(fraction * 1000.0f) / 1000.0f;
  }
  prefs::Place place{app.serial ? std::optional(app.serial->open_id) : std::nullopt, *app.path,
                     focus.block, focus.offset, fraction};
  if (!app.places.empty()) {
    const auto& newest = app.places.front();
    if (newest.fraction == place.fraction && prefs::same_path(newest.path, place.path) &&
        newest.episode == place.episode && newest.block == place.block &&
        newest.offset == place.offset)
      return;
  }
  prefs::note_place(app.places, app.recents, std::move(place));
}

Task show_caret_at(App& app, float fraction) {
  const auto focus = app.editor.selection.focus;
  const auto caret = app.document.caret(focus.block, focus.offset);
  if (!caret) return Task::none();
  const auto g = editing::page_geometry(app);
  const float middle = g.y_of(caret->page, (caret->top + caret->bottom) / 2);
  app.scroll_y = std::max(0.0f, middle - fraction * app.viewport_height);
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, app.scroll_y);
}

}  // namespace vorlan::files
