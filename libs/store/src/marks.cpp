/*
 * Converts emphasis marks to one line of text and back, with entries split by semicolons: bold
 * italic over 0 to 5, then underline over 7 to 9, is "0-5:bi;7-9:u". No marks give an empty
 * string, which decodes to no marks.
 */
#include <vorlan_store/marks.hpp>

#include "numbers.hpp"

#include <fmt/format.h>

namespace vorlan_store {

using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;

std::string encode_marks(const Marks& marks) {
  std::string out;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (i > 0) out += ';';
    fmt::format_to(std::back_inserter(out), "{}-{}:", m.range.start, m.range.end);
    if (m.emphasis.bold) out += 'b';
    if (m.emphasis.italic) out += 'i';
    if (m.emphasis.underline) out += 'u';
  }
  return out;
}

// An entry without a colon, a dash or two valid numbers is skipped and the rest are still read.
// Style letters count in any order, and unknown ones are ignored.
Marks decode_marks(std::string_view text) {
  Marks marks;
  while (true) {
    const std::size_t semi = text.find(';');
    // For the last entry semi is npos, and substr then takes all the remaining text.
    const std::string_view entry = text.substr(0, semi);
    const std::size_t colon = entry.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view range = entry.substr(0, colon);
      const std::string_view styles = entry.substr(colon + 1);
      const std::size_t dash = range.find('-');
      if (dash != std::string_view::npos) {
        const auto start = detail::parse_unsigned(range.substr(0, dash));
        const auto end = detail::parse_unsigned(range.substr(dash + 1));
        if (start && end) {
          Mark mark;
          mark.range = {static_cast<std::size_t>(*start), static_cast<std::size_t>(*end)};
          mark.emphasis.bold = styles.find('b') != std::string_view::npos;
          mark.emphasis.italic = styles.find('i') != std::string_view::npos;
          mark.emphasis.underline = styles.find('u') != std::string_view::npos;
          marks.push_back(mark);
        }
      }
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return marks;
}

}  // namespace vorlan_store
