// Scenes as runs of blocks: moving them, omitting them, and putting new
// blocks after a block.
#include <vorlan_editor/structure.hpp>

#include <vorlan_editor/editor.hpp>

#include <algorithm>
#include <iterator>

namespace vorlan_editor {

using K = ElementKind;

namespace structure {

std::vector<SceneRange> scene_ranges(const std::vector<vorlan_core::script::Block>& blocks) {
  std::vector<SceneRange> out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != K::SceneHeading) continue;
    if (!out.empty()) out.back().end = i;
    out.push_back({i, blocks.size()});
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const SceneRange& range) {
  return out << range.start << ".." << range.end;
}

}  // namespace structure

namespace {

using Blocks = std::vector<Block>;

void append(Blocks& out, const Blocks& from, std::size_t start, std::size_t end) {
  out.insert(out.end(), from.begin() + static_cast<std::ptrdiff_t>(start),
             from.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

std::vector<structure::SceneRange> Editor::scene_ranges() const {
  return structure::scene_ranges(script.blocks);
}

bool Editor::move_scene(bool down) {
  const std::size_t b = selection.focus.block;
  const auto ranges = scene_ranges();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].start <= b && b < ranges[i].end) return move_scene_at(i, down);
  }
  return false;
}

bool Editor::move_scene_at(std::size_t scene, bool down) {
  // Trading places with a neighbour is a move to the slot past it.
  if (down) return scene < SIZE_MAX - 2 && move_scene_to(scene, scene + 2);
  return scene > 0 && move_scene_to(scene, scene - 1);
}

bool Editor::move_scene_to(std::size_t i, std::size_t j) {
  const auto ranges = scene_ranges();
  const std::size_t n = ranges.size();
  if (i >= n || j > n || j == i || j == i + 1) return false;
  const Blocks& list = script.blocks;
  const std::size_t s = ranges[i].start, f = ranges[i].end;
  const std::size_t d = j == n ? list.size() : ranges[j].start;

  // The replaced range is lo..hi; in the new run the scene and the blocks it
  // passes over trade places.
  const bool forward = i < j;
  const std::size_t lo = forward ? s : d, hi = forward ? d : f;
  Blocks run;
  run.reserve(hi - lo);
  if (forward) {
    append(run, list, f, d);
    append(run, list, s, f);
  } else {
    append(run, list, s, f);
    append(run, list, d, s);
  }

  Position caret = selection.focus;
  const std::size_t b = caret.block;
  if (b >= lo && b < hi) {
    const bool in_scene = b >= s && b < f;
    if (forward) {
      caret.block = in_scene ? s + (d - f) + (b - s) : s + (b - f);
    } else {
      caret.block = in_scene ? d + (b - s) : d + (f - s) + (b - d);
    }
  }
  replace(lo, hi, std::move(run), caret.block, caret.offset, ChangeKind::Structure);
  // The blocks only traded places (every one carries its own page lock, so the replace took no
  // other): whoever follows a block through the log may know where it went, twins or not.
  if (splices && !splices->empty())
    splices->back() = Splice{lo, hi - lo, hi - lo, forward ? f - s : s - d};
  return true;
}

bool Editor::omit_scene(std::size_t scene, std::string_view heading) {
  const auto ranges = scene_ranges();
  if (scene >= ranges.size()) return false;
  const std::size_t s = ranges[scene].start, f = ranges[scene].end;
  const Blocks& list = script.blocks;

  if (script.numbers_locked()) {
    if (f - s == 1 && list[s].text == heading) return false;
    Block omitted = Block::make(K::SceneHeading, std::string(heading));
    omitted.scene_number = list[s].scene_number;
    replace(s, f, {std::move(omitted)}, s, 0, ChangeKind::Edit);
    return true;
  }
  // The scene's blocks go. A neighbour passes through the replace, so that
  // the caret has a block to land in and the script never empties.
  if (s > 0) {
    Block before = list[s - 1];
    const std::size_t end_of_text = before.text.size();
    replace(s - 1, f, {std::move(before)}, s - 1, end_of_text, ChangeKind::Edit);
  } else if (f < list.size()) {
    Block after = list[f];
    replace(0, f + 1, {std::move(after)}, 0, 0, ChangeKind::Edit);
  } else {
    replace(0, f, {Block::make(K::SceneHeading, "")}, 0, 0, ChangeKind::Edit);
  }
  return true;
}

void Editor::insert_break(std::string_view text) {
  const std::size_t b = selection.focus.block;
  if (b >= script.blocks.size()) return;
  Blocks run;
  run.push_back(script.blocks[b]);
  run.push_back(Block::make(K::Centered, std::string(text)));
  run.push_back(Block::make(K::SceneHeading, ""));
  replace(b, b + 1, std::move(run), b + 2, 0, ChangeKind::Structure);
}

void Editor::insert_blocks_after(std::size_t i, std::vector<Block> blocks) {
  if (i >= script.blocks.size() || blocks.empty()) return;
  const std::size_t last = i + blocks.size();
  const std::size_t end_of_text = blocks.back().text.size();
  blocks.insert(blocks.begin(), script.blocks[i]);
  replace(i, i + 1, std::move(blocks), last, end_of_text, ChangeKind::Structure);
}

}  // namespace vorlan_editor
