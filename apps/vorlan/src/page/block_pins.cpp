#include "page/block_pins.hpp"

#include <algorithm>
#include <limits>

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
  if (app.ai.pending && app.ai.pending->document == app.document_count)
    out[std::size_t(Slot::Asked)] = app.ai.pending->block;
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
    case Slot::Asked:
      // The words asked about are nowhere to be told apart: the answer finds them gone, and says
      // so.
      if (app.ai.pending) app.ai.pending->block = std::numeric_limits<std::size_t>::max();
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
    case Slot::Asked:
      if (app.ai.pending) app.ai.pending->block = block;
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
    case Slot::Asked:
      return true;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> follow(const Seen& seen, std::span<const vorlan_editor::Splice> splices,
                                  const std::vector<Block>& blocks) {
  // Where the block stands while no splice has replaced it; once one has, the run [lo, hi) it
  // may stand in, and its own place while every splice that replaced it kept the count.
  std::optional<std::size_t> exact = seen.index;
  std::size_t lo = 0, hi = 0;
  std::optional<std::size_t> own;
  for (const auto& s : splices) {
    const std::size_t end = s.start + s.removed;
    // Where a block at `at`, outside the run or moved within it, stands after the splice.
    const auto moved = [&](std::size_t at) -> std::optional<std::size_t> {
      if (at < s.start) return at;
      if (at >= end) return at - s.removed + s.added;
      if (s.turn == 0) return std::nullopt;
      return at < s.start + s.turn ? at + (s.removed - s.turn) : at - s.turn;
    };
    if (exact) {
      if (const auto to = moved(*exact)) {
        exact = to;
        continue;
      }
      lo = s.start;
      hi = s.start + s.added;
      own = s.removed == s.added ? exact : std::nullopt;
      exact.reset();
      continue;
    }
    if (own) {
      if (const auto to = moved(*own))
        own = to;
      else if (s.removed != s.added)
        own.reset();
    }
    if (hi <= s.start) continue;
    if (lo >= end) {
      lo = lo - s.removed + s.added;
      hi = hi - s.removed + s.added;
      continue;
    }
    hi = hi > end ? hi - s.removed + s.added : s.start + s.added;
    lo = std::min(lo, s.start);
  }
  if (exact) return *exact < blocks.size() ? exact : std::nullopt;
  hi = std::min(hi, blocks.size());
  std::size_t matches = 0;
  std::optional<std::size_t> found;
  for (std::size_t k = lo; k < hi; ++k)
    if (blocks[k] == seen.block) {
      ++matches;
      found = k;
    }
  if (matches == 1) return found;
  if (matches > 1) return std::nullopt;  // among its twins: which one is it?
  if (own && *own < blocks.size() && blocks[*own].kind == seen.block.kind) return own;
  return std::nullopt;
}

Pinned pin(const App& app) {
  Pinned out{app.document_count,
             app.editor.revision,
             app.editor.splices ? app.editor.splices->size() : 0,
             {}};
  const auto& blocks = app.editor.script.blocks;
  const auto now = named(app);
  for (std::size_t k = 0; k < kSlots; ++k)
    if (now[k] && *now[k] < blocks.size()) out.seen[k] = Seen{*now[k], blocks[*now[k]]};
  return out;
}

bool listen(App& app) {
  if (app.editor.splices) return false;
  app.editor.splices.emplace();
  return true;
}

void stop_listening(App& app, bool outer) {
  if (outer) app.editor.splices.reset();
}

void follow_blocks(App& app, const Pinned& before) {
  const bool other_document = before.document != app.document_count;
  const bool changed = before.revision != app.editor.revision;
  if (!other_document && !changed) return;
  const auto& blocks = app.editor.script.blocks;
  // The splices the message made. Without the log, any block may have changed: the one equal to
  // the block seen is it, or the block at its place that was written in.
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max() / 4;
  static const std::vector<vorlan_editor::Splice> kUnknown{{0, kAll, kAll}};
  const auto& log = app.editor.splices;
  const std::span<const vorlan_editor::Splice> made =
      log && log->size() >= before.splices
          ? std::span<const vorlan_editor::Splice>(*log).subspan(before.splices)
          : std::span<const vorlan_editor::Splice>(kUnknown);
  const auto now = named(app);
  for (std::size_t k = 0; k < kSlots; ++k) {
    const auto& seen = before.seen[k];
    // A panel opened or aimed anew by the message names its block as it stands.
    if (!now[k] || !seen || seen->index != *now[k]) continue;
    const auto slot = Slot(k);
    const auto to = other_document ? std::nullopt : follow(*seen, made, blocks);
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
