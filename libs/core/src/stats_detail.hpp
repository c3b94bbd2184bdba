#pragma once
// Upper-case keys of names, computed once per distinct text: a script
// repeats the same few cues hundreds of times, and the full case mapping is
// the costly part of comparing speakers.
#include <vorlan_core/element.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlan_core::stats::detail {

// The viewed texts must outlive the cache (they are the script's own texts).
class UpperCache {
 public:
  const std::string& operator()(std::string_view text) {
    const auto it = keys_.find(text);
    if (it != keys_.end()) return it->second;
    return keys_.emplace(text, text::to_upper(text)).first->second;
  }

 private:
  std::unordered_map<std::string_view, std::string> keys_;
};

// The speakers of a script in the order of their first cues: a cue's name finds the entry of
// the character it stands for (its own, or the profile it is an alias of).
class Speakers {
 public:
  // The entry `name` (a cue's character name) stands for, made on first sight; a name other
  // than the speaker's is kept as one of its aliases. The name must outlive the speakers.
  std::size_t entry_of(const script::Script& script, std::string_view name);
  // A speech of the entry opens at cue block `block`.
  void open_speech(std::size_t entry, std::size_t block) {
    current_ = entry;
    entries_[entry].stats.speeches += 1;
    entries_[entry].stats.cues.push_back(block);
  }
  // A block of kind `kind` with `words` words follows: dialogue and lyrics count to the open
  // speech, parentheticals keep it open, anything else ends it.
  void follow(element::ElementKind kind, std::uint64_t words) {
    using element::ElementKind;
    if (kind == ElementKind::Dialogue || kind == ElementKind::Lyric) {
      if (current_ != kNobody) entries_[current_].stats.words += words;
    } else if (kind != ElementKind::Parenthetical) {
      current_ = kNobody;
    }
  }
  // The figures of every speaker, most speeches first.
  std::vector<CharacterStats> sorted() &&;

 private:
  struct Working {
    CharacterStats stats;
    std::string key;                      // the name in upper case
    std::vector<std::string> alias_keys;  // the aliases in upper case
  };
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
  std::vector<Working> entries_;
  UpperCache upper_;
  std::size_t current_ = kNobody;  // the entry whose speech is open
};

}  // namespace vorlan_core::stats::detail
