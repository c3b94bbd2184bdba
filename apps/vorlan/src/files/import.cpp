#include "files/import.hpp"

#include <vorlan_core/utf8.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/typeset.hpp>

#include <malloc.h>

#include <algorithm>
#include <system_error>

#include "app/startup.hpp"
#include "files/files.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::files {
namespace {

namespace typeset = vorlan_layout::typeset;

// Blocks a step of the layout shapes or places; some 50 µs each, so that a drop is seen soon.
constexpr std::size_t kBlocksPerStep = 256;
// The largest file read elsewhere: that of the text formats' reader, which refuses larger ones.
constexpr std::uintmax_t kLargestImport = std::uintmax_t(200) << 20;
// Thousandths of the work that reading and parsing stand for; the layout is the rest.
constexpr std::uint32_t kReadShare = 250;

std::string name_of(const std::filesystem::path& path) {
  return vorlan_core::utf8::lossy(path.filename().string());
}

std::string dropped_text(const App& app, const std::string& name) {
  return i18n::fill(i18n::view_strings_for(app.is_urdu()).files.import_dropped, "{name}", name);
}

// The job's count of thousandths done, shared with the interface thread.
std::atomic<std::uint32_t>& progress_of(ImportJob& job) {
  auto& [path, given, fonts, settings, document, revision, done, dropped, read, made] = job;
  return done;
}

}  // namespace

void take_open_settings(vorlan_core::script::Script& script,
                        const vorlan_core::script::ScriptSettings& open,
                        const std::optional<std::filesystem::path>& from) {
  const auto own_form = script.settings.urdu_format;
  script.settings = open;
  if (own_form == vorlan_core::lang::UrduFormat::Drama) script.settings.urdu_format = own_form;
  script.settings.language = guess_language(script);
  if (from && format_of(*from) == Format::InPage &&
      script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu) {
    script.settings.numerals = vorlan_core::lang::NumeralStyle::Urdu;
    script.settings.paper = vorlan_core::script::Paper::A4;
  }
}

bool imports_elsewhere(const std::filesystem::path& path, std::uintmax_t from_bytes) {
  const auto format = format_of(path);
  if (format == Format::Vorlan || format == Format::Word) return false;
  // What is no regular file, or larger than any script, is refused at once by the reading here.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  return !ec && size >= from_bytes && size <= kLargestImport;
}

bool importing(const App& app) {
  return app.import && app.import->job && app.import->job->document == app.document_count;
}

Task begin_import(App& app, const std::filesystem::path& path, const std::filesystem::path& given) {
  if (app.import && app.import->job) app.import->job->dropped = true;
  auto job = std::make_shared<ImportJob>();
  job->path = path;
  job->given = given;
  job->fonts = app.fonts_dir;
  job->settings = app.editor.script.settings;
  job->document = app.document_count;
  job->revision = app.editor.revision;
  app.import = Import{job, name_of(path), 0};
  return Task::thread(
      [job = std::move(job)]() mutable {
        run_import(*job);
        return Message::import_done(std::move(job));
      },
      Message::import_done(nullptr));
}

void run_import(ImportJob& job) {
  job.read = read_serial(job.path);
  if (!*job.read || job.dropped) return;
  progress_of(job) = kReadShare;
  auto& read = **job.read;
  take_open_settings(read.script, job.settings, job.path);
  // Its own typesetter, as every thread that lays out has: the layout's paragraphs are handed
  // over whole, and this one's font map goes with them. Pango's lines are dropped as each
  // paragraph is shaped; the pages in view make theirs again when first queried.
  typeset::Typesetter typesetter(vorlan_layout::fonts::font_context(job.fonts),
                                 vorlan_layout::fonts::FontSet{});
  typesetter.idle_as_shaped = true;
  typeset::LayoutInSteps steps(typesetter, read.script);
  // Each block is shaped in one step and placed in another.
  const std::size_t work = std::max<std::size_t>(2 * read.script.blocks.size(), 1);
  std::size_t stepped = 0;
  while (!steps.step(kBlocksPerStep)) {
    if (job.dropped) return;
    stepped += kBlocksPerStep;
    const std::size_t share = std::min(stepped, work) * (1000 - kReadShare - 1) / work;
    progress_of(job) = kReadShare + std::uint32_t(share);
  }
  auto made = steps.take();
  auto lines = page_line_spans(made.document);
  job.made = Imported{std::move(made), std::move(lines), vorlan_core::stats::tally(read.script)};
  progress_of(job) = 1000;
  // The typesetter goes here, on its own thread, before the layout is handed over.
}

Task import_progress(App& app) {
  if (!app.import) return Task::none();
  if (!importing(app)) {
    // Another script came in meanwhile (a new one, an episode, a restored copy).
    app.import->job->dropped = true;
    app.import.reset();
    return Task::none();
  }
  app.import->shown = progress_of(*app.import->job).load();
  return Task::none();
}

Task import_done(App& app, std::shared_ptr<ImportJob> job) {
  if (!job && app.import && importing(app)) {
    // No thread could take it: it is read and laid out here after all.
    const auto given = app.import->job->given;
    const auto path = app.import->job->path;
    app.import->job->dropped = true;
    app.import.reset();
    return install_read(app, path, given, read_serial(path), std::nullopt);
  }
  if (!job || !app.import || app.import->job != job) return Task::none();
  app.import.reset();
  // Another document came in meanwhile: the import was asked for in place of one that is gone.
  if (job->document != app.document_count) return Task::none();
  if (!job->read) return Task::none();
  if (job->revision != app.editor.revision) {
    app.toast(dropped_text(app, name_of(job->path)), std::nullopt, false);
    return Task::none();
  }
  // The script took the open one's settings as they were when the import began; should they
  // differ now, it takes them again, and what they change is laid out again as it is installed.
  if (*job->read && job->made && job->settings != app.editor.script.settings)
    take_open_settings((*job->read)->script, app.editor.script.settings, job->path);
  Task shown =
      install_read(app, job->path, job->given, std::move(*job->read), std::move(job->made));
  // What the thread freed (its copy of the script, its typesetter's caches) and the document
  // left lie in free blocks among what is kept; the pages of them go back to the system, from a
  // worker, as trimming takes some milliseconds.
  Task trimmed = Task::perform([]() -> std::optional<Message> {
    ::malloc_trim(0);
    return std::nullopt;
  });
  return Task::batch({std::move(shown), std::move(trimmed)});
}

}  // namespace vorlan::files
