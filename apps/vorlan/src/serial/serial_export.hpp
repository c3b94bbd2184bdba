#pragma once
// Exporting every episode of a serial: as one PDF with an outline entry per episode, or as one
// file per episode in a chosen folder. The scripts are gathered on the interface thread; the
// typesetting, the PDF and Word writing and the file writing run in a background task with a
// typesetter of its own, and the result comes back as a message.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_layout/typeset.hpp>

#include "app/app.hpp"

namespace vorlan::serial {

using SharedShaped = std::shared_ptr<const vorlan_layout::typeset::Shaped>;

// A whole serial bound for one PDF.
struct SerialPdf {
  std::vector<vorlan_core::script::Script> scripts;  // in serial order
  std::vector<std::string> titles;                   // the outline entry of each
  std::optional<std::string> highlight;              // the character whose speeches are shaded
  SharedShaped watermark;                            // shaped once, shared by every page
};

struct PdfJob {
  vorlan_core::script::Script script;
  std::optional<std::string> highlight;
  SharedShaped watermark;
};
struct WordJob {
  vorlan_core::script::Script script;
};
// One file of a one-file-per-episode export. Text formats are made on the interface thread.
struct ExportJob {
  std::filesystem::path path;
  std::variant<PdfJob, WordJob, std::vector<std::uint8_t>> made;
};

// The press of Export: the serial's own export when every episode is asked for and the serial
// has two or more; none when the open script is exported alone.
std::optional<Task> start_export(App& app);

// ---- Building the exports (interface thread) ----
std::string episode_file_base(const App& app);
// "{base} - Episode {k}.{extension}", k padded with zeros to `width` digits, made safe for file
// systems (a long base is cut).
std::string episode_file_name(std::string_view base, std::size_t number, std::size_t width,
                              std::string_view extension);
SerialPdf serial_pdf(const App& app, std::vector<std::size_t>& unreadable);
std::vector<ExportJob> episode_jobs(const App& app, const std::filesystem::path& folder,
                                    std::vector<std::size_t>& unreadable);

// ---- The work of the tasks (any thread) ----
// The error text (a file not written is named, with why in the interface language), or none
// when the file is written.
std::optional<std::string> write_serial_pdf(const SerialPdf& pdf, const std::filesystem::path& path,
                                            const std::optional<std::filesystem::path>& fonts,
                                            bool urdu = false);
// The number of files written, or the first failing job's error text (earlier files stay).
std::expected<std::size_t, std::string> write_episode_files(
    const std::vector<ExportJob>& jobs, const std::optional<std::filesystem::path>& fonts,
    bool urdu = false);

// ---- Arms ----
Task export_serial_to(App& app, std::optional<std::filesystem::path> path);
Task serial_exported(App& app, SerialExport result);
Task export_episodes_to(App& app, std::optional<std::filesystem::path> folder);
Task episodes_exported(App& app, EpisodesExport result);

}  // namespace vorlan::serial
