#pragma once
// The editor's per-block counts: a tally of the blocks as of one revision,
// the blocks changed since (one range covering every change) and what the
// character and place lists last handed out have missed.
#include <vorlan_core/script.hpp>
#include <vorlan_core/tally.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorlan_editor {

// `removed` blocks of the tally at `start` gave way to `added` blocks of the script. For a move
// of blocks (`turn` > 0) the blocks are the same ones: the first `turn` went to the end of the
// run, the rest came up before them.
struct Splice {
  std::size_t start = 0;
  std::size_t removed = 0;
  std::size_t added = 0;
  std::size_t turn = 0;
  friend bool operator==(const Splice&, const Splice&) = default;
};

// The splice of `was` (the blocks from `start`) by `now`, as one who follows a block reads it:
// the blocks at either end of the run that came out as they went in, at the same places (a
// neighbour passed through a replace), are no part of it.
Splice trimmed(std::size_t start, std::span<const vorlan_core::script::Block> was,
               std::span<const vorlan_core::script::Block> now);

// The one splice that does what `first` and then `second` did.
Splice merged(const Splice& first, const Splice& second);

struct Counts {
  std::optional<std::uint64_t> revision;  // the tally's; none before the first count
  vorlan_core::stats::Tally tally;
  std::optional<Splice> pending;  // since the tally's revision
  std::uint64_t pending_to = 0;   // the revision the pending splice leads to
  bool lost = false;              // a change came without a splice: count afresh
  // When the pending splice is the one block `block` put back as the same kind of block (neither
  // a cue nor a heading), its words as counted around the edits: a key in a long paragraph does
  // not count the whole paragraph again.
  struct Reworded {
    std::size_t block = 0;
    std::uint32_t words = 0;
  };
  std::optional<Reworded> reworded;
  bool renamed = false;  // a profile took another name since the tally
  // Since the character list was made at revision `cast_since`: whether
  // anything but the words of speech lines changed, and those lines' changes
  // (block, words gained).
  std::uint64_t cast_since = 0;
  bool cast_reshaped = true;
  std::vector<std::pair<std::size_t, std::int64_t>> speech_words;
  std::uint64_t places_since = 0;  // likewise for the place list
  bool places_changed = true;
  // The headings that came to name another place (or none) in edits that kept every block where
  // it was, in order: the place list follows them, as a letter typed into a heading does not
  // make the list of a long script afresh. Places are the tally's numbers, kNoText for none.
  struct PlaceMove {
    std::size_t block = 0;
    std::uint32_t was = vorlan_core::stats::kNoText;
    std::uint32_t now = vorlan_core::stats::kNoText;
  };
  std::vector<PlaceMove> place_moves;
};

}  // namespace vorlan_editor
