#pragma once
// The undo history: changes that put a run of blocks back, with the
// selections around them, typing merged into one step, a bounded list.
#include <vorlan_core/script.hpp>
#include <vorlan_editor/selection.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace vorlan_editor::history {

using Instant = std::chrono::steady_clock::time_point;
// The source of change times; tests hand in a clock of their own.
using Clock = std::function<Instant()>;
Instant steady_now();

// What made a change; stored, so the numbers are fixed.
enum class ChangeKind : std::uint8_t {
  Typing = 0,
  Delete = 1,
  Structure = 2,
  Edit = 3,
};

// Applying the change gives the profile named `from` the name `to`.
struct Rename {
  std::string from;
  std::string to;
  friend bool operator==(const Rename&, const Rename&) = default;
};

// Applying it gives the bytes [at, at + length) of a block's text way to `text`, and the block
// these marks, kind and revision level: one block changed in place, kept without a copy of it.
struct TextEdit {
  std::uint64_t at = 0;
  std::uint64_t length = 0;
  std::string text;
  vorlan_core::script::Marks marks;
  vorlan_core::element::ElementKind kind = vorlan_core::element::ElementKind::Action;
  std::optional<std::uint8_t> revision;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

// Applying a change removes `count` blocks at `index` and puts `blocks` there; or, with `edit`,
// changes block `index` (`count` is 1, `blocks` empty) in place.
struct Change {
  std::vector<vorlan_core::script::Block> blocks;
  std::optional<TextEdit> edit;
  std::optional<Rename> rename;
  Instant time{};
  std::uint64_t index = 0;
  std::uint64_t count = 0;
  Selection before;
  Selection after;
  std::uint64_t tag = 0;  // 0, or the serial step that also rewrote other episodes
  ChangeKind kind = ChangeKind::Typing;
  // The number of blocks applying the change puts where `count` were.
  std::size_t puts() const { return edit ? 1 : blocks.size(); }
  friend bool operator==(const Change&, const Change&) = default;
};

inline constexpr std::size_t kMaxUndo = 1000;
// Keystrokes closer together than this merge into one undo step.
inline constexpr std::chrono::nanoseconds kMergeWindow = std::chrono::milliseconds(1500);

struct History {
  // Oldest first. Double-ended, so that dropping the oldest at the cap moves
  // no other change.
  std::deque<Change> undo;
  std::deque<Change> redo;
  bool mergeable = false;  // the next typing change may merge into the newest

  // Empties redo, merges or appends (dropping the oldest past the cap), and
  // leaves the history mergeable. `now` is the script's blocks after the
  // change, which an edit in place merges with.
  void record(Change change, std::span<const vorlan_core::script::Block> now = {});
  // The newest undo change renames `new_name` back to `old_name` when undone.
  void rename_profile_with_last(std::string_view old_name, std::string_view new_name);
  // Drops the newest tagged change and everything older, and all of redo.
  void forget_crossings();
  friend bool operator==(const History&, const History&) = default;
};

// Applies `edit` to `block` and returns the edit that puts the block back. An edit beyond the
// block's text is a broken invariant.
TextEdit apply(TextEdit edit, vorlan_core::script::Block& block);

// Applies `change` to `blocks` and returns its inverse. A range beyond the
// blocks (or an edit beyond its block's text) is a broken invariant.
Change apply(Change change, std::vector<vorlan_core::script::Block>& blocks);

std::ostream& operator<<(std::ostream& out, ChangeKind kind);

}  // namespace vorlan_editor::history
