// The word count and the character and place lists, brought up to date from
// the blocks changed since they were last made.
#include <vorlan_editor/editor.hpp>

#include <vorlan_core/tally.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace vorlan_editor {
namespace {

namespace stats = vorlan_core::stats;
using stats::BlockTally;

// More word changes than this since the character list was made: make it afresh.
constexpr std::size_t kMaxSpeechChanges = 256;
// Likewise for headings that name another place since the place list was made.
constexpr std::size_t kMaxPlaceMoves = 64;

bool speech_line(ElementKind kind) {
  return kind == ElementKind::Dialogue || kind == ElementKind::Lyric;
}

// Applies the pending splice to the tally, noting for the lists what it changed.
void follow(Counts& counts, const Script& script, const Splice& splice) {
  if (splice.removed != splice.added) {
    stats::splice(counts.tally, script, splice.start, splice.removed, splice.added);
    counts.cast_reshaped = true;
    counts.places_changed = true;
    return;
  }
  const auto first = counts.tally.blocks.begin() + static_cast<std::ptrdiff_t>(splice.start);
  const std::vector<BlockTally> old(first, first + static_cast<std::ptrdiff_t>(splice.removed));
  if (counts.reworded && splice == Splice{counts.reworded->block, 1, 1}) {
    BlockTally& block = counts.tally.blocks[splice.start];
    counts.tally.words = counts.tally.words - block.words + counts.reworded->words;
    block.words = counts.reworded->words;
  } else if (stats::splice(counts.tally, script, splice.start, splice.removed, splice.added)) {
    counts.cast_reshaped = true;
    counts.places_changed = true;
    return;
  }
  for (std::size_t k = 0; k < old.size(); ++k) {
    const BlockTally& was = old[k];
    const BlockTally& now = counts.tally.blocks[splice.start + k];
    if (was.kind != now.kind || was.name != now.name) counts.cast_reshaped = true;
    const auto place_of = [](const BlockTally& b) {
      return b.kind == ElementKind::SceneHeading ? b.place : stats::kNoText;
    };
    if (place_of(was) != place_of(now))
      counts.place_moves.push_back({splice.start + k, place_of(was), place_of(now)});
    if (was.words != now.words && speech_line(now.kind) && !counts.cast_reshaped)
      counts.speech_words.emplace_back(splice.start + k,
                                       std::int64_t(now.words) - std::int64_t(was.words));
  }
  if (counts.speech_words.size() > kMaxSpeechChanges) counts.cast_reshaped = true;
  if (counts.place_moves.size() > kMaxPlaceMoves) counts.places_changed = true;
}

// The place list `list` after the headings' moves, in the order a whole count gives: by scenes,
// most first, and ties in the order of their first scene.
void move_places(std::vector<stats::LocationStats>& list, const Counts& counts) {
  const auto& texts = counts.tally.places.texts;
  const auto entry = [&](std::uint32_t place) {
    return std::ranges::find(list, texts[place], &stats::LocationStats::location);
  };
  for (const auto& move : counts.place_moves) {
    const auto block = std::uint64_t(move.block);
    if (move.was != stats::kNoText) {
      if (const auto found = entry(move.was); found != list.end()) {
        auto& scenes = found->scenes;
        if (const auto at = std::ranges::lower_bound(scenes, block);
            at != scenes.end() && *at == block)
          scenes.erase(at);
        if (scenes.empty()) list.erase(found);
      }
    }
    if (move.now != stats::kNoText) {
      auto found = entry(move.now);
      if (found == list.end()) {
        list.push_back({texts[move.now], {}});
        found = list.end() - 1;
      }
      auto& scenes = found->scenes;
      scenes.insert(std::ranges::lower_bound(scenes, block), block);
    }
  }
  std::ranges::sort(list, [](const stats::LocationStats& a, const stats::LocationStats& b) {
    if (a.scenes.size() != b.scenes.size()) return a.scenes.size() > b.scenes.size();
    return a.scenes.front() < b.scenes.front();
  });
}

void refresh(const Editor& editor) {
  Counts& counts = editor.counts;
  if (counts.revision == editor.revision) return;
  const bool follows =
      counts.revision && !counts.lost &&
      (counts.pending ? counts.pending_to == editor.revision : *counts.revision == editor.revision);
  if (follows && counts.pending) {
    follow(counts, editor.script, *counts.pending);
  } else if (!follows) {
    counts.tally = stats::tally(editor.script);
    counts.cast_reshaped = true;
    counts.places_changed = true;
  }
  if (counts.renamed) counts.cast_reshaped = true;
  if (counts.cast_reshaped) counts.speech_words.clear();
  if (counts.places_changed) counts.place_moves.clear();
  counts.revision = editor.revision;
  counts.pending.reset();
  counts.reworded.reset();
  counts.lost = false;
  counts.renamed = false;
}

// The speaker entry of `list` whose speech holds block `line`; none when the
// line belongs to no named cue.
stats::CharacterStats* speaker_of(std::vector<stats::CharacterStats>& list,
                                  const std::vector<BlockTally>& blocks, std::size_t line) {
  std::size_t j = line;
  while (j-- > 0) {
    const BlockTally& b = blocks[j];
    if (b.kind == ElementKind::Parenthetical || speech_line(b.kind)) continue;
    if (b.kind != ElementKind::Character || b.name == stats::kNoText) return nullptr;
    for (auto& entry : list)
      if (std::binary_search(entry.cues.begin(), entry.cues.end(), std::uint64_t(j))) return &entry;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

Splice trimmed(std::size_t start, std::span<const vorlan_core::script::Block> was,
               std::span<const vorlan_core::script::Block> now) {
  const std::size_t both = std::min(was.size(), now.size());
  std::size_t front = 0;
  while (front < both && was[front] == now[front]) ++front;
  std::size_t back = 0;
  while (front + back < both && was[was.size() - 1 - back] == now[now.size() - 1 - back]) ++back;
  return Splice{start + front, was.size() - front - back, now.size() - front - back};
}

Splice merged(const Splice& first, const Splice& second) {
  // Between the two the script's blocks first.start..first.start+first.added
  // are the changed ones; the union with the second's range covers both.
  const std::size_t lo = std::min(first.start, second.start);
  const std::size_t hi = std::max(first.start + first.added, second.start + second.removed);
  return Splice{lo, hi - lo - first.added + first.removed, hi - lo - second.removed + second.added};
}

void Editor::note_splice(std::size_t start, std::size_t removed, std::size_t added, bool renamed) {
  counts.reworded.reset();
  if (splices) splices->push_back(Splice{start, removed, added});
  if (!counts.revision) return;  // the first count reads every block anyway
  const std::uint64_t from = counts.pending ? counts.pending_to : *counts.revision;
  if (from != revision) counts.lost = true;
  if (counts.lost) return;
  const Splice splice{start, removed, added};
  counts.pending = counts.pending ? merged(*counts.pending, splice) : splice;
  counts.pending_to = revision + 1;
  counts.renamed = counts.renamed || renamed;
}

std::optional<std::uint32_t> Editor::words_before_edit(std::size_t index) const {
  if (!counts.revision || counts.lost || counts.renamed) return std::nullopt;
  if (!counts.pending) {
    if (*counts.revision != revision || index >= counts.tally.blocks.size()) return std::nullopt;
    return counts.tally.blocks[index].words;
  }
  if (counts.pending_to != revision || !counts.reworded || *counts.pending != Splice{index, 1, 1})
    return std::nullopt;
  return counts.reworded->words;
}

namespace {

// Whether the counts may take block `index`'s words from the words it had and the stretch an edit
// changed: a long block of the same kind, neither a cue nor a heading, whose change is the one
// pending.
bool may_reword(const Counts& counts, std::uint64_t revision, std::size_t index,
                std::optional<std::uint32_t> was_words, ElementKind was_kind, const Block& now) {
  // Below this length the block is counted whole when the counts are next read.
  constexpr std::size_t kLong = 4096;
  if (!was_words || *was_words == std::numeric_limits<std::uint32_t>::max() ||
      now.text.size() < kLong || was_kind != now.kind || now.kind == ElementKind::Character ||
      now.kind == ElementKind::SceneHeading)
    return false;
  return counts.pending && *counts.pending == Splice{index, 1, 1} &&
         counts.pending_to == revision + 1;
}

Counts::Reworded reworded(std::size_t index, std::size_t words) {
  return {index, static_cast<std::uint32_t>(
                     std::min<std::size_t>(words, std::numeric_limits<std::uint32_t>::max()))};
}

}  // namespace

void Editor::note_reworded(std::size_t index, std::optional<std::uint32_t> was_words,
                           const Block& was, const Block& now) {
  if (!may_reword(counts, revision, index, was_words, was.kind, now)) return;
  counts.reworded =
      reworded(index, vorlan_core::text::word_count_after(was.text, *was_words, now.text));
}

void Editor::note_reworded(std::size_t index, std::optional<std::uint32_t> was_words,
                           ElementKind was_kind, const Block& now, std::size_t at,
                           std::string_view removed, std::size_t inserted) {
  if (!may_reword(counts, revision, index, was_words, was_kind, now)) return;
  counts.reworded = reworded(
      index, vorlan_core::text::word_count_after_edit(now.text, *was_words, at, removed, inserted));
}

std::uint64_t Editor::word_count() const {
  if (!word_count_cache || word_count_cache->first != revision) {
    refresh(*this);
    word_count_cache = {revision, counts.tally.words};
  }
  return word_count_cache->second;
}

std::uint64_t Editor::selected_word_count() const {
  if (selection.is_collapsed()) return 0;
  refresh(*this);
  const auto& blocks = script.blocks;
  const auto& tallied = counts.tally.blocks;
  const std::size_t n = blocks.size();
  const Position s = selection.start(), e = selection.end();
  if (s.block >= n) return 0;
  // Blocks are joined by a line break, which parts words as a space does: the count is the sum
  // of the blocks' counts, the whole ones' taken from the tallies.
  const auto part = [&](std::size_t b, std::size_t from, std::size_t to) -> std::uint64_t {
    const std::string& t = blocks[b].text;
    from = std::min(from, t.size());
    to = std::min(to, t.size());
    if (from == 0 && to == t.size() && b < tallied.size()) return tallied[b].words;
    return to > from ? vorlan_core::text::word_count(std::string_view(t).substr(from, to - from))
                     : 0;
  };
  const std::size_t last = std::min(e.block, n - 1);
  const std::size_t last_to = e.block < n ? e.offset : std::string::npos;
  if (s.block == last) return part(s.block, s.offset, last_to);
  // The blocks between the ends from running sums of the tallies, made once a revision: a
  // selection moved by a key costs its ends.
  auto& sums = word_sums_cache;
  if (!sums || sums->first != revision || sums->second.size() != n + 1 || tallied.size() != n) {
    std::vector<std::uint64_t> running(n + 1, 0);
    for (std::size_t b = 0; b < n; ++b)
      running[b + 1] =
          running[b] + (b < tallied.size() ? tallied[b].words : part(b, 0, std::string::npos));
    sums = {revision, std::move(running)};
  }
  const auto& running = sums->second;
  return part(s.block, s.offset, std::string::npos) + (running[last] - running[s.block + 1]) +
         part(last, 0, last_to);
}

SharedList<stats::CharacterStats> Editor::characters() const {
  if (characters_cache && characters_cache->first == revision) return characters_cache->second;
  refresh(*this);
  const bool follows = characters_cache && characters_cache->second &&
                       characters_cache->first == counts.cast_since && !counts.cast_reshaped;
  if (follows && counts.speech_words.empty()) {
    characters_cache->first = revision;
  } else if (follows) {
    auto list = *characters_cache->second;
    for (const auto& [line, gained] : counts.speech_words)
      if (auto* entry = speaker_of(list, counts.tally.blocks, line))
        entry->words = std::uint64_t(std::int64_t(entry->words) + gained);
    stats::sort_characters(list);
    characters_cache = {
        revision, std::make_shared<const std::vector<stats::CharacterStats>>(std::move(list))};
  } else {
    characters_cache = {revision, std::make_shared<const std::vector<stats::CharacterStats>>(
                                      stats::characters(script, counts.tally))};
  }
  counts.cast_since = revision;
  counts.cast_reshaped = false;
  counts.speech_words.clear();
  return characters_cache->second;
}

SharedList<stats::LocationStats> Editor::locations() const {
  if (locations_cache && locations_cache->first == revision) return locations_cache->second;
  refresh(*this);
  const bool follows = locations_cache && locations_cache->second &&
                       locations_cache->first == counts.places_since && !counts.places_changed;
  if (follows && counts.place_moves.empty()) {
    locations_cache->first = revision;
  } else if (follows) {
    auto list = *locations_cache->second;
    move_places(list, counts);
    locations_cache = {revision,
                       std::make_shared<const std::vector<stats::LocationStats>>(std::move(list))};
  } else {
    locations_cache = {revision, std::make_shared<const std::vector<stats::LocationStats>>(
                                     stats::locations(counts.tally))};
  }
  counts.places_since = revision;
  counts.places_changed = false;
  counts.place_moves.clear();
  return locations_cache->second;
}

}  // namespace vorlan_editor
