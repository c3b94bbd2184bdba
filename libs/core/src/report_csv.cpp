/*
 * Renders scene rows as CSV text. csv() writes the header and then one line per row, matching
 * pages and lengths by index and passing each cell through csv_cell.
 */
#include <vorlan_core/report_csv.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorlan_core::report {
namespace {

void append_row(std::string& out, std::span<const std::string_view> cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_cell(cells[i]);
  }
  out += "\r\n";
}

std::string joined(std::span<const std::string> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

// Quotes a cell only when it needs it, doubling inner quotes: a "b" becomes "a ""b""".
std::string csv_cell(std::string_view cell) {
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// 1.37 pages scale to 10.96 and round to 11, giving "1 3/8"; 0.5 gives "4/8", unreduced.
std::string eighths_text(float pages) {
  constexpr double kMost = std::numeric_limits<std::uint32_t>::max();
  const double scaled = std::isnan(pages) ? 0.0 : std::round(double(pages) * 8.0);
  // Clamped before the cast, because converting an out-of-range double to an integer is undefined.
  // Zero, negative and NaN lengths come out as "1/8".
  const std::uint64_t n = std::uint64_t(std::clamp(scaled, 1.0, kMost));
  const std::uint64_t whole = n / 8, rest = n % 8;
  if (rest == 0) return std::to_string(whole);
  const std::string fraction = std::to_string(rest) + "/8";
  return whole == 0 ? fraction : std::to_string(whole) + " " + fraction;
}

std::string csv(std::span<const std::string_view> header, std::span<const SceneRow> rows,
                std::span<const float> lengths, std::span<const std::string> pages) {
  // The UTF-8 byte order mark, which tells spreadsheet programs the encoding.
  std::string out = "\xEF\xBB\xBF";
  append_row(out, header);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SceneRow& row = rows[i];
    const std::string page = i < pages.size() ? pages[i] : "1";
    const std::string length = eighths_text(i < lengths.size() ? lengths[i] : 0.0f);
    const std::string cast = joined(row.cast);
    // This order fixes the columns, and the caller's header must follow it.
    const std::string_view cells[] = {row.label, row.prefix, row.location, row.time,
                                      page,      length,     cast};
    append_row(out, cells);
  }
  return out;
}

}  // namespace vorlan_core::report
