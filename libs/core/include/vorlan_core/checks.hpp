#pragma once
// Gentle warnings about a script, each tied to one block: things a writer may
// intend but usually wants to look at. Pure: reads the script and the scene
// lengths the typesetter measured.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorlan_core::script {
struct Script;
}

namespace vorlan_core::checks {

// Each `block` is the index of the block the warning is about.
struct NoTimeOfDay {  // a heading with a place and no time
  std::uint64_t block = 0;
  friend bool operator==(const NoTimeOfDay&, const NoTimeOfDay&) = default;
};
struct EmptyScene {  // a heading followed by another heading or nothing
  std::uint64_t block = 0;
  friend bool operator==(const EmptyScene&, const EmptyScene&) = default;
};
struct CueWithoutLines {
  std::uint64_t block = 0;
  std::string name;  // the canonical speaker
  friend bool operator==(const CueWithoutLines&, const CueWithoutLines&) = default;
};
struct LoneParenthetical {  // nothing to qualify after it
  std::uint64_t block = 0;
  friend bool operator==(const LoneParenthetical&, const LoneParenthetical&) = default;
};
struct LongSpeech {  // `block` is the cue
  std::uint64_t block = 0;
  std::string name;
  std::uint64_t words = 0;
  friend bool operator==(const LongSpeech&, const LongSpeech&) = default;
};
struct LongScene {
  std::uint64_t block = 0;
  float pages = 0;
  friend bool operator==(const LongScene&, const LongScene&) = default;
};
struct TimeGoesBack {  // earlier in the day than the scene before, on one story day
  std::uint64_t block = 0;
  std::uint16_t day = 0;  // the story day in effect
  friend bool operator==(const TimeGoesBack&, const TimeGoesBack&) = default;
};
struct NameVariants {  // `block` is the first cue of `name`
  std::uint64_t block = 0;
  std::string name;   // the character later in the order of `stats::characters`
  std::string other;  // the one it may be a second form of
  friend bool operator==(const NameVariants&, const NameVariants&) = default;
};

// Alternative index = tag, 0 to 7 in the order above.
using Finding = std::variant<NoTimeOfDay, EmptyScene, CueWithoutLines, LoneParenthetical,
                             LongSpeech, LongScene, TimeGoesBack, NameVariants>;

std::uint64_t block_of(const Finding& finding);

// `lengths[s]` is the length in pages of scene s (counted over SceneHeading
// blocks from 0); scenes past its end get no length warning. Sorted by block;
// on one block, in the order the checks run.
std::vector<Finding> check(const script::Script& script, std::span<const float> lengths);

std::ostream& operator<<(std::ostream& out, const Finding& finding);

}  // namespace vorlan_core::checks
