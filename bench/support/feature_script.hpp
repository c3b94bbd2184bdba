#pragma once
// Realistic test data for benchmarks: a feature-length screenplay and a copy
// of it with a writer's scattered edits. Deterministic for a given seed.
#include <vorlan_core/script.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlan_bench {

// About `blocks` paragraphs (3,000 is a feature of some 110 pages): scenes of
// a heading, action, and speeches of a cast of a dozen with parentheticals,
// the odd transition, and a few Urdu lines.
vorlan_core::script::Script feature_script(std::size_t blocks = 3000, std::uint32_t seed = 1);

// `n` short scenes of a heading, an action and a speech, every fourth heading with a note.
vorlan_core::script::Script short_scenes(std::size_t n);

// `copies` different feature scripts of `blocks` paragraphs each, one after
// the other, as a season of episodes typeset together.
vorlan_core::script::Script season_script(std::size_t copies, std::size_t blocks = 3000);

// `blocks` after `edits` edits spread over the whole list: words changed in a
// line, a paragraph added, one removed, one moved, one split in two.
std::vector<vorlan_core::script::Block> scattered_edits(
    const std::vector<vorlan_core::script::Block>& blocks, std::size_t edits = 24,
    std::uint32_t seed = 2);

}  // namespace vorlan_bench
