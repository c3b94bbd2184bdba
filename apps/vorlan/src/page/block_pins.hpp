#pragma once
// The blocks that panels and overlays name: the scene note, the alternates popover, the colour
// tray, the comments panel's line and the comment being edited. Each is followed through every
// message, whatever it changed (typing, a scene moved by command, key, rail or board, undo): a
// panel whose block moved goes with it; one whose block is gone, can no longer be told apart
// from another, or belonged to the document or episode shown before, closes. None is ever left
// naming whatever block now stands at its old index.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <vorlan_core/script.hpp>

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
enum class Slot : std::uint8_t { Note = 0, Alternates, TagTray, CommentLine, CommentEdited };
inline constexpr std::size_t kSlots = 5;

// What the open panels saw before a message.
struct Pinned {
  std::uint64_t document = 0;  // App::document_count
  std::uint64_t revision = 0;  // the editor's change counter
  std::size_t count = 0;       // blocks in the script
  std::array<std::optional<Seen>, kSlots> seen;
};

// Where the block seen among `count` blocks stands in `blocks`: where it was when it is still
// there, else the one block equal to it; where it was when no block equals it but the script
// kept its length and that place holds a block of its kind (it was written in); otherwise none.
std::optional<std::size_t> follow(const Seen& seen, std::size_t count,
                                  const std::vector<vorlan_core::script::Block>& blocks);

// Before a message: the blocks the open panels name.
Pinned pin(const App& app);
// After it: each panel that still names the block it named before follows it, or closes.
void follow_blocks(App& app, const Pinned& before);

}  // namespace vorlan::pins
