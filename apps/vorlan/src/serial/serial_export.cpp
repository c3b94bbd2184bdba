/*
 * Takes a serial export from the press to the final notice. start_export asks for a file or a
 * folder, the chosen place comes back as a message to export_serial_to or export_episodes_to, and
 * these check that the target may be written, gather plain data from the app and start a task. The
 * task works on that data alone, through write_serial_pdf or write_episode_files, and its result
 * reaches serial_exported or episodes_exported, which show a notice. Numbers of episodes that
 * couldn't be read travel beside the data all the way, so the notice can name them.
 */
#include "serial/serial_export.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>
#include <vorlan_formats/docx.hpp>
#include <vorlan_formats/fdx.hpp>
#include <vorlan_formats/fountain.hpp>
#include <vorlan_formats/text.hpp>
#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/print.hpp>
#include <vorlan_layout/script_fonts.hpp>
#include <vorlan_pdf/export.hpp>

#include "app/document_bound.hpp"
#include "files/files.hpp"
#include "files/print.hpp"
#include "files/write_gate.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"
#include "serial/serial_switch.hpp"

namespace vorlan::serial {
namespace {

using vorlan_core::script::Script;

// The values are compared with app.export_format, which is a plain number, so they must keep their
// order. PlainText has to stay the last one, because episode_jobs uses it as the upper bound when
// it casts.
enum Format : std::uint8_t { Pdf = 0, Word = 1, FinalDraft = 2, Fountain = 3, PlainText = 4 };

// Null stands for no watermark, also when the text is only blanks. The shaping uses the app's own
// typesetter, so it is done before a task starts, and the task gets only the finished, constant
// shape.
SharedShaped shaped_watermark(const App& app) {
  if (vorlan_core::text::trim(app.watermark).empty()) return nullptr;
  return std::make_shared<const vorlan_layout::typeset::Shaped>(
      app.typesetter->watermark(app.watermark));
}

// Without its hidden title-page fields, as the text formats print it.
Script printed(Script script) {
  std::erase_if(script.title_page.fields, [](const auto& f) { return f.hidden; });
  return script;
}

// Meant for the three text formats: whatever is neither FinalDraft nor Fountain comes out as plain
// text, so episode_jobs handles Pdf and Word before it calls this.
std::vector<std::uint8_t> text_bytes(Format format, const Script& script) {
  const Script out = printed(script);
  const std::string text = format == FinalDraft ? vorlan_formats::fdx::write(out)
                           : format == Fountain ? vorlan_formats::fountain::write(out)
                                                : vorlan_formats::text::write(out);
  return {text.begin(), text.end()};
}

std::string_view extension(Format format) {
  switch (format) {
    case Pdf:
      return "pdf";
    case Word:
      return "docx";
    case FinalDraft:
      return "fdx";
    case Fountain:
      return "fountain";
    case PlainText:
      return "txt";
  }
  // Reached only by a value outside the enum, since the switch returns for each named one.
  return "pdf";
}

// The whole file beside the target, synced, then renamed over it: the target is either as it
// was or complete. The error names the file and says why in the writer's words.
std::optional<std::string> write_whole(const std::filesystem::path& path,
                                       std::span<const std::uint8_t> bytes, bool urdu) {
  // The save function of the docx library serves every format here: it is handed finished bytes,
  // whether they are a PDF, a Word file or text.
  if (auto saved = vorlan_formats::docx::save(path, bytes); !saved)
    return files::named_failure(
        path, files::failure_text(files::from_errno(saved.error().code, true), urdu));
  return std::nullopt;
}

// A typesetter for these scripts alone: an English serial's export never reads the Urdu faces.
vorlan_layout::typeset::Typesetter own_typesetter(const std::optional<std::filesystem::path>& fonts,
                                                  std::span<const Script* const> scripts) {
  return vorlan_layout::typeset::Typesetter(
      vorlan_layout::typeset::font_context_for(fonts, scripts), vorlan_layout::fonts::FontSet{});
}

// " Couldn’t read episode 3, so it was left out." after the result, when any was.
std::string left_out_note(i18n::UiLang lang, const std::vector<std::size_t>& unreadable) {
  // Empty when nothing was left out, so callers can append the result unconditionally. For 3 and 5
  // the English list is "3, 5" and the wording for several is used; for 3 alone, the wording for
  // one.
  if (unreadable.empty()) return {};
  const bool urdu = lang == i18n::UiLang::Urdu;
  std::string numbers;
  for (const auto n : unreadable) {
    if (!numbers.empty()) numbers += urdu ? "، " : ", ";
    numbers += i18n::number(lang, n);
  }
  const auto& t = i18n::view_strings_for(urdu).serial;
  return i18n::fill(unreadable.size() == 1 ? t.left_out_one : t.left_out_many, "{n}", numbers);
}

}  // namespace

std::optional<Task> start_export(App& app) {
  // Overlays are closed only after this test, so when the answer is none the app has not been
  // touched and the caller can go on with the open script.
  if (!app.export_every_episode || !app.serial || app.serial->count() < 2) return std::nullopt;
  app.close_overlays();
  // Only a PDF can hold the whole serial, so the one-file choice counts for nothing with another
  // format, and the folder chooser below opens instead.
  if (app.export_format == Pdf && app.export_one_pdf) {
    const std::string name = suggested_file_name(
        episode_file_base(app),
        " - " + std::string(i18n::view_strings_for(app.is_urdu()).serial.serial) + ".pdf");
    toolkit::FileDialog dialog{toolkit::FileDialog::Kind::Save,
                               std::string(i18n::strings_for(app.ui_language).export_pdf),
                               {{"PDF", {"pdf"}}},
                               name,
                               app.path ? std::optional(app.path->parent_path()) : std::nullopt};
    // The document count is read now, as the dialog opens, and not when it is answered, so the
    // answer is bound to the document it was asked for.
    return Task::pick_file(std::move(dialog), [document = app.document_count](
                                                  std::optional<std::filesystem::path> chosen) {
      return bound_to(document, Message::export_serial_to(std::move(chosen)));
    });
  }
  // The chooser names what it is for; it opens where the serial's file is.
  toolkit::FileDialog dialog{toolkit::FileDialog::Kind::Folder,
                             std::string(i18n::strings_for(app.ui_language).choose_folder),
                             {},
                             {},
                             app.path ? std::optional(app.path->parent_path()) : std::nullopt};
  return Task::pick_file(std::move(dialog), [document = app.document_count](
                                                std::optional<std::filesystem::path> chosen) {
    return bound_to(document, Message::export_episodes_to(std::move(chosen)));
  });
}

std::string episode_file_base(const App& app) {
  // The stem drops only the last extension: "drama.v2.abc" gives "drama.v2". A serial without a
  // file path falls back to the document's name.
  if (app.path && app.path->has_stem()) return vorlan_core::utf8::lossy(app.path->stem().string());
  return sanitize_file_name(app.document_name());
}

std::string episode_file_name(std::string_view base, std::size_t number, std::size_t width,
                              std::string_view extension) {
  std::string digits = std::to_string(number);
  // Zeros are only added, never digits removed: with width 2, 7 becomes "07" and 100 stays "100".
  // Equal widths make the files sort in serial order by name.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  // A long base is cut, never the number that tells the files apart.
  return suggested_file_name(base, " - Episode " + digits + "." + std::string(extension));
}

SerialPdf serial_pdf(const App& app, std::vector<std::size_t>& unreadable) {
  auto gathered = episode_scripts(app);
  unreadable = std::move(gathered.unreadable);
  const auto& s = i18n::strings_for(app.ui_language);
  SerialPdf pdf;
  // Titles and scripts grow together, so the same index means the same episode in
  // write_serial_pdf. The title uses the number that came with the script, not its place in the
  // list, so leaving out episode 3 gives titles for 1, 2 and 4.
  for (auto& [number, script] : gathered.scripts) {
    pdf.titles.push_back(s.episode(app.ui_language, number));
    pdf.scripts.push_back(std::move(script));
  }
  pdf.highlight = app.highlight;
  pdf.watermark = shaped_watermark(app);
  return pdf;
}

std::vector<ExportJob> episode_jobs(const App& app, const std::filesystem::path& folder,
                                    std::vector<std::size_t>& unreadable) {
  auto gathered = episode_scripts(app);
  unreadable = std::move(gathered.unreadable);
  const std::string base = episode_file_base(app);
  // Unreadable episodes count too, because the others keep their numbers. With 98 read and 2
  // unreadable the count is 100, so the width is 3 and the first file has "001"; with 8 in all,
  // the minimum of 2 gives "01".
  const std::size_t count = gathered.scripts.size() + unreadable.size();
  const std::size_t width = std::max<std::size_t>(std::to_string(count).size(), 2);
  // A number beyond the last format is brought down to PlainText before the cast, so 9 becomes 4
  // and the value is always one the enum names.
  const auto format = static_cast<Format>(std::min<std::uint8_t>(app.export_format, PlainText));
  // Shaped once here, then shared by every PdfJob through the pointer. Other formats carry no
  // watermark.
  const SharedShaped watermark = format == Pdf ? shaped_watermark(app) : nullptr;

  std::vector<ExportJob> jobs;
  for (auto& [number, script] : gathered.scripts) {
    ExportJob job;
    job.path = folder / episode_file_name(base, number, width, extension(format));
    // PDF and Word jobs carry the script, because typesetting is left to the task; text formats
    // are turned into bytes here, so their jobs need only be saved.
    if (format == Pdf)
      job.made = PdfJob{std::move(script), app.highlight, watermark};
    else if (format == Word)
      job.made = WordJob{std::move(script)};
    else
      job.made = text_bytes(format, script);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::optional<std::string> write_serial_pdf(const SerialPdf& pdf, const std::filesystem::path& path,
                                            const std::optional<std::filesystem::path>& fonts,
                                            bool urdu) {
  // All scripts are listed before any is typeset, because the typesetter's fonts are chosen from
  // the whole set.
  std::vector<const Script*> scripts;
  for (const auto& script : pdf.scripts) scripts.push_back(&script);
  auto typesetter = own_typesetter(fonts, scripts);
  std::vector<vorlan_layout::typeset::Document> documents;
  std::vector<vorlan_pdf::ExportOptions> options;
  documents.reserve(pdf.scripts.size());
  for (const auto& script : pdf.scripts) {
    documents.push_back(typesetter.typeset(script));
    options.push_back(pdf_options(script, documents.back(), pdf.highlight));
  }
  // Each part points into documents, so the parts are built only when that vector has its final
  // size; an element added after this could move the documents and leave the pointers dangling.
  std::vector<vorlan_pdf::Part> parts;
  for (std::size_t i = 0; i < documents.size(); ++i)
    parts.push_back({i < pdf.titles.size() ? std::optional(pdf.titles[i]) : std::nullopt,
                     &documents[i], options[i].highlights});
  // The settings of the whole file come from the first episode, or are the defaults when there are
  // no scripts. Only the highlights are taken from each episode's own options.
  const vorlan_pdf::ExportOptions whole =
      options.empty() ? vorlan_pdf::ExportOptions{} : options[0];
  auto bytes = vorlan_pdf::export_parts(parts, whole, pdf.watermark.get());
  if (!bytes) return vorlan_pdf::message(bytes.error());
  return write_whole(path, *bytes, urdu);
}

std::expected<std::size_t, std::string> write_episode_files(
    const std::vector<ExportJob>& jobs, const std::optional<std::filesystem::path>& fonts,
    bool urdu) {
  std::optional<vorlan_layout::typeset::Typesetter> typesetter;
  std::optional<std::vector<vorlan_formats::docx::Font>> word_fonts;
  // The typesetter is made at the first PDF or Word job and kept for the rest, with fonts chosen
  // from the scripts of all jobs and not just the current one. An export of text formats never
  // gets here, so it loads no fonts.
  const auto typeset = [&](const Script& script) {
    if (!typesetter) {
      std::vector<const Script*> scripts;
      for (const auto& job : jobs)
        if (const auto* pdf = std::get_if<PdfJob>(&job.made))
          scripts.push_back(&pdf->script);
        else if (const auto* word = std::get_if<WordJob>(&job.made))
          scripts.push_back(&word->script);
      typesetter.emplace(own_typesetter(fonts, scripts));
    }
    return typesetter->typeset(script);
  };
  std::size_t written = 0;
  for (const auto& job : jobs) {
    std::vector<std::uint8_t> bytes;
    if (const auto* pdf = std::get_if<PdfJob>(&job.made)) {
      const auto document = typeset(pdf->script);
      auto made = vorlan_pdf::export_with_watermark(
          document, pdf_options(pdf->script, document, pdf->highlight), pdf->watermark.get());
      if (!made) return std::unexpected(vorlan_pdf::message(made.error()));
      bytes = std::move(*made);
    } else if (const auto* word = std::get_if<WordJob>(&job.made)) {
      const auto document = typeset(word->script);
      // Read once, at the first Word job. Without a font folder an empty list is stored, which
      // still counts as set, so the dereference below holds.
      if (!word_fonts)
        word_fonts = fonts ? vorlan_formats::docx::read_fonts(*fonts)
                           : std::vector<vorlan_formats::docx::Font>{};
      bytes = vorlan_formats::docx::write(
          word->script, vorlan_layout::print::print(document, word->script), *word_fonts);
    } else {
      bytes = std::get<std::vector<std::uint8_t>>(job.made);
    }
    // The first failure ends the run, and the jobs after it are not tried. The count rises only
    // after a file is in place.
    if (auto failed = write_whole(job.path, bytes, urdu))
      return std::unexpected(std::move(*failed));
    ++written;
  }
  return written;
}

Task export_serial_to(App& app, std::optional<std::filesystem::path> typed) {
  // No path means the dialog gave no choice, so nothing happens and no notice appears.
  if (!typed) return Task::none();
  // Only a PDF holds a whole serial in one file.
  const std::optional path = files::with_extension(std::move(*typed), "pdf");
  // Checked on the path with its final extension, as that is the file to be replaced, and before
  // the episodes are gathered.
  if (auto allowed = files::may_write(app, *path, files::Writer::Other); !allowed) {
    app.toast(files::export_refused(app, allowed.error()), std::nullopt, false);
    return Task::none();
  }
  std::vector<std::size_t> unreadable;
  auto pdf = serial_pdf(app, unreadable);
  // A ready-made failure handed to the task beside the work. It takes copies of the path and the
  // list, since the work needs its own.
  SerialExport fallback{*path, "the export stopped", unreadable};
  // Fonts folder and language are read here, while the app is at hand; the work captures only
  // values and no reference to the app.
  return Task::thread(
      [pdf = std::move(pdf), path = *path, unreadable, fonts = fonts_dir(),
       urdu = app.is_urdu()]() mutable {
        auto error = write_serial_pdf(pdf, path, fonts, urdu);
        return Message::serial_exported(SerialExport{path, std::move(error), unreadable});
      },
      Message::serial_exported(std::move(fallback)));
}

Task serial_exported(App& app, SerialExport result) {
  const auto& s = i18n::strings_for(app.ui_language);
  if (result.error) {
    app.toast(s.export_failed(*result.error), std::nullopt, false);
    return Task::none();
  }
  // The last argument is false for a failure, and also for a success that left episodes out.
  app.toast(s.exported(result.path.filename().string()) +
                left_out_note(app.ui_language, result.unreadable),
            ToastAction{ToastAction::Reveal{result.path}}, result.unreadable.empty());
  return Task::none();
}

Task export_episodes_to(App& app, std::optional<std::filesystem::path> folder) {
  if (!folder) return Task::none();
  std::vector<std::size_t> unreadable;
  // The jobs come first because only they know the file names that the check below needs.
  auto jobs = episode_jobs(app, *folder, unreadable);
  // Nothing is written when any one file may not be: the writer hears which, and why.
  for (const auto& job : jobs)
    if (auto allowed = files::may_write(app, job.path, files::Writer::Other); !allowed) {
      app.toast(files::export_refused(app, files::quoted_name(job.path) + ": " + allowed.error()),
                std::nullopt, false);
      return Task::none();
    }
  // Holds an error in place of a count, so episodes_exported shows it like any other failed
  // export.
  EpisodesExport fallback{*folder, std::unexpected(std::string("the export stopped")), unreadable};
  return Task::thread(
      [jobs = std::move(jobs), folder = *folder, unreadable, fonts = fonts_dir(),
       urdu = app.is_urdu()]() mutable {
        auto files = write_episode_files(jobs, fonts, urdu);
        return Message::episodes_exported(EpisodesExport{folder, std::move(files), unreadable});
      },
      Message::episodes_exported(std::move(fallback)));
}

Task episodes_exported(App& app, EpisodesExport result) {
  const auto& s = i18n::strings_for(app.ui_language);
  // The error is tested first, because the count below may only be read when there is one.
  if (!result.files) {
    app.toast(s.export_failed(result.files.error()), std::nullopt, false);
    return Task::none();
  }
  app.toast(s.episodes_exported(app.ui_language, *result.files) +
                left_out_note(app.ui_language, result.unreadable),
            // With a trailing separator the folder is its own parent, which reveal opens.
            ToastAction{ToastAction::Reveal{result.folder / ""}}, result.unreadable.empty());
  return Task::none();
}

}  // namespace vorlan::serial
