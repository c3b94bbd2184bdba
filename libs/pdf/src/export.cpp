/*
 * Exports laid-out documents, one after another, as a single PDF held in memory. Without a
 * watermark a plain writer is tried first; otherwise, or when that gives no result, Cairo draws
 * the pages and hands its output to a callback that appends to a byte buffer. For each page the
 * reading direction is worked out, then highlights, watermark and text rows are drawn in that
 * order. One font cache and one text batch serve the whole export, and the batch has to be flushed
 * before the transform or the page changes.
 */
#include <vorlan_pdf/export.hpp>

#include <vorlan_core/text.hpp>
#include <vorlan_layout/watermark.hpp>
#include <vorlan_pdf/draw.hpp>
#include <vorlan_pdf/font_cache.hpp>

#include "draw_detail.hpp"
#include "export_detail.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

namespace vorlan_pdf {

namespace text = vorlan_core::text;
namespace typeset = vorlan_layout::typeset;

namespace {

struct SurfaceDone {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDone {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Cairo calls this from C code, which an exception must not cross, so running out of memory is
// turned into a status. Cairo keeps that status on the surface, where the export finds it after
// finishing.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Bytes*>(closure);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Cairo takes any size; a page must be positive and finite.
bool valid_size(float width, float height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// Corners in reverse order are rejected, as is any coordinate that is NaN or infinite. A rectangle
// of zero width or height passes.
bool valid_rect(const Highlight& h) {
  return std::isfinite(h.x0) && std::isfinite(h.y0) && std::isfinite(h.x1) && std::isfinite(h.y1) &&
         h.x1 >= h.x0 && h.y1 >= h.y0;
}

PdfError serialize_error(cairo_status_t status) {
  return PdfError::Serialize{std::string(cairo_status_to_string(status)) + " (cairo status " +
                             std::to_string(static_cast<int>(status)) + ")"};
}

// A part may have no document; it then counts as having no pages, but its title can still get an
// outline entry.
std::size_t page_count(const Part& part) {
  return part.document ? part.document->pages.size() : 0;
}

Result<void> draw_page(cairo_t* cr, const typeset::Document& document, std::uint64_t index,
                       std::span<const Highlight> highlights, const typeset::Shaped* watermark,
                       FontCache& cache, detail::TextBatch& batch) {
  // Set before the first draw_lines call, because the batch carries the direction to the watermark
  // and the rows alike.
  batch.rtl_page = detail::reads_right_to_left(document, index, watermark);
  // Highlights and the watermark lie under the text.
  cairo_set_source_rgb(cr, 255 / 255.0, 236 / 255.0, 140 / 255.0);
  for (const auto& h : highlights) {
    // `index` counts from 0 within the part's own document, so a highlight's page does too,
    // whatever pages came before in the PDF.
    if (h.page != index || !valid_rect(h)) continue;
    cairo_rectangle(cr, h.x0, h.y0, h.x1 - h.x0, h.y1 - h.y0);
    cairo_fill(cr);
  }

  if (watermark) {
    if (auto place =
            typeset::watermark_transform({document.page_width, document.page_height}, *watermark)) {
      cairo_matrix_t m;
      cairo_matrix_init(&m, place->a, place->b, place->c, place->d, place->e, place->f);
      // cairo_matrix_invert overwrites its argument, so the test runs on a copy. Passing a matrix
      // without an inverse to cairo_transform would put the context in error for good; here such a
      // watermark is left out and the page still draws.
      cairo_matrix_t check = m;
      if (cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        cairo_transform(cr, &m);
        auto drawn = detail::draw_lines(cr, *watermark, 0, watermark->layout.lines.size(), cache, 0,
                                        0, batch);
        // The waiting text must be shown while the watermark's transform is in force. After the
        // restore it would be placed in plain page coordinates, and could be joined by text of the
        // rows.
        detail::flush(cr, batch);
        cairo_restore(cr);
        if (!drawn) return drawn;
      }
    }
  }

  // The page's plain text goes to Cairo in as few calls as it can.
  for (const auto& row : document.pages[index].rows) {
    // A row whose index is out of range, or whose paragraph is null, is skipped;
    // reads_right_to_left makes the same test, so both work on the same rows.
    if (row.shaped >= document.shaped.size() || !document.shaped[row.shaped]) continue;
    auto drawn = detail::draw_lines(cr, *document.shaped[row.shaped], row.line_start, row.line_end,
                                    cache, row.x, row.y, batch);
    if (!drawn) return drawn;
  }
  // Text still waiting here would otherwise be shown on the next page, or not at all after the
  // last one.
  detail::flush(cr, batch);
  return {};
}

}  // namespace

namespace detail {

// Adds up the direction balance of the watermark's lines and the page's rows. With 10 more
// left-to-right letters in the watermark and 40 more right-to-left ones in the rows, the sum is
// -30 and the page reads right to left. A sum of 0, as on an empty page, reads left to right.
bool reads_right_to_left(const typeset::Document& document, std::uint64_t index,
                         const typeset::Shaped* watermark) {
  long balance = 0;
  auto add = [&](const typeset::Shaped& paragraph, std::uint64_t first, std::uint64_t end) {
    // Keeps a row's end within the paragraph's lines; a start at or past that end adds nothing.
    end = std::min<std::uint64_t>(end, paragraph.layout.lines.size());
    for (std::uint64_t i = first; i < end; ++i) {
      const auto range = line_text_range(paragraph.text, paragraph.layout.lines[i]);
      balance += direction_balance(
          std::string_view(paragraph.text).substr(range.start, range.end - range.start));
    }
  };
  if (watermark) add(*watermark, 0, watermark->layout.lines.size());
  for (const auto& row : document.pages[index].rows) {
    if (row.shaped < document.shaped.size() && document.shaped[row.shaped])
      add(*document.shaped[row.shaped], row.line_start, row.line_end);
  }
  return balance < 0;
}

Result<Bytes> export_with_cairo(std::span<const Part> parts, const ExportOptions& options,
                                const typeset::Shaped* watermark) {
  std::size_t total_pages = 0;
  // The surface needs a size before any page exists. These defaults hold unless the first part
  // that has pages gives a valid size; every page sets its own size again before it is drawn.
  float first_width = 612, first_height = 792;
  for (const auto& part : parts) {
    if (total_pages == 0 && page_count(part) > 0 &&
        valid_size(part.document->page_width, part.document->page_height)) {
      first_width = part.document->page_width;
      first_height = part.document->page_height;
    }
    total_pages += page_count(part);
  }

  // Declared before the surface so that it outlives it: destroying a surface can still write
  // through `append` into this buffer.
  Bytes bytes;
  std::unique_ptr<cairo_surface_t, SurfaceDone> surface(
      cairo_pdf_surface_create_for_stream(append, &bytes, first_width, first_height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return std::unexpected(serialize_error(cairo_surface_status(surface.get())));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Vorlan");
  // No date: the same script always exports to the same bytes. An empty date leaves the entry
  // out.
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
  if (options.title)
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                   detail::for_cairo(*options.title).c_str());
  if (options.author)
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR,
                                   detail::for_cairo(*options.author).c_str());

  std::unique_ptr<cairo_t, ContextDone> cr(cairo_create(surface.get()));
  FontCache cache;
  detail::TextBatch batch;  // empty between pages; kept for its capacity
  // Whatever goes wrong, what was written so far is dropped with the surface.
  auto fail = [&](PdfError error) -> Result<Bytes> {
    // The context holds a reference to the surface, so it goes first; then the second reset lets
    // the surface go while `bytes` still exists.
    cr.reset();
    surface.reset();
    return std::unexpected(std::move(error));
  };

  std::size_t written = 0;  // pages of the parts before this one
  for (const auto& part : parts) {
    // An entry needs a page to point at: a part without pages at the very
    // end gets none.
    if (part.title && written < total_pages) {
      // Page numbers in the link count from 1 over the whole PDF. With parts of 3 and 2 pages, the
      // second part has 3 pages written before it and points at page 4. A part without pages
      // points at the first page of what follows.
      const std::string link = "page=" + std::to_string(written + 1) + " pos=[0 0]";
      cairo_pdf_surface_add_outline(surface.get(), CAIRO_PDF_OUTLINE_ROOT,
                                    detail::for_cairo(*part.title).c_str(), link.c_str(),
                                    cairo_pdf_outline_flags_t(0));
    }
    const std::size_t pages = page_count(part);
    for (std::size_t p = 0; p < pages; ++p) {
      const typeset::Document& document = *part.document;
      if (!valid_size(document.page_width, document.page_height))
        return fail(PdfError::PageSize{document.page_width, document.page_height});
      // Cairo wants the size set before anything is drawn on the page, so this comes ahead of
      // draw_page.
      cairo_pdf_surface_set_size(surface.get(), document.page_width, document.page_height);
      cairo_save(cr.get());
      auto drawn = draw_page(cr.get(), document, p, part.highlights, watermark, cache, batch);
      cairo_restore(cr.get());
      if (!drawn) return fail(drawn.error());
      // A context in error has stopped drawing: never pass its pages as whole.
      if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return fail(serialize_error(cairo_status(cr.get())));
      cairo_show_page(cr.get());
    }
    written += pages;
  }

  // Finishing writes out the rest of the PDF, so `bytes` is complete only after it. Write errors
  // may also show only then, which is why the status is read after finishing and before the
  // surface is released.
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  surface.reset();
  if (status != CAIRO_STATUS_SUCCESS) return std::unexpected(serialize_error(status));
  return bytes;
}

}  // namespace detail

Result<Bytes> export_parts(std::span<const Part> parts, const ExportOptions& options,
                           const typeset::Shaped* watermark) {
  // The plain writer is not given the watermark, so it is tried only when there is none. When it
  // yields a result, that result is returned as it is; an empty answer falls through to Cairo.
  if (!watermark)
    if (auto plain = detail::export_plain(parts, options)) return std::move(*plain);
  return detail::export_with_cairo(parts, options, watermark);
}

Result<Bytes> export_with_watermark(const typeset::Document& document, const ExportOptions& options,
                                    const typeset::Shaped* watermark) {
  // The single part has no title, so no outline entry is made. The highlights are passed on
  // through the part, since that is where the page drawing takes them from.
  const Part part{std::nullopt, &document, options.highlights};
  return export_parts(std::span<const Part>(&part, 1), options, watermark);
}

}  // namespace vorlan_pdf
