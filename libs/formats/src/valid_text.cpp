/*
 * Repairs the texts of a script that are not valid UTF-8. A first pass only checks, and a script
 * that passes is not copied; otherwise a full copy is made and its ill-formed texts are replaced,
 * with emphasis marks moved to match the new byte offsets.
 */
#include "valid_text.hpp"

#include <vorlan_core/utf8.hpp>

#include <algorithm>
#include <vector>

namespace vorlan_formats::detail {

namespace {

using vorlan_core::emphasis::Marks;
using vorlan_core::script::Script;
namespace utf8 = vorlan_core::utf8;

// The text repaired; mark offsets follow the bytes they stood on (an offset
// inside an ill-formed part moves to the replacement's start).
void repair(std::string& text, Marks& marks) {
  if (utf8::is_valid(text)) return;
  // One entry more than there are bytes, since a mark may end at the end of the text.
  std::vector<std::size_t> moved(text.size() + 1);
  std::size_t out = 0;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Step step = utf8::step(text, at);
    // For the bytes a, FF, b the entries end up as 0, 1, 4 and 5, so a mark from 2 to 3 moves to 4
    // to 5.
    for (std::size_t i = 0; i < step.length; ++i) moved[at + i] = out + (step.valid ? i : 0);
    out += step.valid ? step.length : 3;  // U+FFFD is three bytes
    at += step.length;
  }
  moved[text.size()] = out;
  const auto move = [&](std::size_t x) { return moved[std::min(x, text.size())]; };
  // Must run before the text is replaced, as the clamp uses the old length.
  for (auto& mark : marks) mark.range = {move(mark.range.start), move(mark.range.end)};
  text = utf8::lossy(text);
}

void repair(std::string& text) {
  if (!utf8::is_valid(text)) text = utf8::lossy(text);
}

// Must look at the same texts as the repair below; one left out here could keep a script with
// ill-formed bytes from being repaired.
bool all_valid(const Script& script) {
  const auto ok = [](const std::string& t) { return utf8::is_valid(t); };
  for (const auto& field : script.title_page.fields) {
    if (!ok(field.key) || !ok(field.value)) return false;
  }
  for (const auto& block : script.blocks) {
    if (!ok(block.text) || !ok(block.note) || (block.scene_number && !ok(*block.scene_number))) {
      return false;
    }
  }
  for (const auto& profile : script.profiles) {
    if (!ok(profile.name)) return false;
    if (!std::all_of(profile.also.begin(), profile.also.end(), ok)) return false;
  }
  for (const auto& [key, word] : script.vocabulary.words) {
    if (!ok(word)) return false;
  }
  return true;
}

}  // namespace

std::optional<Script> with_valid_text(const Script& script) {
  if (all_valid(script)) return std::nullopt;
  Script out = script;
  for (auto& field : out.title_page.fields) {
    repair(field.key);
    repair(field.value, field.marks);
  }
  for (auto& block : out.blocks) {
    repair(block.text, block.marks);
    repair(block.note);
    if (block.scene_number) repair(*block.scene_number);
  }
  for (auto& profile : out.profiles) {
    repair(profile.name);
    for (auto& name : profile.also) repair(name);
  }
  for (auto& [key, word] : out.vocabulary.words) repair(word);
  return out;
}

}  // namespace vorlan_formats::detail
