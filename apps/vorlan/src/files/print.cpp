/*
 * Makes a PDF of the open script and either saves it where the writer chooses or puts it in a
 * private folder and opens it for printing. An export starts in export_now, which hands other
 * formats on or opens a save dialog; the answer comes back as a message for export_to, which
 * writes the file and keeps a version of the script. Printing runs through App::print, which asks
 * for no path. Both routes ask files::may_write before anything is written and take their bytes
 * from pdf_bytes. The chosen format, watermark, highlight and print folder live on the App, shared
 * by these steps.
 */
#include "files/print.hpp"

#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>
#include <vorlan_editor/segment.hpp>
#include <vorlan_pdf/save.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/document_bound.hpp"
#include "files/files.hpp"
#include "files/on_disk.hpp"
#include "files/versions_panel.hpp"
#include "interface/strings/strings.hpp"
#include "platform/process.hpp"
#include "serial/serial_export.hpp"

namespace vorlan {
namespace {

// Control characters and the invisible marks that set text direction, which could make a name read
// differently from what it is. Tabs and line breaks fall in these ranges too, so
// sanitize_file_name must turn them into spaces before asking.
bool dropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// When everything is stripped, `a` meets `b` at the end of the string and the result is empty; an
// empty string passes through the same way.
void trim(std::string& s, bool (*strip)(char)) {
  std::size_t a = 0, b = s.size();
  while (a < b && strip(s[a])) ++a;
  while (b > a && strip(s[b - 1])) --b;
  s = s.substr(a, b - a);
}

// White space of any script from both ends, then hyphens, then white space again.
void trim_name(std::string& s) {
  s = std::string(vorlan_core::text::trim(s));
  // One pass only: "- Draft -" becomes "Draft", while "- - Draft" keeps its second hyphen.
  trim(s, [](char c) { return c == '-'; });
  s = std::string(vorlan_core::text::trim(s));
}

// The longest start of `s` of at most `limit` bytes that ends on a whole character (a grapheme
// cluster: a letter keeps its marks).
void cut_to(std::string& s, std::size_t limit) {
  if (s.size() <= limit) return;
  // Stepping back to a whole code point is not enough, since a letter may have lost its mark. Take
  // "ae" plus a two-byte accent, 4 bytes, cut to 3: the boundary falls at 2, the last cluster
  // starts at 1 and runs to 4 in the full text, so the cut moves back to 1 and leaves "a".
  std::size_t end = vorlan_core::text::floor_boundary(s, limit);
  const std::string_view kept(s.data(), end);
  const std::size_t last = vorlan_editor::segment::last_grapheme_start(kept);
  if (last + vorlan_editor::segment::first_grapheme_end(std::string_view(s).substr(last)) > end)
    end = last;
  s.resize(end);
}

// The PDF of the open script as the page view shows it, or the writer's error text.
std::expected<vorlan_pdf::Bytes, std::string> pdf_bytes(App& app) {
  // The trimmed copy only decides whether there is a watermark at all; the typesetter is given the
  // text as typed.
  std::string mark = app.watermark;
  trim(mark, is_space);
  std::optional<vorlan_layout::typeset::Shaped> watermark;
  if (!mark.empty()) watermark = app.typesetter->watermark(app.watermark);
  auto bytes = vorlan_pdf::export_with_watermark(
      app.document, pdf_options(app.editor.script, app.document, app.highlight),
      watermark ? &*watermark : nullptr);
  if (!bytes) return std::unexpected(vorlan_pdf::message(bytes.error()));
  return std::move(*bytes);
}

}  // namespace

// Gives a name usable as a single path component, and never an empty one. "Who/What?" becomes
// "Who-What-" and, once trimmed, "Who-What".
std::string sanitize_file_name(std::string_view name, std::size_t limit) {
  std::string out;
  const std::string text = vorlan_core::utf8::lossy(name);
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = vorlan_core::text::next(text, i);
    // The lines of a title are words apart in a file name: a break becomes one space.
    if (c == U'\n' || c == U'\r' || c == U'\t' || c == U'\v' || c == U'\f' || c == 0x85 ||
        c == 0x2028 || c == 0x2029) {
      // A run of breaks adds one space: for "A\r\nB" the \r adds it and the \n finds it there,
      // giving "A B". A break at the very start adds none.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    if (dropped(c)) continue;
    if (std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos) c = U'-';
    vorlan_core::text::append_utf8(out, c);
  }
  trim_name(out);
  if (out.size() > limit) {
    // The cut can leave a space or hyphen at the end, so the name is trimmed again; that only
    // shortens it, so it stays within the limit.
    cut_to(out, limit);
    trim_name(out);
  }
  return out.empty() ? "script" : out;
}

std::string suggested_file_name(std::string_view name, std::string_view tail) {
  // The tail is kept whole and the name gives way: with ".pdf" it may take kWritableName - 4
  // bytes. The comparison comes first because the sizes are unsigned and a longer tail would wrap
  // round to a huge limit.
  const std::size_t limit =
      files::kWritableName > tail.size() ? files::kWritableName - tail.size() : std::size_t(1);
  return sanitize_file_name(name, limit) + std::string(tail);
}

vorlan_pdf::ExportOptions pdf_options(const vorlan_core::script::Script& script,
                                      const vorlan_layout::typeset::Document& document,
                                      const std::optional<std::string>& highlight) {
  vorlan_pdf::ExportOptions options;
  if (auto title = script.title()) options.title = std::string(*title);
  if (auto author = script.title_page.get("Author")) options.author = std::string(*author);
  // The speech blocks are found in the script and their rectangles in the document, so `document`
  // must be the layout of this same script.
  if (highlight) {
    const auto blocks = vorlan_core::stats::speech_blocks(script, *highlight);
    for (const auto& r : document.block_rects(blocks))
      options.highlights.push_back({r.page, r.rect.x0, r.rect.y0, r.rect.x1, r.rect.y1});
  }
  return options;
}

void reveal(const std::filesystem::path& path) {
  if (path.empty()) return;
  // With an error code passed, a path that is missing or cannot be read counts as no folder
  // instead of throwing, and its parent is shown. "/docs/a.pdf" opens "/docs"; a bare "a.pdf" has
  // no parent and is passed as it is.
  std::error_code error;
  // A folder is shown itself; a file by the folder that holds it.
  const auto folder = std::filesystem::is_directory(path, error) || !path.has_parent_path()
                          ? path
                          : path.parent_path();
  if (auto started = platform::process::start({"xdg-open", folder.string()}); !started)
    spdlog::warn("could not reveal {}: {}", path.string(),
                 platform::process::message(started.error()));
}

// Permission is asked before the PDF is made, so a refused target costs no rendering. Errors go
// back as text for the caller to show.
std::expected<void, std::string> App::export_pdf(const std::filesystem::path& target) {
  if (auto allowed = files::may_write(*this, target, files::Writer::Other); !allowed)
    return allowed;
  auto bytes = pdf_bytes(*this);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = vorlan_pdf::write_file(target, *bytes); !written)
    return std::unexpected(files::named_export_failure(target, written.error(), is_urdu()));
  return {};
}

std::optional<std::filesystem::path> App::print() {
  const auto& s = i18n::strings_for(ui_language);
  std::string error;
  auto folder = print::private_folder(print_folder, error);
  std::optional<std::filesystem::path> file;
  if (folder) {
    // Remembered so that the next print can reuse a temporary folder instead of making another.
    print_folder = folder;
    const std::string name = suggested_file_name(document_name(), ".pdf");
    // The first step that fails sets `error` and ends the chain; `file` is set only when all have
    // succeeded, and the test below relies on that.
    if (auto allowed = files::may_write(*this, *folder / name, files::Writer::Other); !allowed)
      error = allowed.error();
    else if (auto bytes = pdf_bytes(*this); !bytes)
      error = bytes.error();
    else if (auto failed = print::write_private(*folder, name, *bytes))
      error = *failed;
    else
      file = *folder / name;
  }
  if (!file) {
    toast(s.export_failed(error), std::nullopt, false);
    return std::nullopt;
  }
  // The PDF is already written, so a viewer that fails to start is only logged and the path is
  // still returned.
  if (auto started = platform::process::start({"xdg-open", file->string()}); !started)
    spdlog::warn("could not open {}: {}", file->string(),
                 platform::process::message(started.error()));
  toast(std::string(s.printing_note), std::nullopt, true);
  return file;
}

}  // namespace vorlan

namespace vorlan::print {
namespace {

std::string system_error(int code) {
  return std::strerror(code);
}

// A real folder (not a link) of this user that no one else may enter.
bool is_private(const struct stat& st) {
  // The mask 077 covers every right of group and others: mode 0700 passes, while 0750 leaves 050
  // and fails.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool is_private(const std::filesystem::path& folder) {
  struct stat st {};
  // lstat looks at the path itself, so a link fails the folder test even when it points to a
  // private folder.
  return ::lstat(folder.c_str(), &st) == 0 && is_private(st);
}

}  // namespace

// Tries the user's runtime folder, then the folder made for an earlier print, then a new temporary
// one. `error` may hold the first attempt's failure although a later one succeeds, so it means
// something only when none is returned.
std::optional<std::filesystem::path> private_folder(
    const std::optional<std::filesystem::path>& made, std::string& error) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    const std::filesystem::path folder = std::filesystem::path(runtime) / "vorlan";
    // A folder already there is accepted only after the check below, since mkdir then says nothing
    // of its owner or mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = system_error(errno);
    } else if (is_private(folder)) {
      return folder;
    } else {
      error = folder.string() + " is not a private folder";
    }
  }
  // Checked again on each use, as the folder may have been removed or its mode changed since it
  // was made.
  if (made && is_private(*made)) return made;
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string pattern = (temp / "vorlan-XXXXXX").string();
  // mkdtemp creates the folder with mode 0700 and writes the chosen name over the X's in
  // `pattern`, which is why the string is returned afterwards.
  if (!::mkdtemp(pattern.data())) {
    error = system_error(errno);
    return std::nullopt;
  }
  return std::filesystem::path(pattern);
}

// Returns the error text, so none means success.
std::optional<std::string> write_private(const std::filesystem::path& folder,
                                         const std::string& name,
                                         std::span<const std::uint8_t> bytes) {
  const auto written =
      vorlan_pdf::write_file(folder / name, bytes, {.mode = 0600, .private_folder = true});
  if (!written) return vorlan_pdf::message(written.error());
  return std::nullopt;
}

// Opens the popover whatever its state was. The overlays are closed first, so that the flag set
// afterwards stands.
Task toggle_export(App& app) {
  app.close_overlays();
  app.export_open = true;
  app.preview_highlight();
  return Task::focus("watermark");
}

Task set_export_format(App& app, std::uint8_t format) {
  app.export_format = format;
  app.preview_highlight();
  return format == 0 ? Task::focus("watermark") : Task::none();
}

Task set_highlight(App& app, std::optional<std::string> name) {
  app.highlight = std::move(name);
  app.preview_highlight();
  return Task::none();
}

Task export_now(App& app) {
  // The order decides: a serial export takes over if one starts, then any format popover_format
  // knows, and what remains is the PDF.
  if (auto serial_export = serial::start_export(app)) return std::move(*serial_export);
  if (const auto format = files::popover_format(app.export_format))
    return app.update(Message::export_as(std::uint8_t(*format)));
  app.close_overlays();
  // "Rain.vorlan" with Asha highlighted suggests "Rain - Asha.pdf"; a script with no file yet uses
  // its document name.
  std::string stem = app.path ? app.path->stem().string() : app.document_name();
  if (app.highlight) stem += " - " + *app.highlight;
  toolkit::FileDialog dialog{toolkit::FileDialog::Kind::Save,
                             std::string(i18n::strings_for(app.ui_language).export_pdf),
                             {{"PDF", {"pdf"}}},
                             suggested_file_name(stem, ".pdf"),
                             app.path ? std::optional(app.path->parent_path()) : std::nullopt};
  // The dialog answers later, when another document may be open, so the answer is bound to the
  // count of the document it was asked for.
  return Task::pick_file(std::move(dialog), [document = app.document_count](
                                                std::optional<std::filesystem::path> chosen) {
    return bound_to(document, Message::export_to(std::move(chosen)));
  });
}

Task export_to(App& app, std::optional<std::filesystem::path> typed) {
  if (!typed) return Task::none();
  // The name typed in the dialog can settle on another format, which then takes its own route;
  // without one the export goes on as PDF.
  auto agreed = files::agreed_export(std::nullopt, std::move(*typed));
  if (agreed.format) {
    files::export_as_to(app, *agreed.format, agreed.path);
    return Task::none();
  }
  const std::optional<std::filesystem::path> path = std::move(agreed.path);
  const auto& s = i18n::strings_for(app.ui_language);
  if (auto allowed = files::may_write(app, *path, files::Writer::Other); !allowed) {
    app.toast(files::export_refused(app, allowed.error()), std::nullopt, false);
    return Task::none();
  }
  if (auto done = app.export_pdf(*path); !done) {
    app.toast(s.export_failed(done.error()), std::nullopt, false);
    return Task::none();
  }
  const std::string done = s.exported(path->filename().string());
  // The PDF is written by now. If the version cannot be kept, the notice about the changed file
  // opens with the words on the finished export, so that the writer hears of both.
  if (!versions::keep_exported_version(app, "PDF")) {
    files::tell_changed_on_disk(app, done);
    return Task::none();
  }
  app.toast(done, ToastAction{ToastAction::Reveal{*path}}, true);
  return Task::none();
}

// The returned path is dropped because App::print tells the writer of success or failure itself.
Task print(App& app) {
  app.close_overlays();
  (void)app.print();
  return Task::none();
}

Task reveal_file(App& app, const std::filesystem::path& path) {
  reveal(path);
  app.toast_shown.reset();
  return Task::none();
}

}  // namespace vorlan::print
