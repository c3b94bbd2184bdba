// Selecting a match, replacing a set of matches, and renaming a character
// everywhere, each replacement one undoable step.
#include <vorlan_editor/editor.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace vorlan_editor {

namespace emphasis = vorlan_core::emphasis;
namespace text = vorlan_core::text;
using find::Match;

void Editor::select_match(const Match& m) {
  typing_style.reset();
  const Position start = clamped(m.block, m.start);
  const Position end = clamped(m.block, m.end);
  selection = {start, end};
  history.mergeable = false;
}

namespace {

// Replaces blocks lo..=hi by copies with the matches applied, last to first.
// `with` gives the replacement of one match from its matched text.
template <class With>
void apply_matches(Editor& editor, std::span<const Match> matches, With with) {
  std::size_t lo = SIZE_MAX, hi = 0;
  for (const Match& m : matches) {
    lo = std::min(lo, m.block);
    hi = std::max(hi, m.block);
  }
  std::vector<Block> copies(editor.script.blocks.begin() + static_cast<std::ptrdiff_t>(lo),
                            editor.script.blocks.begin() + static_cast<std::ptrdiff_t>(hi + 1));
  for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
    Block& b = copies[m->block - lo];
    // Offsets gone stale (a list made before an edit) are skipped, never
    // allowed to cut a character.
    if (m->start > m->end || m->end > b.text.size() || !text::is_boundary(b.text, m->start) ||
        !text::is_boundary(b.text, m->end)) {
      continue;
    }
    const std::string replacement =
        with(std::string_view(b.text).substr(m->start, m->end - m->start));
    b.marks = emphasis::after_delete(b.marks, m->start, m->end);
    b.text.replace(m->start, m->end - m->start, replacement);
    b.marks = emphasis::after_insert(b.marks, m->start, replacement.size());
  }
  const Position caret = editor.selection.focus;
  editor.replace(lo, hi + 1, std::move(copies), caret.block, caret.offset, ChangeKind::Edit);
}

}  // namespace

void Editor::replace_matches(std::span<const Match> matches, std::string_view replacement) {
  std::vector<Match> kept;
  std::copy_if(matches.begin(), matches.end(), std::back_inserter(kept),
               [&](const Match& m) { return m.block < script.blocks.size(); });
  if (kept.empty()) return;
  apply_matches(*this, kept, [&](std::string_view) { return std::string(replacement); });
}

std::uint64_t Editor::rename_character(std::string_view old_raw, std::string_view new_raw) {
  const std::string old_name(text::trim(old_raw));
  const std::string new_name(text::trim(new_raw));
  if (old_name.empty() || new_name.empty() || old_name == new_name) return 0;

  const find::FindOptions options{true, false, find::FindScope::All};
  std::vector<Match> kept;
  for (const Match& m : find::find_all(script, old_name, options)) {
    const Block& b = script.blocks[m.block];
    if (b.kind != ElementKind::Character) {
      kept.push_back(m);
      continue;
    }
    // In a cue only the cue's own name, so that an extension after it stays
    // and a cue naming several people is left alone.
    const std::size_t name_at = b.text.size() - text::trim_start(b.text).size();
    if (m.start == name_at &&
        text::equals_ignore_ascii_case(vorlan_core::script::character_name(b.text), old_name)) {
      kept.push_back(m);
    }
  }
  if (kept.empty()) return 0;
  apply_matches(*this, kept,
                [&](std::string_view matched) { return find::follow_case(matched, new_name); });

  if (!script.profile(new_name)) {
    const std::string upper = text::to_upper(old_name);
    for (auto& profile : script.profiles) {
      if (text::to_upper(profile.name) != upper) continue;
      const std::string was = std::exchange(profile.name, new_name);
      history.rename_profile_with_last(was, new_name);
      break;
    }
  }
  return kept.size();
}

}  // namespace vorlan_editor
