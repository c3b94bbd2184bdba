/*
 * Turns a PdfError into text, once as a sentence for people and once in a compact debugging form,
 * which the stream operator prints. Both forms visit the variant held in the error and share one
 * way of writing page sizes.
 */
#include <vorlan_pdf/error.hpp>

#include <charconv>
#include <cmath>

namespace vorlan_pdf {

namespace {

// Gathers the call operators of several lambdas into one object, so that std::visit picks the
// lambda by the alternative's type. An alternative without a matching lambda stops the build.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

// The debugging form of a float always shows a decimal: "0.0", "612.5".
std::string debug_size(float value) {
  std::string out = format_size(value);
  // 612 comes back as "612" and becomes "612.0", while 612.5 stays as it is. The finite test keeps
  // "inf" and "NaN" from gaining a decimal.
  if (std::isfinite(value) && out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace

std::string format_size(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Without a precision, to_chars writes the shortest digits that read back as the same float. In
  // fixed form even the largest and smallest floats stay under 64 characters. It adds no closing
  // NUL, so the string is built up to `end`.
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "?";
  return std::string(buffer, end);
}

std::string message(const PdfError& error) {
  return std::visit(
      Overload{
          [](const PdfError::Serialize& e) { return "PDF serialization failed: " + e.detail; },
          [](const PdfError::PageSize& e) {
            return "invalid page size " + format_size(e.width) + "x" + format_size(e.height);
          },
          [](const PdfError::Font&) {
            return std::string("could not load font for PDF embedding");
          },
          [](const PdfError::Write& e) {
            return "could not write the PDF file " + e.path + ": " + e.detail;
          },
      },
      error.value);
}

std::string debug(const PdfError& error) {
  return std::visit(
      Overload{
          [](const PdfError::Serialize& e) { return "Serialize(" + e.detail + ")"; },
          [](const PdfError::PageSize& e) {
            return "PageSize(" + debug_size(e.width) + ", " + debug_size(e.height) + ")";
          },
          [](const PdfError::Font&) { return std::string("Font"); },
          [](const PdfError::Write& e) { return "Write(" + e.path + ", " + e.detail + ")"; },
      },
      error.value);
}

std::ostream& operator<<(std::ostream& out, const PdfError& error) {
  return out << debug(error);
}

}  // namespace vorlan_pdf
