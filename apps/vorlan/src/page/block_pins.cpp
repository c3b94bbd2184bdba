#include "page/block_pins.hpp"

#include <algorithm>

#include "app/app.hpp"

namespace vorlan::pins {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;

// The block index each slot's panel names now; none for a closed panel.
std::array<std::optional<std::size_t>, kSlots> named(const App& app) {
  std::array<std::optional<std::size_t>, kSlots> out;
  out[std::size_t(Slot::Note)] = app.note_scene;
  out[std::size_t(Slot::Alternates)] = app.alternates_line;
  out[std::size_t(Slot::TagTray)] = app.tag_tray;
  if (app.comments) {
    out[std::size_t(Slot::CommentLine)] = app.comments->line;
    if (app.comments->editing) out[std::size_t(Slot::CommentEdited)] = app.comments->editing->first;
  }
  return out;
}

void close(App& app, Slot slot) {
  switch (slot) {
    case Slot::Note:
      app.note_scene.reset();
      break;
    case Slot::Alternates:
      app.alternates_line.reset();
      break;
    case Slot::TagTray:
      app.tag_tray.reset();
      app.tray_hover = 6;
      break;
    case Slot::CommentLine:
    case Slot::CommentEdited:
      // The comment typed there would otherwise go to, or rewrite, another line's comments.
      app.comments.reset();
      app.comment_area = area::Content();
      break;
  }
}

void aim(App& app, Slot slot, std::size_t block) {
  switch (slot) {
    case Slot::Note:
      app.note_scene = block;
      break;
    case Slot::Alternates:
      app.alternates_line = block;
      break;
    case Slot::TagTray:
      app.tag_tray = block;
      break;
    case Slot::CommentLine:
      if (app.comments) app.comments->line = block;
      break;
    case Slot::CommentEdited:
      if (app.comments && app.comments->editing) app.comments->editing->first = block;
      break;
  }
}

// Whether the block can still be what the slot's panel shows.
bool fits(const App& app, Slot slot, std::size_t block) {
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size()) return false;
  const Block& b = blocks[block];
  switch (slot) {
    case Slot::Note:
    case Slot::TagTray:
      return b.kind == ElementKind::SceneHeading;
    case Slot::Alternates:
      return !b.alternates.empty();
    case Slot::CommentEdited:
      return app.comments && app.comments->editing &&
             app.comments->editing->second < b.comments.size();
    case Slot::CommentLine:
      return true;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> follow(const Seen& seen, std::size_t count,
                                  const std::vector<Block>& blocks) {
  const std::size_t i = seen.index;
  if (i < blocks.size() && blocks[i] == seen.block) return i;
  std::size_t matches = 0;
  std::optional<std::size_t> found;
  for (std::size_t k = 0; k < blocks.size(); ++k)
    if (blocks[k] == seen.block) {
      ++matches;
      found = k;
    }
  if (matches == 1) return found;
  if (matches > 1) return std::nullopt;  // moved among its twins: which one is it?
  // Changed itself. Only where nothing was added or taken away is it still the block there.
  if (blocks.size() == count && i < blocks.size() && blocks[i].kind == seen.block.kind) return i;
  return std::nullopt;
}

Pinned pin(const App& app) {
  Pinned out{app.document_count, app.editor.revision, app.editor.script.blocks.size(), {}};
  const auto& blocks = app.editor.script.blocks;
  const auto now = named(app);
  for (std::size_t k = 0; k < kSlots; ++k)
    if (now[k] && *now[k] < blocks.size()) out.seen[k] = Seen{*now[k], blocks[*now[k]]};
  return out;
}

void follow_blocks(App& app, const Pinned& before) {
  const bool other_document = before.document != app.document_count;
  const bool changed = before.revision != app.editor.revision;
  if (!other_document && !changed) return;
  const auto& blocks = app.editor.script.blocks;
  const auto now = named(app);
  for (std::size_t k = 0; k < kSlots; ++k) {
    const auto& seen = before.seen[k];
    // A panel opened or aimed anew by the message names its block as it stands.
    if (!now[k] || !seen || seen->index != *now[k]) continue;
    const auto slot = Slot(k);
    const auto to = other_document ? std::nullopt : follow(*seen, before.count, blocks);
    if (!to) {
      close(app, slot);
      continue;
    }
    aim(app, slot, *to);
  }
  // Every panel still open shows a block it can show.
  const auto aimed = named(app);
  for (std::size_t k = 0; k < kSlots; ++k)
    if (aimed[k] && !fits(app, Slot(k), *aimed[k])) close(app, Slot(k));
}

}  // namespace vorlan::pins
