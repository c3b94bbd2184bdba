// Script runs of a text area's lines.
#include "area/scripts.hpp"

#include <unicode/uchar.h>
#include <vorlan_core/text.hpp>

#include <optional>

namespace vorlan::area::scripts {
namespace {

// Cuts a line into contiguous byte ranges of one script, Arabic or other, and pairs each range
// with a font as a highlight span. Only letters and digits decide the script; other characters
// stay in the run they follow, or join the first run when they lead the line. A temporary Scripts
// does the cutting for spans, so nothing carries over between its calls.
bool is_arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_isUAlphabetic(UChar32(c)) || u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER ||
         u_charType(UChar32(c)) == U_LETTER_NUMBER || u_charType(UChar32(c)) == U_OTHER_NUMBER;
}

}  // namespace

toolkit::Font format(Script script) {
  return toolkit::Font{script == Script::Arabic ? "Noto Sans Arabic" : "Figtree"};
}

// The runs leave no gaps: "ab " and a two-byte Arabic letter give 0 to 3 as Other and 3 to 5 as
// Arabic. A line without letters or digits, even an empty one, gives a single Other run.
std::vector<std::pair<Range, Script>> Scripts::highlight_line(std::string_view line) {
  ++this->line;
  std::vector<std::pair<Range, Script>> runs;
  std::optional<Script> current;
  std::size_t start = 0, i = 0;
  while (i < line.size()) {
    const std::size_t at = i;
    const char32_t c = vorlan_core::text::next(line, i);
    if (!is_alphanumeric(c)) continue;
    const Script s = is_arabic(c) ? Script::Arabic : Script::Other;
    if (current && *current != s) {
      runs.push_back({{start, at}, *current});
      start = at;
    }
    current = s;
  }
  runs.push_back({{start, line.size()}, current.value_or(Script::Other)});
  return runs;
}

std::vector<toolkit::HighlightSpan> spans(std::string_view line) {
  std::vector<toolkit::HighlightSpan> out;
  for (const auto& [range, script] : Scripts{}.highlight_line(line))
    out.push_back({range.start, range.end, format(script), std::nullopt});
  return out;
}

}  // namespace vorlan::area::scripts
