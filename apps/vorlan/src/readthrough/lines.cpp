/*
 * Turns a range of script blocks into the lines a reading speaks, each with its text, speaker,
 * block index and direction. One forward pass carries the current speaker: a cue sets it, dialogue
 * and lyrics use it, and headings, action and shots hand it back to the narrator. Text is then
 * tidied for speech, and blocks left with no letter or digit yield no line.
 */
#include "readthrough/lines.hpp"

#include <algorithm>

#include <vorlan_core/element.hpp>
#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

namespace vorlan::readthrough::lines {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::lang::Direction;
namespace text = vorlan_core::text;

// A cue whose name trims to nothing falls to the narrator. Upper-casing comes last, so the case in
// which the script keeps a name does not split one speaker in two.
Speaker speaker_of_cue(const vorlan_core::script::Script& script, std::string_view cue) {
  const std::string_view name = text::trim(vorlan_core::script::character_name(cue));
  if (name.empty()) return Narrator{};
  return Character{text::to_upper(script.who(name))};
}

bool is_invisible_control(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x2066 && c <= 0x2069);
}

bool has_alphanumeric(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const char32_t c = text::next(s, at);
    if (text::is_alphabetic(c) || text::is_numeric(c)) return true;
  }
  return false;
}

// Location "KITCHEN" with time "DAY" is spoken as "KITCHEN. DAY."; the location's direction picks
// the stop for both. A heading that doesn't parse, or has no location, is spoken as written.
std::string heading_spoken(const vorlan_core::script::Script& script, std::string_view heading) {
  const auto parts = vorlan_core::heading::parts_in(heading, script.vocabulary);
  if (!parts) return std::string(heading);
  const std::string_view location = text::trim(parts->location);
  if (location.empty()) return std::string(heading);
  const std::string_view stop =
      vorlan_core::lang::detect_direction(location) == Direction::RightToLeft ? "\u06D4" : ".";
  std::string out = std::string(location) + std::string(stop);
  if (parts->time) {
    const std::string_view time = text::trim(*parts->time);
    if (!time.empty()) out += " " + std::string(time) + std::string(stop);
  }
  return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Line& line) {
  out << "{" << line.block << " ";
  if (const auto* c = std::get_if<Character>(&line.speaker)) {
    out << c->name;
  } else {
    out << "narrator";
  }
  return out << (line.rtl ? " rtl" : "") << " \"" << line.text << "\"}";
}

std::string spoken(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  bool gap = false;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t start = at;
    const char32_t c = text::next(input, at);
    if (is_invisible_control(c)) continue;
    if (text::is_white_space(c)) {
      gap = true;
      continue;
    }
    // A gap is written only once a visible character follows, so runs of white space become one
    // space and both ends are trimmed: "  Wait \n here " gives "Wait here".
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out.append(input.substr(start, at - start));
  }
  return out;
}

std::vector<Line> lines(const vorlan_core::script::Script& script, std::size_t from,
                        std::size_t to) {
  const auto& blocks = script.blocks;
  to = std::min(to, blocks.size());

  Speaker speaker = Narrator{};
  // A range may start inside a speech, so its speaker is sought backwards: from 5, with dialogue
  // at 4 and a cue at 3, block 3 names the speaker. Clamping `from` keeps the walk inside the
  // script.
  for (std::size_t k = std::min(from, blocks.size()); k-- > 0;) {
    const ElementKind kind = blocks[k].kind;
    if (kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
        kind == ElementKind::Lyric) {
      continue;
    }
    if (kind == ElementKind::Character) speaker = speaker_of_cue(script, blocks[k].text);
    break;
  }

  std::vector<Line> out;
  for (std::size_t i = from; i < to; ++i) {
    const auto& block = blocks[i];
    std::string said;
    Speaker by = Narrator{};
    switch (block.kind) {
      case ElementKind::SceneHeading:
        speaker = Narrator{};
        said = heading_spoken(script, block.text);
        break;
      case ElementKind::Action:
      case ElementKind::Shot:
        speaker = Narrator{};
        said = block.text;
        break;
      case ElementKind::Centered:
        said = block.text;
        break;
      case ElementKind::Character:
        speaker = speaker_of_cue(script, block.text);
        continue;
      case ElementKind::Parenthetical:
      case ElementKind::Transition:
        continue;
      case ElementKind::Dialogue:
      case ElementKind::Lyric:
        said = block.text;
        by = speaker;
        break;
    }
    std::string clean = spoken(said);
    // Tested after tidying, so a block holding just "..." is dropped; block indices in the result
    // can therefore skip numbers.
    if (!has_alphanumeric(clean)) continue;
    const bool rtl = vorlan_core::lang::detect_direction(clean) == Direction::RightToLeft;
    out.push_back(Line{std::move(clean), std::move(by), i, rtl});
  }
  return out;
}

}  // namespace vorlan::readthrough::lines
