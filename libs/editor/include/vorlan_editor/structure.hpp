#pragma once
// Scenes as runs of blocks, and the values the editor's structure, lock and
// annotation operations take: scene ranges, page anchors, the texts of an
// omitted scene and of a commercial break.
#include <vorlan_core/script.hpp>

#include <cstddef>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlan_editor::structure {

// Blocks start..end of one scene, end exclusive; start is its heading.
struct SceneRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const SceneRange&, const SceneRange&) = default;
};

// One scene per heading, in order. Blocks ahead of the first heading belong
// to no scene.
std::vector<SceneRange> scene_ranges(const std::vector<vorlan_core::script::Block>& blocks);

// The block that starts a numbered page, and the label printed on it.
using PageAnchor = std::pair<std::size_t, vorlan_core::script::PageLock>;

// What the omit and break commands write, by the direction of the text.
inline constexpr std::string_view kOmitted = "OMITTED";
inline constexpr std::string_view kOmittedRtl = "حذف شدہ";
inline constexpr std::string_view kBreak = "BREAK";
inline constexpr std::string_view kBreakRtl = "وقفہ";

std::ostream& operator<<(std::ostream& out, const SceneRange& range);

}  // namespace vorlan_editor::structure
