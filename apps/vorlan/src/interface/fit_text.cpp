/*
 * Shortens one-line texts by measuring candidates with `ui::line_width` until one fits. `fit_line`
 * halves over the number of characters, while `fit_parts` first tries narrower separators, then
 * fewer parts, and hands what is still too wide to `fit_line`. Measuring and drawing must use the
 * same weight and size, or a line that fits here may not fit on screen.
 */
#include "interface/fit_text.hpp"

#include <algorithm>

#include <vorlan_core/text.hpp>

#include "interface/text_cut.hpp"
#include "interface/ui.hpp"

namespace vorlan::view {

std::string fit_line(std::string_view text, bool strong, float size, float width) {
  if (ui::line_width(text, strong, size) <= width) return std::string(text);
  const auto cut = [&](std::size_t n) {
    std::string_view start = text_cut::first_chars(text, n);
    while (!start.empty() && start.back() == ' ') start.remove_suffix(1);
    return std::string(start) + "…";
  };
  // The longest start that fits, by halving over the count of characters.
  std::size_t fits = 0, over = text_cut::char_count(text);
  // `over` starts at the whole text, already known to be too wide, and `fits` at 0. If 5 of 8
  // characters fit, the tries are 4, 6, 5, which leaves 5 and 6.
  while (over - fits > 1) {
    const std::size_t mid = (fits + over) / 2;
    (ui::line_width(cut(mid), strong, size) <= width ? fits : over) = mid;
  }
  const std::string_view start = text_cut::first_chars(text, fits);
  const std::string_view word = text_cut::before_last_space(start);
  // The word cut is taken only when it keeps two thirds of what fits: of 12 characters, a cut to 8
  // passes (24 >= 24) and one to 7 does not.
  if (word.size() < start.size() && 3 * text_cut::char_count(word) >= 2 * fits && !word.empty())
    return std::string(word) + "…";
  return fits == 0 ? std::string("…") : cut(fits);
}

std::vector<std::string> separator_steps(std::string_view wide, std::size_t spaces) {
  const std::string mark(vorlan_core::text::trim(wide));
  std::vector<std::string> steps;
  // `n` is unsigned, so the loop ends when it reaches 0; a `spaces` of 0 is treated as 1.
  for (std::size_t n = std::max<std::size_t>(spaces, 1); n >= 1; --n)
    steps.push_back(std::string(n, ' ') + mark + std::string(n, ' '));
  steps.push_back("\u2009" + mark + "\u2009");
  return steps;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string line;
  for (const auto& part : parts) {
    if (!line.empty()) line += separator;
    line += part;
  }
  return line;
}

namespace {

// A cut line that stops in a separator or just after it ends before it instead.
std::string without_dangling_separator(std::string cut, std::string_view separator) {
  // With "·" as the mark, "Scene 1 ·…" becomes "Scene 1…".
  const std::string_view mark = vorlan_core::text::trim(separator);
  constexpr std::string_view kEllipsis = "…";
  if (mark.empty() || !cut.ends_with(kEllipsis)) return cut;
  std::string_view head(cut);
  head.remove_suffix(kEllipsis.size());
  auto trim_end = [&] {
    while (!head.empty() && (head.back() == ' ' || head.ends_with("\u2009")))
      head.remove_suffix(head.back() == ' ' ? 1 : std::string_view("\u2009").size());
  };
  trim_end();
  if (!head.ends_with(mark)) return cut;
  head.remove_suffix(mark.size());
  trim_end();
  return std::string(head) + std::string(kEllipsis);
}

}  // namespace

std::string fit_parts(std::vector<std::string> parts, const std::vector<std::string>& separators,
                      bool strong, float size, float width, std::size_t keep,
                      std::size_t after_drop) {
  // Empty parts go first, as `joined` would put separators around them.
  std::erase_if(parts, [](const std::string& part) { return part.empty(); });
  // This return also keeps `separators.size() - 1` below from wrapping round.
  if (separators.empty()) return fit_line(joined(parts, " "), strong, size, width);
  for (const auto& separator : separators) {
    std::string line = joined(parts, separator);
    if (ui::line_width(line, strong, size) <= width) return line;
  }
  // At least one part stays, even for a `keep` of 0.
  while (parts.size() > std::max<std::size_t>(keep, 1)) {
    parts.pop_back();
    // Fewer parts may fit with wider separators again.
    for (std::size_t k = std::min(after_drop, separators.size() - 1); k < separators.size(); ++k) {
      std::string line = joined(parts, separators[k]);
      if (ui::line_width(line, strong, size) <= width) return line;
    }
  }
  const std::string& cut_with = separators[std::min(after_drop, separators.size() - 1)];
  return without_dangling_separator(fit_line(joined(parts, cut_with), strong, size, width),
                                    cut_with);
}

}  // namespace vorlan::view
