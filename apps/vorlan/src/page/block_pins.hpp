#pragma once
// The blocks that panels and overlays name: the scene note, the alternates popover, the colour
// tray, the comments panel's line and the comment being edited; and the paragraph an assistant
// request under way was asked about, whose answer goes there. Each is followed through every
// message, whatever it changed (typing, a scene moved by command, key, rail or board, undo): a
// panel whose block moved goes with it; one whose block is gone, can no longer be told apart
// from another, or belonged to the document or episode shown before, closes. None is ever left
// naming whatever block now stands at its old index.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <vorlan_core/script.hpp>
#include <vorlan_editor/counts.hpp>

namespace vorlan {
struct App;
}

namespace vorlan::pins {

// A block as a panel saw it.
struct Seen {
  std::size_t index = 0;
  vorlan_core::script::Block block;
};

// The slots of the panels that name a block.
// Asked: the paragraph an assistant request under way was asked about.
enum class Slot : std::uint8_t { Note = 0, Alternates, TagTray, CommentLine, CommentEdited, Asked };
inline constexpr std::size_t kSlots = 6;

// What the open panels saw before a message.
struct Pinned {
  std::uint64_t document = 0;  // App::document_count
  std::uint64_t revision = 0;  // the editor's change counter
  std::size_t splices = 0;     // the editor's splice log's length
  std::array<std::optional<Seen>, kSlots> seen;
};

// Where the block seen stands after `splices`, made in that order, gave `blocks`. A block no
// splice replaced is where the splices moved it (a move of blocks moves it too). One a splice
// replaced is the one block equal to it among those put in its place; where none equals it, the
// block at its own place, of its kind, when every such splice kept the count (it was written
// in). Anything else, twins among those blocks too, is none: a look-alike is never taken for it.
std::optional<std::size_t> follow(const Seen& seen, std::span<const vorlan_editor::Splice> splices,
                                  const std::vector<vorlan_core::script::Block>& blocks);

// Before a message: the blocks the open panels name.
Pinned pin(const App& app);
// After it: each panel that still names the block it named before follows it, or closes.
void follow_blocks(App& app, const Pinned& before);

// Around a message: engages the editor's splice log for the outermost message and lets it go
// after; a message handled inside another reads the same log.
bool listen(App& app);
void stop_listening(App& app, bool outer);

}  // namespace vorlan::pins
