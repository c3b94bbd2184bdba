/*
 * Derives figures from a script's blocks in single passes: speakers with their speeches and words,
 * the speeches of one character, an outline of scenes, and the scenes at each location. Speech
 * state is carried from block to block: a cue opens a speech, spoken lines belong to it, and other
 * kinds of block close it. Names are resolved through script.who and compared in upper case, so
 * aliases and case variants fall together. Results refer to blocks by their index in
 * script.blocks, so they hold until blocks are added or removed.
 */
#include <vorlan_core/stats.hpp>

#include <vorlan_core/heading.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/tally.hpp>
#include <vorlan_core/text.hpp>

#include "stats_detail.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

namespace vorlan_core::stats {
namespace {

using element::ElementKind;
using script::Script;

// A cue is not a speech line; walk_speeches tests for Character first, because a cue opens or
// closes a speech rather than continuing one.
bool is_speech_line(ElementKind kind) {
  return kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
         kind == ElementKind::Lyric;
}

// The walk shared by `speech_blocks` and `speeches`: `on_cue(i)` for each cue
// of the named character, `on_line(i)` for each line of its open speeches.
template <class OnCue, class OnLine>
void walk_speeches(const Script& script, std::string_view name, OnCue on_cue, OnLine on_line) {
  detail::UpperCache upper;
  const std::string key = text::to_upper(script.who(name));
  bool open = false;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& block = script.blocks[i];
    if (block.kind == ElementKind::Character) {
      // A cue of another character sets open to false, so the lines after it are not reported.
      open = upper(script.who(block.text)) == key;
      if (open) on_cue(i);
    } else if (is_speech_line(block.kind)) {
      if (open) on_line(i);
    } else {
      open = false;
    }
  }
}

}  // namespace

namespace detail {

// Finds the speaker's entry by a linear search on the upper-case key, and returns an index rather
// than a pointer because entries_ may reallocate as it grows.
std::size_t Speakers::entry_of(const Script& script, std::string_view name) {
  const std::string_view speaker = script.who(name);
  const std::string& key = upper_(speaker);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Working& e) { return e.key == key; });
  if (it == entries_.end()) {
    Working fresh;
    fresh.stats.name = speaker;
    fresh.key = key;
    entries_.push_back(std::move(fresh));
    // push_back may have invalidated the iterator, so it is taken again.
    it = entries_.end() - 1;
  }
  // This call may add to the cache while key still refers into it. That is fine, as unordered_map
  // keeps references to its elements valid through a rehash.
  const std::string& name_key = upper_(name);
  if (name_key != key &&
      std::find(it->alias_keys.begin(), it->alias_keys.end(), name_key) == it->alias_keys.end()) {
    it->alias_keys.push_back(name_key);
    it->stats.aliases.emplace_back(name);
  }
  return static_cast<std::size_t>(it - entries_.begin());
}

// Moves the figures out of the entries, which is why it can be called on an rvalue only.
std::vector<CharacterStats> Speakers::sorted() && {
  std::vector<CharacterStats> out;
  out.reserve(entries_.size());
  for (auto& e : entries_) out.push_back(std::move(e.stats));
  sort_characters(out);
  return out;
}

}  // namespace detail

std::vector<CharacterStats> characters(const Script& script) {
  detail::Speakers speakers;
  // A cue's character name decides its entry (and whether it is an alias),
  // so each distinct name is looked up once.
  std::unordered_map<std::string_view, std::size_t> entry_of_name;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& block = script.blocks[i];
    const std::string_view name = block.kind == ElementKind::Character
                                      ? script::character_name(block.text)
                                      : std::string_view();
    // A cue without a name also comes here; follow sees a Character block and ends the open
    // speech, so the words after it count for nobody.
    if (name.empty()) {
      const bool counted = block.kind == ElementKind::Dialogue || block.kind == ElementKind::Lyric;
      speakers.follow(block.kind, counted ? text::word_count(block.text) : 0);
      continue;
    }
    auto known = entry_of_name.find(name);
    if (known == entry_of_name.end())
      known = entry_of_name.emplace(name, speakers.entry_of(script, name)).first;
    speakers.open_speech(known->second, i);
  }
  return std::move(speakers).sorted();
}

// Cues and lines share one callback, so the indexes come out in ascending order with each cue
// ahead of its lines.
std::vector<std::uint64_t> speech_blocks(const Script& script, std::string_view name) {
  std::vector<std::uint64_t> out;
  const auto add = [&](std::size_t i) { out.push_back(i); };
  walk_speeches(script, name, add, add);
  return out;
}

std::vector<Speech> speeches(const Script& script, std::string_view name) {
  std::vector<Speech> out;
  walk_speeches(
      script, name,
      [&](std::size_t i) {
        out.push_back(Speech{{}, i});
      },
      [&](std::size_t i) {
        const auto& block = script.blocks[i];
        // out.back() exists here, since walk_speeches reports lines only after a cue has opened a
        // speech.
        out.back().lines.push_back({block.kind, block.text});
      });
  return out;
}

std::vector<SceneOutline> outline(const Script& script) {
  std::vector<SceneOutline> out;
  std::vector<std::string> keys;  // the current scene's speakers in upper case
  detail::UpperCache upper;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& block = script.blocks[i];
    if (block.kind == ElementKind::SceneHeading) {
      out.push_back(SceneOutline{{}, {}, i});
      keys.clear();
      continue;
    }
    // Blocks ahead of the first scene heading belong to no scene and are skipped.
    if (out.empty()) continue;
    SceneOutline& scene = out.back();
    if (block.kind == ElementKind::Action) {
      // A blank action trims to empty and leaves the slot free, so the first action with visible
      // text is the one kept.
      if (scene.action.empty()) scene.action = text::trim(block.text);
    } else if (block.kind == ElementKind::Character) {
      const std::string_view speaker = script.who(block.text);
      if (speaker.empty()) continue;
      const std::string& key = upper(speaker);
      // Each speaker is listed once per scene, in order of first cue and with the spelling
      // script.who gave then.
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(key);
      scene.speakers.emplace_back(speaker);
    }
  }
  return out;
}

std::vector<LocationStats> locations(const Script& script) {
  std::vector<LocationStats> out;
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < script.blocks.size(); ++i) {
    const auto& block = script.blocks[i];
    if (block.kind != ElementKind::SceneHeading) continue;
    std::optional<std::string> place = heading::location_in(block.text, script.vocabulary);
    if (!place) continue;
    // try_emplace copies the place into the index before it is moved into out below. For a new
    // place the stored number is the position it is about to take: the third distinct place gets
    // 2.
    const auto [it, fresh] = index.try_emplace(*place, out.size());
    if (fresh) out.push_back(LocationStats{std::move(*place), {}});
    out[it->second].scenes.push_back(i);
  }
  // A stable sort leaves places with equally many scenes in the order they first appear.
  std::stable_sort(out.begin(), out.end(), [](const LocationStats& a, const LocationStats& b) {
    return a.scenes.size() > b.scenes.size();
  });
  return out;
}

namespace {

template <class T>
void list(std::ostream& out, const std::vector<T>& values) {
  out << "[";
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
  out << "]";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CharacterStats& v) {
  out << "CharacterStats{" << v.name << ", cues ";
  list(out, v.cues);
  out << ", aliases ";
  list(out, v.aliases);
  return out << ", speeches " << v.speeches << ", words " << v.words << "}";
}

std::ostream& operator<<(std::ostream& out, const SceneOutline& v) {
  out << "SceneOutline{" << v.heading << ", \"" << v.action << "\", ";
  list(out, v.speakers);
  return out << "}";
}

std::ostream& operator<<(std::ostream& out, const Speech& v) {
  out << "Speech{" << v.cue;
  for (const auto& line : v.lines) out << ", " << line.kind << " \"" << line.text << "\"";
  return out << "}";
}

std::ostream& operator<<(std::ostream& out, const LocationStats& v) {
  out << "LocationStats{" << v.location << ", ";
  list(out, v.scenes);
  return out << "}";
}

}  // namespace vorlan_core::stats
