/*
 * Walks the laid-out text once and collects byte ranges of Arabic-script runs, of colons directly
 * after them and of spaces between Urdu words. A space cannot be judged when it is met, so it
 * waits in a pending list until the next letter or digit shows what follows.
 */
#include "urdu_runs.hpp"

namespace vorlan_layout::typeset::detail {

namespace text = vorlan_core::text;

UrduRuns urdu_runs(std::string_view laid) {
  UrduRuns out;
  bool previous_arabic = false;  // the character just before
  bool word_arabic = false;      // the last alphanumeric character
  std::vector<text::Range> pending;
  for (std::size_t at = 0; at < laid.size();) {
    const std::size_t start = at;
    const char32_t c = text::next(laid, at);
    const bool arabic = text::is_arabic_script(c);
    if (arabic) {
      if (previous_arabic && !out.arabic.empty() && out.arabic.back().end == start) {
        out.arabic.back().end = at;
      } else {
        out.arabic.push_back({start, at});
      }
    } else if (c == U':' && previous_arabic) {
      out.colons.push_back({start, at});
    }
    previous_arabic = arabic;

    if (c == U' ' || c == U'\u00A0') {
      if (word_arabic) pending.push_back({start, at});
      continue;
    }
    if (!text::is_alphabetic(c) && !text::is_numeric(c)) continue;
    // Punctuation never reaches this point, so both spaces in "بات - بات" are kept, while the one
    // in "بات x" is dropped.
    if (arabic && word_arabic) out.spaces.insert(out.spaces.end(), pending.begin(), pending.end());
    pending.clear();
    word_arabic = arabic;
  }
  return out;
}

}  // namespace vorlan_layout::typeset::detail
