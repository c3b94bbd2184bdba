#pragma once
// The one error of a PDF export, with the text shown to the writer and the
// debugging form written to logs.
#include <expected>
#include <ostream>
#include <string>
#include <variant>

namespace vorlan_pdf {

struct PdfError {
  // Cairo failed to write the document; `detail` is its own description of
  // the failure.
  struct Serialize {
    std::string detail;
    friend bool operator==(const Serialize&, const Serialize&) = default;
  };
  // A page size that is not positive and finite, in points.
  struct PageSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const PageSize&, const PageSize&) = default;
  };
  // A glyph run whose font cannot be embedded.
  struct Font {
    friend bool operator==(const Font&, const Font&) = default;
  };
  // Writing the finished bytes to their file failed (`write_file`).
  struct Write {
    std::string path;
    std::string detail;
    int code = 0;  // the system's error number, when the system said why
    friend bool operator==(const Write&, const Write&) = default;
  };

  std::variant<Serialize, PageSize, Font, Write> value;

  PdfError(Serialize e) : value(std::move(e)) {}
  PdfError(PageSize e) : value(e) {}
  PdfError(Font e) : value(e) {}
  PdfError(Write e) : value(std::move(e)) {}

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  friend bool operator==(const PdfError&, const PdfError&) = default;
};

// The user-facing text ("invalid page size 0x792"); callers put it inside
// their own notice.
std::string message(const PdfError& error);
// The form for logs: the case and its fields ("PageSize(0.0, 792.0)", "Font").
std::string debug(const PdfError& error);
std::ostream& operator<<(std::ostream& out, const PdfError& error);

// A page size as the message writes it: the fewest digits that read back to
// the same float, never an exponent, no fraction when whole; "NaN", "inf".
std::string format_size(float value);

template <class T>
using Result = std::expected<T, PdfError>;

}  // namespace vorlan_pdf
