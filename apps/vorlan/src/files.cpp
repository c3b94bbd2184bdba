/*
 * Moves scripts between disk and the App, and keeps the bookkeeping that goes with it. The
 * extension picks the reader or writer through format_of, and open_path and write_to change the
 * App's document, path or saved revision only once the file work has succeeded. The recovery
 * functions work on files in one folder, told apart by process id. Successful opens and saves, and
 * note_place, also update the remembered lists of recent files, opening times and caret places.
 */
#include "files.hpp"

#include <unistd.h>
#include <vorlan_core/utf8.hpp>
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_store/error.hpp>
#include <vorlan_store/serial.hpp>

#include "platform/folders.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace vorlan {

std::optional<std::filesystem::path> fonts_dir() {
  std::error_code error;
  // The link names the running binary itself, so the result doesn't depend on the working
  // directory. If it can't be read, just the system-wide folder is tried.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  std::vector<std::filesystem::path> candidates;
  if (!error) candidates.push_back(exe.parent_path() / "fonts");
  candidates.emplace_back("/usr/share/vorlan/fonts");
  for (const auto& folder : candidates)
    if (std::filesystem::is_directory(folder, error)) return folder;
  return std::nullopt;
}

}  // namespace vorlan

namespace vorlan::files {
namespace {

// Gives the extension without its dot: "Draft.FDX" gives "fdx". A name without an extension gives
// an empty string, which matches no format.
std::string lower_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes of
  // non-ASCII names can be where char is signed.
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Fills error only on failure. A folder yields no system error of its own, hence the fixed "not a
// file".
std::optional<std::string> read_bytes(const std::filesystem::path& path, std::string& error) {
  std::error_code kind;
  if (!std::filesystem::is_regular_file(path, kind)) {
    error = kind ? kind.message() : "not a file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  std::ostringstream out;
  out << in.rdbuf();
  // The input stream is what gets tested: inserting an empty buffer sets the fail bit on out, yet
  // an empty file is a valid read and returns an empty string.
  if (in.bad()) {
    error = "read failed";
    return std::nullopt;
  }
  return std::move(out).str();
}

}  // namespace

// Note that "txt" is read as Fountain while "text" is PlainText. Word, PlainText and InPage are
// recognised here, but open_path and write_to both refuse them.
std::optional<Format> format_of(const std::filesystem::path& path) {
  const std::string ext = lower_extension(path);
  if (ext == "vorlan") return Format::Vorlan;
  if (ext == "fountain" || ext == "txt" || ext == "spmd") return Format::Fountain;
  if (ext == "fdx") return Format::FinalDraft;
  if (ext == "docx") return Format::Word;
  if (ext == "text") return Format::PlainText;
  if (ext == "inp") return Format::InPage;
  return std::nullopt;
}

// The process id keeps windows running at the same time from sharing one recovery file.
std::optional<std::filesystem::path> session_recovery_path() {
  const auto data = platform::folders::data();
  if (!data) return std::nullopt;
  return *data / "recovery" / ("session-" + std::to_string(::getpid()) + ".vorlan");
}

std::optional<std::filesystem::path> leftover_recovery(
    const std::optional<std::filesystem::path>& own) {
  if (!own) return std::nullopt;
  std::error_code error;
  std::optional<std::filesystem::path> newest;
  std::filesystem::file_time_type newest_time{};
  // With the error code, a folder that doesn't exist gives an empty loop and so no result, rather
  // than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(own->parent_path(), error)) {
    const auto& p = entry.path();
    if (p.extension() != ".vorlan" || prefs::same_path(p, *own)) continue;
    if (!entry.is_regular_file(error)) continue;
    const auto time = entry.last_write_time(error);
    // An entry whose time can't be read, for instance because it was deleted meanwhile, is skipped
    // so that it can't win the comparison.
    if (error) continue;
    if (!newest || time > newest_time) newest = p, newest_time = time;
  }
  return newest;
}

void remove_recovery(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  std::filesystem::path side = path;
  // replace_extension changes side in place: session-12.vorlan leads to session-12.origin.
  std::filesystem::remove(side.replace_extension("origin"), error);
}

Task open_path(App& app, const std::filesystem::path& path) {
  std::string error;
  std::optional<vorlan_store::Document> loaded;
  const auto format = format_of(path);
  if (format == Format::Vorlan) {
    auto read = vorlan_store::load_serial(path);
    if (read)
      loaded = std::move(*read);
    else
      error = vorlan_store::message(read.error());
  } else if (format == Format::Fountain || format == Format::FinalDraft) {
    if (auto bytes = read_bytes(path, error)) {
      // Invalid bytes are replaced before parsing, so a file with broken UTF-8 still opens.
      const std::string text = vorlan_core::utf8::lossy(*bytes);
      if (format == Format::Fountain) {
        // Imported formats carry no serial, so the document is installed without one.
        loaded = vorlan_store::Document{vorlan_formats::fountain::parse(text), std::nullopt};
      } else if (auto script = vorlan_formats::fdx::parse(text)) {
        loaded = vorlan_store::Document{std::move(*script), std::nullopt};
      } else {
        error = vorlan_formats::fdx::message(script.error());
      }
    }
  } else {
    error = "this kind of file cannot be opened";
  }
  if (!loaded) {
    std::erase_if(app.recents, [&](const auto& p) { return prefs::same_path(p, path); });
    app.toast((app.is_urdu() ? "فائل نہیں کھل سکی: " : "Couldn’t open that file: ") + error,
              std::nullopt, false);
    return Task::none();
  }
  app.set_document(std::move(loaded->script), std::move(loaded->serial), path);
  prefs::remember(app.recents, path);
  prefs::note_opened(app.opened, app.recents, path, std::uint64_t(app.clock.unix_seconds()));
  return Task::none();
}

// Writes in the format of the path's extension. Each failure returns before the App is touched, so
// the document keeps its old path and still counts as unsaved if it did before.
bool write_to(App& app, const std::filesystem::path& path, bool chosen_in_dialog) {
  const auto format = format_of(path);
  if (format == Format::Vorlan) {
    std::optional<vorlan_store::Serial> serial;
    if (app.serial)
      serial = vorlan_store::Serial{app.serial->before, app.serial->after, app.serial->open_id,
                                    app.serial->next_id};
    // A path chosen in a save dialog that is not this document's own file is
    // replaced whole, so the new file keeps no other document's versions.
    vorlan_store::WriteOptions options;
    options.save_as = chosen_in_dialog && !(app.path && prefs::same_path(*app.path, path));
    if (!vorlan_store::save_serial(path, app.editor.script, serial ? &*serial : nullptr, options))
      return false;
  } else if (format == Format::Fountain || format == Format::FinalDraft) {
    std::string bytes = format == Format::FinalDraft
                            ? vorlan_formats::fdx::write(app.editor.script)
                            : vorlan_formats::fountain::write(app.editor.script);
    // The text goes to a sibling file first, so a failed write leaves the existing file intact.
    // Being in the same folder keeps the rename on one file system, where it replaces the target
    // in one step.
    const auto temporary = std::filesystem::path(path).concat(".part");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      // Flushing before the test brings out errors, such as a full disk, that would otherwise
      // surface only in the destructor, after the rename had been decided on.
      out.flush();
      if (!out) {
        out.close();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
      }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  } else {
    return false;
  }
  app.path = path;
  // Marks the current revision as the one on disk.
  app.editor.saved_revision = app.editor.revision;
  prefs::remember(app.recents, path);
  prefs::note_opened(app.opened, app.recents, path, std::uint64_t(app.clock.unix_seconds()));
  return true;
}

void note_place(App& app) {
  // The clock restarts before the early returns, so a document without a file or an unmoved caret
  // also waits out the next interval.
  app.last_place_note = app.clock.now();
  if (app.window_size)
    app.kept_window_size = prefs::WindowSize{app.window_size->width, app.window_size->height};
  if (!app.path) return;
  const auto focus = app.editor.selection.focus;
  prefs::Place place{app.serial ? std::optional(app.serial->open_id) : std::nullopt, *app.path,
                     focus.block, focus.offset, 0.0f};
  // A place belongs to a path and an episode together, so each episode of a serial keeps its own
  // caret.
  const auto same = std::ranges::find_if(app.places, [&](const prefs::Place& p) {
    return prefs::same_path(p.path, place.path) && p.episode == place.episode;
  });
  // An unmoved caret leaves the list as it is, including the stored entry's order.
  if (same != app.places.end() && same->block == place.block && same->offset == place.offset)
    return;
  prefs::note_place(app.places, app.recents, std::move(place));
}

}  // namespace vorlan::files
