#pragma once
// One-line texts cut to a width with "…", measured as ui::any_script sets them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::view {

// The text when it fits `width` pixels, else its longest start that fits with "…" after it
// (cut back to a word when one ends in the last third); "…" alone when nothing fits.
std::string fit_line(std::string_view text, bool strong, float size, float width);

// The separators a line of parts closes up through, widest first: the mark of `wide` (the
// language's separator, spaces about its mark) between `spaces` spaces a side, then fewer down to
// one, then thin spaces. Every line of parts in either language takes its mark from there.
std::vector<std::string> separator_steps(std::string_view wide, std::size_t spaces);

// The parts one after another, `separator` between each two.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

// The parts on one line of `width` pixels: joined by the first of `separators` with which they
// all fit; else the parts after the first `keep` dropped from the end, one at a time, until the
// rest fit joined by one of the separators from `after_drop` on; as the last resort that line
// joined by separator `after_drop` and cut with "…", never just after a separator.
std::string fit_parts(std::vector<std::string> parts, const std::vector<std::string>& separators,
                      bool strong, float size, float width, std::size_t keep = 1,
                      std::size_t after_drop = 0);

}  // namespace vorlan::view
