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
  if (next.puts() != 1 || newest.after != next.before) return false;
  // A clock that went backwards counts as no pause at all.
  const auto pause = next.time > newest.time ? next.time - newest.time : Instant::duration{};
  return pause < kMergeWindow;
}

// The one edit of `now` that does what `first` and then `second` do. Only the
// stretch between the two is copied: adjacent keys keep what they typed over.
TextEdit composed(const TextEdit& first, TextEdit second, std::string_view now) {
  // In the text between the two edits, `first`'s bytes are [first.at, put)
  // and `second` takes [second.at, second.at + second.length).
  const std::size_t put = first.at + first.text.size();
  const std::size_t lo = std::min<std::size_t>(first.at, second.at);
  const std::size_t hi = std::max<std::size_t>(second.at + second.length, put);
  const std::size_t now_hi = hi - first.text.size() + first.length;
  detail::require(now_hi <= now.size(), "edit beyond its block's text");
  std::string between(now.substr(lo, first.at - lo));
  between += first.text;
  between += now.substr(first.at + first.length, hi - put);
  between.replace(second.at - lo, second.length, second.text);
  second.at = lo;
  second.length = now_hi - lo;
  second.text = std::move(between);
  return second;
}

// `newest` made to undo `next` too: it goes on putting back the block from
// before the first merged edit.
void merge(Change& newest, Change next, std::span<const vorlan_core::script::Block> now) {
  newest.after = next.after;
  newest.time = next.time;
  if (!newest.edit) return;  // whole blocks put back whatever the block became
  if (!next.edit) {
    // The block as the newest change found it, then the newest's own edit.
    auto& block = next.blocks.front();
    (void)apply(std::move(*newest.edit), block);
    newest.blocks = std::move(next.blocks);
    newest.edit.reset();
    return;
  }
  newest.edit = composed(*next.edit, std::move(*newest.edit), now[newest.index].text);
}

bool can_merge(const Change& newest, const Change& next,
               std::span<const vorlan_core::script::Block> now) {
  if (!merges_into(newest, next)) return false;
  // Two edits in place are joined over the block as it is now.
  return !newest.edit || !next.edit || newest.index < now.size();
}

}  // namespace

void History::record(Change change, std::span<const vorlan_core::script::Block> now) {
  redo.clear();
  if (mergeable && !undo.empty() && can_merge(undo.back(), change, now)) {
    merge(undo.back(), std::move(change), now);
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

TextEdit apply(TextEdit edit, vorlan_core::script::Block& block) {
  detail::require(edit.at <= block.text.size() && edit.length <= block.text.size() - edit.at,
                  "edit beyond its block's text");
  TextEdit back{
      edit.at,    edit.text.size(), block.text.substr(edit.at, edit.length), std::move(block.marks),
      block.kind, block.revision};
  block.text.replace(edit.at, edit.length, edit.text);
  block.marks = std::move(edit.marks);
  block.kind = edit.kind;
  block.revision = edit.revision;
  return back;
}

Change apply(Change change, std::vector<vorlan_core::script::Block>& blocks) {
  const std::uint64_t i = change.index, c = change.count;
  detail::require(i <= blocks.size() && c <= blocks.size() - i, "change range beyond the blocks");
  const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(i);
  const auto last = first + static_cast<std::ptrdiff_t>(c);

  Change inverse;
  if (change.edit) {
    detail::require(c == 1, "an edit in place changes one block");
    inverse.edit = apply(std::move(*change.edit), *first);
    inverse.count = 1;
  } else {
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
