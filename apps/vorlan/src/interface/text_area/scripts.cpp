// Script runs of a text area's lines.
#include "interface/text_area/scripts.hpp"

#include <vorlan_core/text.hpp>

#include <optional>

#include "interface/faces.hpp"
#include "interface/field/text_input.hpp"

namespace vorlan::area::scripts {
toolkit::Font format(Script script) {
  return toolkit::Font{std::string(script == Script::Arabic ? ui::kInterfaceArabic : ui::kFigtree)};
}

std::vector<std::pair<Range, Script>> Scripts::highlight_line(std::string_view line) {
  // The parameter hides the member of the same name, hence `this->`.
  ++this->line;
  std::vector<std::pair<Range, Script>> runs;
  std::optional<Script> current;
  std::size_t start = 0, i = 0;
  while (i < line.size()) {
    const std::size_t at = i;
    const char32_t c = vorlan_core::text::next(line, i);
    // Spaces, punctuation and other neutral characters never start a run; they stay in the one
    // before them, or in the first run when they lead the line.
    if (!text_input::is_alphanumeric(c)) continue;
    const Script s = text_input::is_arabic(c) ? Script::Arabic : Script::Other;
    if (current && *current != s) {
      // A run closes where the first letter of the other script starts. For "ab " followed by a
      // two-byte Arabic letter, Other gets [0, 3) with the space and Arabic gets [3, 5).
      runs.push_back({{start, at}, *current});
      start = at;
    }
    current = s;
  }
  // The last run is always added, so the runs cover the line without gaps, and a line with no
  // letters is one run of Other.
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
