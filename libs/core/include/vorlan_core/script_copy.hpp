#pragma once
// Bringing a kept copy of a script up to date: a long script's copy, made again whole, takes far
// longer than finding what changed in it.
#include <vorlan_core/script.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace vorlan_core::script {

// Makes `copy` equal `source`. The blocks before and after the stretch that differs are left as
// they are, and those inside it are assigned in place where they can be, so a copy a few edits
// behind costs a comparison of the blocks and the copying of those edits.
void copy_into(Script& copy, const Script& source);

// What a kept copy lacks of a script whose blocks changed only between its first `before` and
// its last `after` since the two were equal: the blocks between, and each other part of the
// script that differs. Taken from the script, it is applied to the copy elsewhere (on another
// thread), so that starting a copy costs what changed, not the script.
struct ScriptPatch {
  std::size_t before = 0;     // blocks of the copy kept at the start
  std::size_t after = 0;      // and at the end
  std::vector<Block> blocks;  // what takes the place of those between
  std::optional<TitlePage> title_page;
  std::optional<std::vector<Profile>> profiles;
  std::optional<std::vector<WritingDay>> writing;
  std::optional<lang::Vocabulary> vocabulary;
  ScriptSettings settings;
};

// The patch that makes `copy` equal `source`, given that only the blocks past the first `before`
// and before the last `after` changed (either may be past the number of blocks). Reads `copy`
// only for its size and the parts beside the blocks.
ScriptPatch patch_for(const Script& copy, const Script& source, std::size_t before,
                      std::size_t after);
// Applies a patch made for `copy` by patch_for.
void apply(Script& copy, ScriptPatch patch);

}  // namespace vorlan_core::script
