#include <vorlan_editor/history.hpp>

#include "invariant_detail.hpp"

#include <algorithm>
#include <iterator>

namespace vorlan_editor::history {

Instant steady_now() {
  return std::chrono::steady_clock::now();
}

namespace {

bool merges_into(const Change& newest, const Change& next) {
  if (newest.kind != ChangeKind::Typing || next.kind != ChangeKind::Typing) return false;
  if (newest.index != next.index || newest.count != 1 || next.count != 1) return false;
  if (next.blocks.size() != 1 || newest.after != next.before) return false;
  // A clock that went backwards counts as no pause at all.
  const auto pause = next.time > newest.time ? next.time - newest.time : Instant::duration{};
  return pause < kMergeWindow;
}

}  // namespace

void History::record(Change change) {
  redo.clear();
  if (mergeable && !undo.empty() && merges_into(undo.back(), change)) {
    // The newest change keeps the blocks from before the first merged edit.
    undo.back().after = change.after;
    undo.back().time = change.time;
  } else {
    undo.push_back(std::move(change));
    if (undo.size() > kMaxUndo) undo.erase(undo.begin());
  }
  mergeable = true;
}

void History::rename_profile_with_last(std::string_view old_name, std::string_view new_name) {
  if (!undo.empty()) undo.back().rename = Rename{std::string(new_name), std::string(old_name)};
  mergeable = false;
}

void History::forget_crossings() {
  const auto tagged =
      std::find_if(undo.rbegin(), undo.rend(), [](const Change& c) { return c.tag != 0; });
  if (tagged != undo.rend()) undo.erase(undo.begin(), tagged.base());
  redo.clear();
  mergeable = false;
}

Change apply(Change change, std::vector<vorlan_core::script::Block>& blocks) {
  const std::uint64_t i = change.index, c = change.count;
  detail::require(i <= blocks.size() && c <= blocks.size() - i, "change range beyond the blocks");
  const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(i);
  const auto last = first + static_cast<std::ptrdiff_t>(c);

  Change inverse;
  inverse.blocks.assign(std::make_move_iterator(first), std::make_move_iterator(last));
  inverse.count = change.blocks.size();
  // Same length: move in place, no block after the range shifts.
  if (c == change.blocks.size()) {
    std::move(change.blocks.begin(), change.blocks.end(), first);
  } else {
    const auto at = blocks.erase(first, last);
    blocks.insert(at, std::make_move_iterator(change.blocks.begin()),
                  std::make_move_iterator(change.blocks.end()));
  }
  inverse.index = i;
  inverse.before = change.after;
  inverse.after = change.before;
  if (change.rename) inverse.rename = Rename{change.rename->to, change.rename->from};
  inverse.time = change.time;
  inverse.tag = change.tag;
  inverse.kind = change.kind;
  return inverse;
}

std::ostream& operator<<(std::ostream& out, ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Typing:
      return out << "Typing";
    case ChangeKind::Delete:
      return out << "Delete";
    case ChangeKind::Structure:
      return out << "Structure";
    case ChangeKind::Edit:
      return out << "Edit";
  }
  return out << "ChangeKind(" << static_cast<int>(kind) << ")";
}

}  // namespace vorlan_editor::history
