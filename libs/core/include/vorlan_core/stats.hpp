#pragma once
// Who speaks, how much, where scenes take place and what each scene is
// about, read from a script in one pass. Speakers are the canonical names of
// cues (`Script::who`), compared in full Unicode upper case.
#include <vorlan_core/element.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_core::script {
struct Script;
}

namespace vorlan_core::stats {

struct CharacterStats {
  std::string name;                  // the canonical speaker of the first cue
  std::vector<std::uint64_t> cues;   // block indices, in script order
  std::vector<std::string> aliases;  // other names met in cues, as typed, each once
  std::uint64_t speeches = 0;        // number of cues
  std::uint64_t words = 0;           // in the Dialogue and Lyric blocks of the speeches
  friend bool operator==(const CharacterStats&, const CharacterStats&) = default;
};

struct SceneOutline {
  std::string action;                 // the first non-blank Action, trimmed
  std::vector<std::string> speakers;  // canonical, in order of first appearance
  std::uint64_t heading = 0;          // block index
  friend bool operator==(const SceneOutline&, const SceneOutline&) = default;
};

struct SpeechLine {
  element::ElementKind kind = element::ElementKind::Dialogue;  // Parenthetical, Dialogue, Lyric
  std::string text;
  friend bool operator==(const SpeechLine&, const SpeechLine&) = default;
};

// A cue with the Parenthetical, Dialogue and Lyric blocks right after it.
struct Speech {
  std::vector<SpeechLine> lines;
  std::uint64_t cue = 0;  // block index
  friend bool operator==(const Speech&, const Speech&) = default;
};

struct LocationStats {
  std::string location;               // upper case, as `heading::location_in` gives it
  std::vector<std::uint64_t> scenes;  // heading block indices, in script order
  friend bool operator==(const LocationStats&, const LocationStats&) = default;
};

// By speeches, then words, both descending; ties keep the order of first speech.
std::vector<CharacterStats> characters(const script::Script& script);
// Every block of every speech of the character `name` (any of its names).
std::vector<std::uint64_t> speech_blocks(const script::Script& script, std::string_view name);
std::vector<Speech> speeches(const script::Script& script, std::string_view name);
// One entry per SceneHeading block; blocks before the first are ignored.
std::vector<SceneOutline> outline(const script::Script& script);
// By number of scenes, descending; ties keep the order of first appearance.
std::vector<LocationStats> locations(const script::Script& script);

std::ostream& operator<<(std::ostream& out, const CharacterStats& value);
std::ostream& operator<<(std::ostream& out, const SceneOutline& value);
std::ostream& operator<<(std::ostream& out, const Speech& value);
std::ostream& operator<<(std::ostream& out, const LocationStats& value);

}  // namespace vorlan_core::stats
