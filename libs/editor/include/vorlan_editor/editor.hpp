#pragma once
// The editing engine over one script: caret and selection, the one replace
// operation every undoable edit ends in, the undo history, the change counter
// and the cached statistics. Plain data; the application reads its fields.
//
// The operations are grouped by concept, each group implemented in the
// source file named beside it.
#include <vorlan_core/diff.hpp>
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_editor/counts.hpp>
#include <vorlan_editor/find.hpp>
#include <vorlan_editor/history.hpp>
#include <vorlan_editor/nav.hpp>
#include <vorlan_editor/selection.hpp>
#include <vorlan_editor/structure.hpp>
#include <vorlan_layout/touched.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlan_layout::typeset {
struct Document;
}

namespace vorlan_editor {

using history::ChangeKind;
using vorlan_core::element::ElementKind;
using vorlan_core::emphasis::Emphasis;
using vorlan_core::script::Block;
using vorlan_core::script::Comment;
using vorlan_core::script::SceneTag;
using vorlan_core::script::Script;

// What replaces the selected blocks once the selected text is gone.
struct Taken {
  Block block;
  std::size_t first = 0;   // first block replaced
  std::size_t end = 0;     // one past the last block replaced
  std::size_t offset = 0;  // where the caret belongs in `block`, in bytes
};

// A list handed out by the editor: immutable, shared by every holder, kept
// as long as any of them likes.
template <class T>
using SharedList = std::shared_ptr<const std::vector<T>>;

struct Editor {
  Script script;  // never without blocks while inside an editor
  history::History history;
  Selection selection;
  std::optional<float> goal_x;  // page x kept across vertical caret moves, in points
  std::optional<Affinity> affinity;
  std::optional<Emphasis> typing_style;  // applied to the next typed text
  std::uint64_t revision = 0;            // raised by every change; only grows
  std::uint64_t saved_revision = 0;      // written by the application after a save
  // Each holds (revision, answer) for the last query.
  mutable std::optional<std::pair<std::uint64_t, std::uint64_t>> word_count_cache;
  mutable std::optional<std::pair<std::uint64_t, SharedList<vorlan_core::stats::CharacterStats>>>
      characters_cache;
  mutable std::optional<std::pair<std::uint64_t, SharedList<vorlan_core::stats::LocationStats>>>
      locations_cache;
  // (revision, words of the blocks before each block and in all), for the selection's words.
  mutable std::optional<std::pair<std::uint64_t, std::vector<std::uint64_t>>> word_sums_cache;
  mutable Counts counts;                       // what the caches above are brought up to date from
  history::Clock clock = history::steady_now;  // monotonic time of changes
  // The blocks changed by replace, undo and redo since the last take_touched;
  // a new editor promises nothing. Good only for the revision `touched_to`:
  // a change that raised the revision without telling (a direct edit of the
  // script) makes the next take_touched promise nothing.
  vorlan_layout::typeset::Touched touched{};
  std::uint64_t touched_to = 0;
  // The same since the last take_copied, for the script an automatic copy keeps.
  vorlan_layout::typeset::Touched copied{};
  std::uint64_t copied_to = 0;
  // While engaged, every splice of blocks by replace, undo and redo, in the order made: what
  // follows a block through the changes a caller makes reads it. Nothing is kept while none is
  // engaged.
  std::optional<std::vector<Splice>> splices;
  // (revision, edit) of the newest edit in place that kept its block's kind, by edit_block, undo
  // or redo: what follows the text (find's matches) may follow the edit alone while the revision
  // is still that one.
  std::optional<std::pair<std::uint64_t, find::BlockEdit>> last_edit;

  // A script without blocks gets one empty scene heading.
  explicit Editor(Script script = {});

  // ---- State and selection (editor.cpp) ----
  // The position clamped to the last block, the text's length and the
  // character boundary at or before it.
  Position clamped(std::size_t block, std::size_t offset) const;
  void set_selection(std::size_t anchor_block, std::size_t anchor_offset, std::size_t focus_block,
                     std::size_t focus_offset);
  void set_focus(std::size_t block, std::size_t offset, bool extend);
  void select_all();
  // The selected text, blocks joined by "\n".
  std::string selected_text() const;
  Taken take_selection() const;
  // Whether all selected text carries `style` (exactly one flag set).
  bool selection_has(Emphasis style) const;
  ElementKind current_kind() const;
  std::uint64_t word_count() const;
  // The words of selected_text(), counted from the whole blocks' tallies and the ends' texts: a
  // long selection costs its blocks, not its text.
  std::uint64_t selected_word_count() const;
  // Computed at most once per revision; a later change never alters a list
  // already handed out.
  SharedList<vorlan_core::stats::CharacterStats> characters() const;
  SharedList<vorlan_core::stats::LocationStats> locations() const;
  // Tells the counts that blocks start..start+removed became `added` blocks;
  // called by every change of blocks just before the revision rises.
  // `renamed`: a profile's name changed with them.
  void note_splice(std::size_t start, std::size_t removed, std::size_t added, bool renamed = false);
  // For a change that puts block `index` back as one block: its words as the counts know them
  // before the change, when they know them without reading it.
  std::optional<std::uint32_t> words_before_edit(std::size_t index) const;
  // After `note_splice` of that change: lets the counts take the block's words from
  // `was_words` and the stretch where `was` and `now` differ.
  void note_reworded(std::size_t index, std::optional<std::uint32_t> was_words,
                     const vorlan_core::script::Block& was, const vorlan_core::script::Block& now);
  // The same for a block changed in place, where `now`'s bytes `removed` at `at` gave way to
  // `inserted` bytes: counts the stretch around the edit, not the block.
  void note_reworded(std::size_t index, std::optional<std::uint32_t> was_words,
                     ElementKind was_kind, const vorlan_core::script::Block& now, std::size_t at,
                     std::string_view removed, std::size_t inserted);
  // The blocks changed since the last call, for the retypeset of the layout
  // made then; afterwards nothing counts as changed.
  vorlan_layout::typeset::Touched take_touched();
  // The blocks changed since the last call, for a copy of the script made then.
  vorlan_layout::typeset::Touched take_copied();
  // The revision rises by a change of no block: what the records above promise still holds.
  void raise_revision_outside_blocks();
  // Records that blocks [start, end) of `size` are about to be replaced, just
  // before the revision rises.
  void touch(std::size_t start, std::size_t end, std::size_t size);
  // Swaps blocks start..end for `blocks`, places a collapsed caret (in the
  // script after the splice), marks revised blocks, keeps page-lock labels
  // and records one change. The script must keep at least one block.
  void replace(std::size_t start, std::size_t end, std::vector<Block> blocks,
               std::size_t caret_block, std::size_t caret_offset, ChangeKind kind);
  // As replace of block `block` alone by a copy whose bytes [start, end) gave way to `inserted`
  // and whose marks are `marks`, but done in place: the history keeps what puts the block back,
  // not a copy of it. With `to_heading`, an action that then reads as a scene heading becomes
  // one. The caret goes to `caret_offset` in the block.
  void edit_block(std::size_t block, std::size_t start, std::size_t end, std::string_view inserted,
                  vorlan_core::script::Marks marks, bool to_heading, std::size_t caret_offset,
                  ChangeKind kind);

  // ---- Caret movement and pointer selection (nav.cpp) ----
  // Positions on the page come from the current typeset document; one that
  // lags behind the script, a point that hits nothing or a caret that is not
  // laid out leaves the caret where it is. None changes the script; all end
  // typing merging. Page coordinates are points.
  // Left or right on screen: mirrored in the text of a right-to-left block,
  // across direction runs in visual order, into the neighbouring block at
  // the paragraph's visual edge. Without `extend` a Grapheme move first
  // collapses a selection to its end on that side.
  void move_horizontal(const vorlan_layout::typeset::Document& document, bool right,
                       nav::MoveUnit unit, bool extend);
  // The logical start or end (`end`) of the caret's visual line, in either
  // direction of text; never leaves the block.
  void move_to_line_edge(const vorlan_layout::typeset::Document& document, bool end, bool extend);
  // To the line above or below, across pages, keeping the column where a
  // run of vertical moves began; past the first or last line to the
  // script's start or end.
  void move_vertical(const vorlan_layout::typeset::Document& document, bool down, bool extend);
  void move_to_document_edge(bool end, bool extend);
  // The caret to the text position nearest to a point on page `page`; with
  // `extend` the anchor stays.
  void click(const vorlan_layout::typeset::Document& document, std::uint64_t page, bool extend,
             float x, float y);
  void select_word(const vorlan_layout::typeset::Document& document, std::uint64_t page, float x,
                   float y);
  // The whole block at a point.
  void select_paragraph(const vorlan_layout::typeset::Document& document, std::uint64_t page,
                        float x, float y);

  // ---- Undo history (undo.cpp) ----
  bool undo();
  bool redo();
  // The tag of the change the next undo (redo) would apply; 0 when none.
  std::uint64_t undo_tag() const;
  std::uint64_t redo_tag() const;
  // Marks the current point of the history with serial step `tag`; `since`
  // is the revision the caller noted before the edit.
  void tag_step(std::uint64_t tag, std::uint64_t since);
  void restore_history(history::History restored);
  // The first profile whose name matches `from` (full upper-casing) gets `to`.
  static void rename_profile_back(std::vector<vorlan_core::script::Profile>& profiles,
                                  const std::optional<history::Rename>& rename);

  // ---- Typing and deleting (typing.cpp) ----
  void insert_text(std::string_view text);
  void insert_raw(std::string_view text, ChangeKind kind);
  void soft_break();
  void replace_text(std::size_t block, std::size_t start, std::size_t end, std::string_view text);
  void delete_range(std::size_t block, std::size_t start, std::size_t end);
  void delete_selection();
  void backspace();
  void delete_forward();
  void delete_word_backward();
  // The text that was selected; empty (and nothing recorded) when none was.
  std::string cut();

  // ---- Enter, Tab and element kinds (elements.cpp) ----
  void enter();
  void tab(bool shift);
  void set_kind(ElementKind kind);

  // ---- Paste (paste.cpp) ----
  void paste(std::string_view text);

  // ---- Emphasis (styling.cpp) ----
  void toggle_emphasis(Emphasis style);
  Emphasis emphasis_at_caret() const;
  Emphasis styles_on() const;

  // ---- Scene structure (structure.cpp) ----
  // Each changing operation is one undoable step; one that finds nothing to
  // do records nothing. Moved blocks keep every field.
  std::vector<structure::SceneRange> scene_ranges() const;
  // Moves the caret's scene one place; false when the caret is in no scene
  // or the scene is already at that end.
  bool move_scene(bool down);
  bool move_scene_at(std::size_t scene, bool down);
  // Puts scene `scene` just before scene `slot` (the number of scenes: after
  // the last); false when that would move nothing.
  bool move_scene_to(std::size_t scene, std::size_t slot);
  // With locked numbers the scene becomes one heading reading `heading` that
  // keeps its number; otherwise its blocks go. False when already omitted.
  bool omit_scene(std::size_t scene, std::string_view heading);
  // After the caret's block: a centred break line and an empty heading.
  void insert_break(std::string_view text);
  void insert_blocks_after(std::size_t block, std::vector<Block> blocks);

  // ---- Block annotations (annotations.cpp) ----
  // One block's comments, versions, note and scene marks. Each change is one
  // undoable step with the caret left where it was.
  std::optional<std::size_t> add_comment(std::size_t block, Comment comment);
  void remove_comment(std::size_t block, std::size_t comment);
  void change_comment(std::size_t block, std::size_t comment,
                      const std::function<void(Comment&)>& edit);
  // A copy of the live text becomes the version just before it; the answer
  // is the number of versions then held.
  std::optional<std::size_t> add_alternate(std::size_t block);
  // Version `version` (modulo their number) becomes the live text.
  void use_version(std::size_t block, std::uint64_t version);
  void step_version(std::size_t block, std::int64_t step);
  void remove_version(std::size_t block, std::uint64_t version);
  // Recorded as typing, so that a note typed letter by letter undoes at once.
  void set_note(std::size_t block, std::string_view note);
  // Only scene headings carry tags, bookmarks and story days.
  void set_tag(std::size_t block, std::optional<SceneTag> tag);
  void set_bookmark(std::size_t block, bool bookmark);
  void set_story_day(std::size_t block, std::optional<std::uint16_t> day);
  // The cue of the caret's speech becomes, or stops being, the second
  // speaker of a dual dialogue; true when the flag changed.
  bool toggle_dual();

  // ---- Locks and revision marking (locks.cpp) ----
  // Each rewrites one field over the whole script as one undoable step, and
  // returns false (recording nothing) when nothing would change.
  bool lock_scene_numbers();
  bool unlock_scene_numbers();
  // Every block takes the lock of the first anchor naming it; others none.
  bool lock_pages(std::span<const structure::PageAnchor> anchors);
  bool unlock_pages();
  bool clear_revisions();
  // Exactly the non-blank blocks changed since `old` carry the current
  // revision level afterwards. A level of 0 is first raised to 1, which undo
  // does not lower.
  vorlan_core::diff::BlockChanges mark_changes_since(std::span<const Block> old);

  // ---- Title page (title.cpp) ----
  // Outside the undo history. Fields are found by key in any ASCII case; the
  // counter rises only when something changed.
  // A blank value removes the field; a new key goes to its standard place.
  void set_title_field(std::string_view key, std::string_view value);
  // As set_title_field, but a blank value is stored, and added when missing.
  void set_title_value(std::string_view key, std::string_view value);
  void set_title_value_at(std::size_t field, std::string_view value);
  void set_title_hidden(std::string_view key, bool hidden);
  // Removes the blank fields; true when one went.
  bool prune_title_fields();

  // ---- Character profiles (profiles.cpp) ----
  // Outside the undo history. Profiles match names in any letter case; one
  // left with a blank note, no other names and no voice is removed.
  void set_profile(std::string_view cue, std::string_view note);
  void set_voice(std::string_view cue, std::optional<std::string_view> voice);
  // Records `alias` as another way of writing the character of `cue`; a
  // profile of the alias's own is merged into the character's.
  void link_name(std::string_view cue, std::string_view alias);
  void unlink_name(std::string_view cue, std::string_view alias);

  // ---- Writing log (writing_log.cpp) ----
  // Outside the undo history and the change counter. `day` is the local
  // year-month-day and `hour` the local hour; `elsewhere` counts the words of
  // a serial's other episodes. Words are counted only above the day's peak.
  void log_writing(std::string_view day, std::uint32_t hour, std::uint64_t elsewhere);
  // Shifts the day's counts by `delta` when the total jumps for another
  // reason than writing.
  void rebase_writing(std::string_view day, std::int64_t delta);

  // ---- Selecting, replacing and renaming found text (replace.cpp) ----
  // Finding itself is find::find_all, a function of the script alone.
  // Selects the match, clamped; records nothing.
  void select_match(const find::Match& match);
  // One undoable step. Matches are applied from the last to the first, so
  // they come in the order find_all gives; one that no longer fits its text
  // is skipped. The replacement goes in as given.
  void replace_matches(std::span<const find::Match> matches, std::string_view replacement);
  // Every whole-word occurrence of `old_name`, in the letter case of each, as
  // one undoable step; a cue only when the name is the cue's. The character's
  // profile takes the new name (and undo gives it back) unless the new name
  // already has one. The answer is the number of occurrences replaced.
  std::uint64_t rename_character(std::string_view old_name, std::string_view new_name);
};

}  // namespace vorlan_editor
