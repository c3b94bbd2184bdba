#pragma once
// What an import on a thread of its own shares with the interface thread (files/import.hpp).
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <vorlan_core/script.hpp>
#include <vorlan_core/tally.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_store/serial.hpp>

#include "page/page_lines.hpp"

namespace vorlan::files {

// Files of other formats than the document's own from this size on (bytes) are imported on a
// thread of their own.
inline constexpr std::uintmax_t kImportElsewhereFrom = std::uintmax_t(2) << 20;

// What the thread makes of the script besides reading it, so that the frame that takes the script
// in walks none of its blocks or pages.
struct Imported {
  vorlan_layout::typeset::LayoutInSteps::Made layout;
  PageLines lines;                  // the band lists of the layout's pages
  vorlan_core::stats::Tally tally;  // of the script, for its counts
};

// One import, shared by the thread that does it and the interface thread, which reads only the
// progress until the thread's message hands the job back.
struct ImportJob {
  std::filesystem::path path;   // absolute, as the recent list keeps it
  std::filesystem::path given;  // as asked for
  std::optional<std::filesystem::path> fonts;
  vorlan_core::script::ScriptSettings settings;  // the open script's, which an import takes over
  std::uint64_t document = 0;                    // App::document_count when it began
  std::uint64_t revision = 0;                    // the open script's change counter then
  // Thousandths of the work done; the interface thread reads it on its ticks.
  std::atomic<std::uint32_t> done{0};
  // Set when the import is no longer wanted: the thread stops at its next step.
  std::atomic<bool> dropped{false};

  // Written by the thread before it answers.
  std::optional<std::expected<vorlan_store::Document, std::string>> read;
  std::optional<Imported> made;
};

// The import under way, as the application keeps it.
struct Import {
  std::shared_ptr<ImportJob> job;
  std::string name;         // the file's name, as the progress bar shows it
  std::uint32_t shown = 0;  // thousandths, as of the last tick
};

}  // namespace vorlan::files
