#pragma once
// What an import on a thread of its own shares with the interface thread (files/import.hpp).
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_core/tally.hpp>
#include <vorlan_layout/layout_in_steps.hpp>
#include <vorlan_store/serial.hpp>

#include "page/page_lines.hpp"
#include "page/page_slot.hpp"
#include "page/scene_places.hpp"

namespace vorlan::files {

// Files of other formats than the document's own from this size on (bytes) are imported on a
// thread of their own.
inline constexpr std::uintmax_t kImportElsewhereFrom = std::uintmax_t(2) << 20;

// Bytes of block text in the opening stretch of the script that the thread lays out first, on
// its own, so that its pages can be read while the rest is laid out: some eighty pages.
inline constexpr std::size_t kPreviewBytes = std::size_t(96) << 10;

// A preview grows once its pages have grown by this many at least (and doubled, or a second
// has passed): a script that adds fewer pages is laid out soon after anyway.
inline constexpr std::size_t kPreviewGrowth = 64;

// The first pages of a script being imported: first laid out from its opening stretch alone,
// then, again and again as they grow, the pages the whole layout has settled. The pages before
// `pages` are those the whole layout gives (the stretch ends far enough below them). Immutable
// once made; only its paragraphs' plain copies are read (to draw), so the interface thread may
// draw it while the import thread goes on.
struct ImportPreview {
  vorlan_layout::typeset::Document document;
  std::size_t pages = 0;
  bool urdu = false;  // the script's language (guessed from its text) is Urdu
};

// What the thread makes of the script besides reading it, so that the frame that takes the script
// in walks none of its blocks or pages.
struct Imported {
  vorlan_layout::typeset::LayoutInSteps::Made layout;
  PageLines lines;                  // the band lists of the layout's pages
  vorlan_core::stats::Tally tally;  // of the script, for its counts
  // The script again, for the automatic copies to bring up to date rather than copy whole.
  std::shared_ptr<vorlan_core::script::Script> copy;
  std::vector<ScenePlace> scenes;  // the layout's scene headings, for the page view's scene tops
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
  std::atomic<std::uint32_t> thousandths{0};
  // Set when the import is no longer wanted: the thread stops at its next step.
  std::atomic<bool> dropped{false};

  // The opening stretch laid out for the preview, in bytes of block text; 0 for no preview.
  std::size_t preview_bytes = kPreviewBytes;
  // The pages a preview grows by at least.
  std::size_t preview_growth = kPreviewGrowth;
  // The newest preview, none until the first: set by the thread, each one of more pages than the
  // one before; the interface thread takes it on its ticks.
  std::atomic<std::shared_ptr<const ImportPreview>> preview;
  // Called on the thread just after each preview is set (a test looks at the window there).
  std::function<void()> on_preview;

  // Written by the thread before it answers.
  std::optional<std::expected<vorlan_store::Document, std::string>> read;
  std::optional<Imported> made;
};

// The import under way, as the application keeps it.
struct Import {
  std::shared_ptr<ImportJob> job;
  std::string name;         // the file's name, as the progress bar shows it
  std::uint32_t shown = 0;  // thousandths, as of the last tick
  // The first pages, shown read-only in place of the open script's from the tick that finds them
  // made until the script comes in; dropped should the open script change meanwhile.
  std::shared_ptr<const ImportPreview> preview;
  std::vector<PageSlot> preview_slots;  // the rasters of the preview's pages near the view
  float scroll_before = 0;              // where the open script's pages were scrolled to
};

}  // namespace vorlan::files
