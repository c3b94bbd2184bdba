#pragma once
// The two writers behind an export. Pages that hold only plain left-to-right
// text in TrueType faces, with underlines and highlights (what a long English
// script's pages hold), are written by our own writer, which pays a few bytes
// of formatting for each glyph; anything else (right-to-left text, faux bold
// or slant, faint ink, the watermark, a face it cannot embed) goes through
// Cairo's PDF surface. The two give readers the same text, pages, page sizes,
// metadata and outline.
#include <vorlan_layout/document.hpp>
#include <vorlan_layout/shaped.hpp>
#include <vorlan_pdf/export.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace vorlan_pdf::detail {

// The whole export by our own writer; none when some page holds anything it
// does not write (it then leaves the export to Cairo, errors included).
std::optional<Bytes> export_plain(std::span<const Part> parts, const ExportOptions& options);

// The whole export through Cairo, whatever the pages hold.
[[nodiscard]] Result<Bytes> export_with_cairo(std::span<const Part> parts,
                                              const ExportOptions& options,
                                              const vorlan_layout::typeset::Shaped* watermark);

// How the page's text reads as a whole: right to left when it holds more
// right-to-left letters than left-to-right ones.
bool reads_right_to_left(const vorlan_layout::typeset::Document& document, std::uint64_t index,
                         const vorlan_layout::typeset::Shaped* watermark);

}  // namespace vorlan_pdf::detail
