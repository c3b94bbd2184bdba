/*
 * Keeps a compact record of each block (kind, word count, numbered name or place), so that
 * character and location figures can be computed without reading the block texts again. tally
 * builds the record from a whole script, and splice updates it after an edit. The overloads of
 * characters and locations here then walk the record instead of the script. The record must match
 * the script block for block, as its positions are reported as block indexes.
 */
#include <vorlan_core/tally.hpp>

#include <vorlan_core/heading.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/text.hpp>

#include "stats_detail.hpp"

#include <algorithm>
#include <optional>

namespace vorlan_core::stats {
namespace {

using element::ElementKind;
using script::Block;
using script::Script;

BlockTally tally_block(const Script& script, const Block& block, Tally& tally) {
  BlockTally out;
  out.kind = block.kind;
  // Clamped before narrowing, so that a huge count sticks at the largest 32-bit value instead of
  // wrapping.
  out.words = static_cast<std::uint32_t>(std::min<std::size_t>(
      text::word_count(block.text), std::numeric_limits<std::uint32_t>::max()));
  if (block.kind == ElementKind::Character) {
    const std::string_view name = script::character_name(block.text);
    if (!name.empty()) out.name = tally.names.number(name);
  } else if (block.kind == ElementKind::SceneHeading) {
    if (const auto place = heading::location_in(block.text, script.vocabulary))
      out.place = tally.places.number(*place);
  }
  return out;
}

}  // namespace

// A text's number is its index in texts: the first gets 0, the next new one 1, and a repeat gets
// its earlier number back. Readers index texts with it, so entries must not be reordered or
// removed.
std::uint32_t TextTable::number(std::string_view text) {
  if (const auto it = numbers.find(text); it != numbers.end()) return it->second;
  const auto n = static_cast<std::uint32_t>(texts.size());
  texts.emplace_back(text);
  numbers.emplace(texts.back(), n);
  return n;
}

Tally tally(const Script& script) {
  Tally out;
  out.blocks.reserve(script.blocks.size());
  for (const Block& block : script.blocks) {
    out.blocks.push_back(tally_block(script, block, out));
    out.words += out.blocks.back().words;
  }
  return out;
}

// Expects the script already edited and the tally still describing the state before. Returns true
// if the tally was rebuilt, in which case numbers held from before no longer apply.
bool splice(Tally& tally, const Script& script, std::size_t start, std::size_t removed,
            std::size_t added) {
  auto& list = tally.blocks;
  // The old counts have to come off the total before their entries are overwritten.
  for (std::size_t i = start; i < start + removed; ++i) tally.words -= list[i].words;
  std::vector<BlockTally> fresh;
  fresh.reserve(added);
  for (std::size_t i = start; i < start + added; ++i) {
    fresh.push_back(tally_block(script, script.blocks[i], tally));
    tally.words += fresh.back().words;
  }
  const auto at = list.begin() + static_cast<std::ptrdiff_t>(start);
  const std::size_t common = std::min(removed, added);
  // With removed 3 and added 1 at start 2, entry 2 is overwritten and entries 3 and 4 are erased.
  // Reusing the common part means later entries shift at most once.
  std::copy_n(fresh.begin(), common, at);
  if (removed > added) {
    list.erase(at + static_cast<std::ptrdiff_t>(common), at + static_cast<std::ptrdiff_t>(removed));
  } else {
    list.insert(at + static_cast<std::ptrdiff_t>(common),
                fresh.begin() + static_cast<std::ptrdiff_t>(common), fresh.end());
  }
  // Names and places given up by edits stay numbered; once they outweigh the
  // script, the tables start afresh.
  const std::size_t kept = tally.names.texts.size() + tally.places.texts.size();
  // With 100 blocks the limit is 456 kept texts; the 457th brings a rebuild.
  if (kept <= 2 * list.size() + 256) return false;
  tally = stats::tally(script);
  return true;
}

void sort_characters(std::vector<CharacterStats>& list) {
  std::sort(list.begin(), list.end(), [](const CharacterStats& a, const CharacterStats& b) {
    if (a.speeches != b.speeches) return a.speeches > b.speeches;
    if (a.words != b.words) return a.words > b.words;
    // Two entries cannot share a first cue block, so this settles every tie and a plain sort gives
    // a fixed order. It needs cues to be non-empty; both characters functions open a speech right
    // after making an entry.
    return a.cues.front() < b.cues.front();
  });
}

std::vector<CharacterStats> characters(const Script& script, const Tally& tally) {
  detail::Speakers speakers;
  constexpr std::size_t kUnseen = std::numeric_limits<std::size_t>::max();
  // The entry of each name number, looked up once per name.
  std::vector<std::size_t> entry_of_name(tally.names.texts.size(), kUnseen);
  for (std::size_t i = 0; i < tally.blocks.size(); ++i) {
    const BlockTally& block = tally.blocks[i];
    if (block.kind != ElementKind::Character || block.name == kNoText) {
      // Every block's words are passed on; follow adds those of dialogue and lyrics and ignores
      // the rest.
      speakers.follow(block.kind, block.words);
      continue;
    }
    std::size_t& known = entry_of_name[block.name];
    if (known == kUnseen) known = speakers.entry_of(script, tally.names.texts[block.name]);
    speakers.open_speech(known, i);
  }
  return std::move(speakers).sorted();
}

std::vector<LocationStats> locations(const Tally& tally) {
  std::vector<LocationStats> out;
  constexpr std::size_t kUnseen = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> entry_of_place(tally.places.texts.size(), kUnseen);
  for (std::size_t i = 0; i < tally.blocks.size(); ++i) {
    const BlockTally& block = tally.blocks[i];
    if (block.kind != ElementKind::SceneHeading || block.place == kNoText) continue;
    // A reference, so setting entry below also records the place's position in out for its later
    // scenes.
    std::size_t& entry = entry_of_place[block.place];
    if (entry == kUnseen) {
      entry = out.size();
      out.push_back(LocationStats{tally.places.texts[block.place], {}});
    }
    out[entry].scenes.push_back(i);
  }
  std::stable_sort(out.begin(), out.end(), [](const LocationStats& a, const LocationStats& b) {
    return a.scenes.size() > b.scenes.size();
  });
  return out;
}

}  // namespace vorlan_core::stats
