#pragma once
// What each block adds to the script's counts: its words, the cue name it
// gives and the place its heading names, kept per block so that an edit
// recounts only the blocks it replaced. The character and place lists are
// then read from these small records, without the blocks' texts.
#include <vorlan_core/element.hpp>
#include <vorlan_core/stats.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlan_core::script {
struct Script;
}

namespace vorlan_core::stats {

// No name or place.
inline constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();

struct BlockTally {
  std::uint32_t words = 0;        // `text::word_count` of the text
  std::uint32_t name = kNoText;   // a cue's `script::character_name`, when not empty
  std::uint32_t place = kNoText;  // a heading's `heading::location_in`, when it finds one
  element::ElementKind kind = element::ElementKind::Action;
  friend bool operator==(const BlockTally&, const BlockTally&) = default;
};

// Texts numbered in the order they were first met; a number is never reused
// while the table lives.
struct TextTable {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<std::string> texts;
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> numbers;

  std::uint32_t number(std::string_view text);
};

struct Tally {
  std::vector<BlockTally> blocks;  // one per block of the script
  TextTable names;
  TextTable places;         // read with the vocabulary the tally was made with
  std::uint64_t words = 0;  // the sum over the blocks
};

Tally tally(const script::Script& script);
// Blocks start..start+removed of the tally were replaced by the script's
// blocks start..start+added; the script's vocabulary is the tally's. True
// when the tally was made afresh instead (its texts numbered anew).
bool splice(Tally& tally, const script::Script& script, std::size_t start, std::size_t removed,
            std::size_t added);
// The lists `characters` and `locations` give, from a tally of the script.
std::vector<CharacterStats> characters(const script::Script& script, const Tally& tally);
std::vector<LocationStats> locations(const Tally& tally);
// The order `characters` gives its list: by speeches, then words, both
// descending, then by first speech.
void sort_characters(std::vector<CharacterStats>& list);

}  // namespace vorlan_core::stats
