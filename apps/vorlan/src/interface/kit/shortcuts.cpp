/*
 * Rewrites a shortcut label in one pass. Glyphs are only noted in `held` until another character
 * or the end of the label makes `flush` write the pending run in the table's order, so "⌥⌘L" notes
 * Alt, then Ctrl, and gives "Ctrl Alt L".
 */
#include "interface/kit/shortcuts.hpp"

#include <array>

namespace vorlan::shortcuts {
namespace {

struct Modifier {
  std::string_view glyph;
  std::string_view word;  // followed by a space where shown
};
// The order here is the order in which the words are written.
constexpr std::array<Modifier, 3> kModifiers{{{"⌘", "Ctrl"}, {"⌥", "Alt"}, {"⇧", "Shift"}}};

}  // namespace

std::string keys(std::string_view label) {
  std::string out;
  std::array<bool, kModifiers.size()> held{};
  bool holding = false;
  const auto flush = [&] {
    if (!holding) return;
    for (std::size_t m = 0; m < kModifiers.size(); ++m) {
      const std::string word = std::string(kModifiers[m].word) + " ";
      // "Ctrl ⌥L": the written "Ctrl " joins the run instead of standing before it.
      if (out.ends_with(word) && !held[m]) {
        out.resize(out.size() - word.size());
        held[m] = true;
      }
    }
    for (std::size_t m = 0; m < kModifiers.size(); ++m)
      if (held[m]) out += std::string(kModifiers[m].word) + " ";
    held = {};
    holding = false;
  };
  for (std::size_t i = 0; i < label.size();) {
    const std::string_view rest = label.substr(i);
    bool glyph = false;
    for (std::size_t m = 0; m < kModifiers.size(); ++m)
      if (rest.starts_with(kModifiers[m].glyph)) {
        held[m] = holding = glyph = true;
        i += kModifiers[m].glyph.size();
        break;
      }
    if (glyph) continue;
    flush();
    out += label[i++];
  }
  // Read before `flush`, which clears `holding`. Only a run at the very end leaves a space with
  // nothing after it.
  const bool trailing = holding;
  flush();
  if (trailing) out.pop_back();  // "⌘" alone reads "Ctrl"
  return out;
}

}  // namespace vorlan::shortcuts
