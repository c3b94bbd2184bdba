#include "interface/fit_text.hpp"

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
  while (over - fits > 1) {
    const std::size_t mid = (fits + over) / 2;
    (ui::line_width(cut(mid), strong, size) <= width ? fits : over) = mid;
  }
  const std::string_view start = text_cut::first_chars(text, fits);
  const std::string_view word = text_cut::before_last_space(start);
  if (word.size() < start.size() && 3 * text_cut::char_count(word) >= 2 * fits && !word.empty())
    return std::string(word) + "…";
  return fits == 0 ? std::string("…") : cut(fits);
}

}  // namespace vorlan::view
