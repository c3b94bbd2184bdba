/*
 * Puts shortcut glyphs into words by three passes over one string, each handing its result to the
 * next.
 */
#include "shortcuts.hpp"

namespace vorlan::shortcuts {
namespace {

std::string replace_all(std::string text, std::string_view glyph, std::string_view words) {
  // The search goes on after the inserted words, so these are not scanned again.
  for (std::size_t at = text.find(glyph); at != std::string::npos;
       at = text.find(glyph, at + words.size()))
    text.replace(at, glyph.size(), words);
  return text;
}

}  // namespace

std::string keys(std::string_view label) {
  std::string out = replace_all(std::string(label), "⌘", "Ctrl ");
  out = replace_all(std::move(out), "⌥", "Alt ");
  return replace_all(std::move(out), "⇧", "Shift ");
}

}  // namespace vorlan::shortcuts
