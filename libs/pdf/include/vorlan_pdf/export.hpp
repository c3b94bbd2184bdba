#pragma once
// PDF export of typeset documents, as bytes in memory: every page of a
// Document becomes one PDF page of its size, with its highlights, an optional
// diagonal watermark, and its rows drawn as in the page view. Several
// documents (the episodes of a serial) go one after the other into one PDF,
// each titled one with an entry in the outline. Touches no files.
//
// Threads: runs on the calling thread, which pages of plain text share with
// up to seven threads of the call's own, all joined before it returns; the
// documents and the watermark are only read and must not change during the
// call.
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/shaped.hpp>
#include <vorlan_pdf/error.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlan_pdf {

// A rectangle on one page, in points: top-left (x0, y0), bottom-right (x1, y1).
struct Highlight {
  std::uint64_t page = 0;  // counted from 0 over the pages of its own document
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const Highlight&, const Highlight&) = default;
};

// One piece of an export (an episode), borrowed for the call.
struct Part {
  std::optional<std::string> title;  // a titled part gets an outline entry
  const vorlan_layout::typeset::Document* document = nullptr;  // none: no pages
  std::span<const Highlight> highlights;
};

struct ExportOptions {
  std::optional<std::string> title;   // the document title
  std::optional<std::string> author;  // the single author
  // For `export_with_watermark` only: each Part brings its own.
  std::vector<Highlight> highlights;
};

using Bytes = std::vector<std::uint8_t>;

// Creator "Vorlan", the title and author when given, the parts' pages in
// order, and the outline when some part has a title. The watermark, when
// given, is drawn on every page of every part, under the rows.
[[nodiscard]] Result<Bytes> export_parts(std::span<const Part> parts, const ExportOptions& options,
                                         const vorlan_layout::typeset::Shaped* watermark);

// One document with the options' highlights, and never an outline.
[[nodiscard]] Result<Bytes> export_with_watermark(const vorlan_layout::typeset::Document& document,
                                                  const ExportOptions& options,
                                                  const vorlan_layout::typeset::Shaped* watermark);

}  // namespace vorlan_pdf
