/*
 * Turns plain lines into script blocks in one pass. Each trimmed line is tried in a fixed order:
 * speech owed to a bare name, heading, name with a colon, and at last action. Only after_cue is
 * carried from line to line, and a blank line clears it.
 */
#include <vorlan_formats/inpage.hpp>

#include <vorlan_core/text.hpp>

#include <array>

// An InPage document has no element kinds, only lines; these rules guess them
// the way Urdu scripts are commonly typed: a heading word, "NAME: speech".
namespace vorlan_formats::inpage {

namespace core = vorlan_core;
namespace text = core::text;
using core::element::ElementKind;
using core::script::Block;

namespace {

// Only the start of the line is compared, after upper-casing, so "int. house" is a heading too.
bool is_heading(std::string_view line) {
  static constexpr std::array<std::string_view, 8> kPrefixes = {"منظر", "سین",  "اندرونی", "بیرونی",
                                                                "INT.", "EXT.", "INT/EXT", "I/E"};
  const std::string upper = text::to_upper(line);
  for (const auto prefix : kPrefixes) {
    if (std::string_view(upper).starts_with(prefix)) return true;
  }
  return false;
}

// The first ASCII or fullwidth colon: its byte offset and length.
std::optional<std::pair<std::size_t, std::size_t>> colon(std::string_view line) {
  const std::size_t ascii = line.find(':');
  const std::size_t wide = line.find("\uFF1A");
  if (ascii == std::string_view::npos && wide == std::string_view::npos) return std::nullopt;
  // npos is the largest size_t, so this also holds when only one kind of colon was found. The
  // fullwidth colon is three bytes long in UTF-8.
  if (ascii < wide) return std::pair{ascii, std::size_t{1}};
  return std::pair{wide, std::size_t{3}};
}

bool is_name(std::string_view name) {
  if (name.empty() || text::word_count(name) > 3) return false;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size();) {
    const char32_t c = text::next(name, at);
    ++characters;
    switch (c) {
      case U'!':
      case U',':
      case U'.':
      case U'?':
      case U'\u060C':
      case U'\u061F':
      case U'\u06D4':
        return false;
      default:
        // Digits rule out times: in "10:30" the part before the colon is "10", so the line becomes
        // action.
        if ((c >= U'0' && c <= U'9') || (c >= U'\u06F0' && c <= U'\u06F9')) return false;
    }
  }
  // Counts code points, not bytes, so Urdu names get the same room as English ones.
  return characters <= 24;
}

void add(std::vector<Block>& blocks, ElementKind kind, std::string_view value) {
  blocks.push_back(Block::make(kind, std::string(value)));
}

void speech(std::vector<Block>& blocks, std::string_view said) {
  // "(quietly) Come in." becomes the parenthetical "(quietly)" and the dialogue "Come in.";
  // without a closing bracket the whole text is dialogue.
  const std::size_t close = said.starts_with('(') ? said.find(')') : std::string_view::npos;
  if (close == std::string_view::npos) return add(blocks, ElementKind::Dialogue, said);
  add(blocks, ElementKind::Parenthetical, said.substr(0, close + 1));
  const std::string_view rest = text::trim(said.substr(close + 1));
  if (!rest.empty()) add(blocks, ElementKind::Dialogue, rest);
}

}  // namespace

core::script::Script script(const std::vector<std::string>& lines) {
  core::script::Script out;
  auto& blocks = out.blocks;
  blocks.reserve(lines.size());
  bool after_cue = false;  // the line after a bare "NAME:" is that character's speech
  for (const std::string& raw : lines) {
    const std::string_view line = text::trim(raw);
    if (line.empty()) {
      after_cue = false;
      continue;
    }
    // Tested before the heading and colon rules, so a line after a bare name is speech even if it
    // begins with "INT.".
    if (after_cue) {
      after_cue = false;
      speech(blocks, line);
      continue;
    }
    if (is_heading(line)) {
      add(blocks, ElementKind::SceneHeading, line);
      continue;
    }
    // A colon after something that is no name falls through to action with the line whole.
    if (const auto found = colon(line)) {
      const std::string_view name = text::trim(line.substr(0, found->first));
      if (is_name(name)) {
        add(blocks, ElementKind::Character, name);
        const std::string_view said = text::trim(line.substr(found->first + found->second));
        if (said.empty()) {
          after_cue = true;
        } else {
          speech(blocks, said);
        }
        continue;
      }
    }
    add(blocks, ElementKind::Action, line);
  }
  // The result always holds at least one block, even for blank input.
  if (blocks.empty()) add(blocks, ElementKind::SceneHeading, "");
  return out;
}

}  // namespace vorlan_formats::inpage
