#pragma once
// The text area's highlighter: every line cut into runs by script, each run set
// in its own font (Arabic script in the interface's Arabic face, the rest in Figtree).
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/text_editor.hpp>

namespace vorlan::area::scripts {

enum class Script : std::uint8_t { Arabic, Other };

struct Range {
  std::size_t start = 0;  // bytes
  std::size_t end = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// The font of a run: no colour, the family by script, normal weight and style.
toolkit::Font format(Script script);

struct Scripts {
  std::size_t line = 0;  // the next line to highlight
  // The runs of one line, covering it; an empty line gives one empty run of Other.
  std::vector<std::pair<Range, Script>> highlight_line(std::string_view line);
};

// The runs of a line as the buffer's highlighter spans, formatted by `format`.
std::vector<toolkit::HighlightSpan> spans(std::string_view line);

}  // namespace vorlan::area::scripts
