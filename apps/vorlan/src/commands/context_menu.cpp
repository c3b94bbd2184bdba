// The rows of the right-click menu: the clipboard first, then what the caret's paragraph offers
// (scene, character, speech), the line's comments and versions, its element kind, the writing
// assistant, and reading aloud and finding.
#include "commands/context_menu.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>

#include "annotations/notes.hpp"
#include "interface/kit/shortcuts.hpp"
#include "interface/strings/element_names.hpp"
#include "interface/strings/i18n.hpp"
#include "interface/strings/strings.hpp"
#include "interface/strings/view_strings.hpp"

namespace vorlan::context {
namespace {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;

// U+2068 and U+2069 are Unicode's first-strong isolate and its closing mark: the wrapped text
// takes its own direction without reordering the label around it, as when a Latin name stands in
// an Urdu sentence.
std::string isolated(std::string_view text) {
  return "\u2068" + std::string(text) + "\u2069";
}

// Replaces the first occurrence of the key only, and returns a pattern without the key unchanged.
// The inserted value is not searched again, so a name that itself contains braces stays as
// written.
std::string filled(std::string_view pattern, std::string_view key, std::string_view value) {
  std::string out(pattern);
  if (const auto at = out.find(key); at != std::string::npos) out.replace(at, key.size(), value);
  return out;
}

// Adds the ⌘ glyph itself, so callers pass only what follows it: "⌥N", "X" or a digit.
std::string hint(std::string_view glyphs) {
  return shortcuts::keys("⌘" + std::string(glyphs));
}

// Builds a row whose icon follows from its message through icon_of, so rows that send the same
// kind of message look alike. A row that must keep its icon while it has no message is put
// together by hand instead.
row::Item item(std::string label, std::optional<std::string_view> glyphs, Message message,
               bool ticked = false) {
  // Read before the message is moved into the row below; afterwards its contents could no longer
  // be relied on.
  auto icon = icon_of(message);
  return {std::move(label), glyphs ? std::optional(hint(*glyphs)) : std::nullopt,
          std::move(message), icon, ticked};
}

// The row with its second binding beside the first: `glyphs` without Ctrl, for desktops that take
// Ctrl+Alt with the arrows.
row::Item with_second(row::Item row, std::string_view glyphs) {
  // A row without a first shortcut gets no second one. The glyphs go to shortcuts::keys as they
  // are, without the ⌘ that hint adds.
  if (row.keys) *row.keys += "  " + shortcuts::keys(glyphs);
  return row;
}

// Trimmed, so a cue holding nothing but white space gives an empty name; both callers test for
// that before offering rows about the character.
std::string name_of(const Block& block) {
  return std::string(vorlan_core::text::trim(vorlan_core::script::character_name(block.text)));
}

std::vector<Row> clipboard_group(const App& app, const i18n::Strings& s) {
  const bool selected = !app.editor.selection.is_collapsed();
  // A row that is not enabled keeps its label, shortcut and icon but carries no message, so cut
  // and copy hold their places when nothing is selected. The icon is passed in because icon_of has
  // none for a clipboard message. The action numbers are those clip() switches on: 0 cut, 1 copy,
  // 2 paste.
  const auto clip_row = [&](std::string_view label, std::string_view glyph, std::uint8_t action,
                            Icon icon, bool enabled) {
    return row::Item{std::string(label), hint(glyph),
                     enabled ? std::optional(Message::clip(action)) : std::nullopt, icon, false};
  };
  std::vector<Row> rows{clip_row(s.cut, "X", 0, Icon::Scissors, selected),
                        clip_row(s.copy, "C", 1, Icon::Copy, selected),
                        clip_row(s.paste, "V", 2, Icon::Clipboard, true)};
  // The emphasis row shows the state of a selection, so a bare caret gets none.
  if (selected) {
    const auto on = app.editor.styles_on();
    rows.push_back(row::Styles{on.bold, on.italic, on.underline});
  }
  return rows;
}

std::vector<Row> heading_group(const App& app, const i18n::Strings& s, std::size_t b) {
  const auto& blocks = app.editor.script.blocks;
  const Block& block = blocks[b];
  // The menu drops the ellipsis from this label. It is one character but several bytes in UTF-8,
  // so each turn of the loop removes the whole sequence rather than a single byte.
  std::string note(s.scene_note_menu);
  while (note.ends_with("…")) note.resize(note.size() - std::string_view("…").size());
  std::vector<Row> rows{
      item(std::move(note), "⌥N", Message::open_scene_note(b)),
      item(std::string(s.bookmark_scene), "⌥B", Message::toggle_bookmark(), block.bookmark)};
  if (app.rail_shown && !app.focus_mode)
    rows.push_back(
        item(std::string(s.scene_colour) + "…", std::nullopt, Message::open_tag_tray(b)));
  // A heading that already has a story day sends the message with no day and shows the row ticked;
  // otherwise the message carries the day that next_story_day works out for this block.
  const std::optional<std::uint16_t> day =
      block.story_day ? std::nullopt : std::optional(notes::next_story_day(app, b));
  rows.push_back(item(std::string(s.new_story_day), std::nullopt, Message::set_story_day({b, day}),
                      block.story_day.has_value()));
  // The first and last headings decide which moves exist. With headings at blocks 0, 5 and 9, the
  // one at 5 gets both rows, 0 only the move down and 9 only the move up; a lone scene is both
  // first and last and gets neither.
  std::optional<std::size_t> first, last;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].kind == ElementKind::SceneHeading) {
      if (!first) first = i;
      last = i;
    }
  if (first != b)
    rows.push_back(
        with_second(item(std::string(s.move_scene_up), "⌥↑", Message::move_scene(0)), "⌥↑"));
  if (last != b)
    rows.push_back(
        with_second(item(std::string(s.move_scene_down), "⌥↓", Message::move_scene(1)), "⌥↓"));
  return rows;
}

std::vector<Row> paragraph_group(const App& app, const i18n::Strings& s, std::size_t b) {
  const auto& blocks = app.editor.script.blocks;
  const Block& block = blocks[b];
  std::vector<Row> rows;
  switch (block.kind) {
    case ElementKind::SceneHeading:
      return heading_group(app, s, b);
    case ElementKind::Character: {
      const std::string name = name_of(block);
      if (!name.empty()) {
        // The isolated form is for labels only. The messages carry the plain name, since the
        // direction marks would make it a different string from the one in the script.
        const std::string shown = isolated(name);
        rows.push_back(item(filled(s.name_profile, "{name}", shown), std::nullopt,
                            Message::open_profile(name)));
        rows.push_back(
            item(filled(s.name_next_line, "{name}", shown), std::nullopt, Message::next_cue(name)));
        rows.push_back(item(filled(s.rename_name, "{name}", shown), std::nullopt,
                            Message::start_rename(name)));
      }
      rows.push_back(item(std::string(s.dual_dialogue), "D", Message::toggle_dual(), block.dual));
      return rows;
    }
    case ElementKind::Parenthetical:
    case ElementKind::Dialogue:
    case ElementKind::Lyric: {
      // Walks back from the block before b to find the cue this speech belongs to, passing over
      // parentheticals, dialogue and lyrics. With a cue at 3, a parenthetical at 4 and b at 5, it
      // skips 4 and takes the name at 3. The first block of another kind ends the walk, so an
      // action line in between leaves the group empty. For b = 0 the loop does not run.
      for (std::size_t i = b; i-- > 0;) {
        const auto k = blocks[i].kind;
        if (k == ElementKind::Parenthetical || k == ElementKind::Dialogue ||
            k == ElementKind::Lyric)
          continue;
        if (k == ElementKind::Character)
          if (const std::string name = name_of(blocks[i]); !name.empty())
            rows.push_back(item(filled(s.name_profile, "{name}", isolated(name)), std::nullopt,
                                Message::open_profile(name)));
        break;
      }
      return rows;
    }
    default:
      return rows;
  }
}

// `block` is null and `b` empty together, when the caret's block index lies outside the script;
// the rows that count comments or versions are then left out.
std::vector<Row> line_group(const App& app, const i18n::Strings& s, const Block* block,
                            std::optional<std::size_t> b, bool written) {
  const auto lang = app.ui_language;
  std::vector<Row> rows{item(std::string(s.comment_on_this_line), "⌥M", Message::open_comments(b))};
  if (block && !block->comments.empty())
    rows.push_back(
        item(filled(s.comments_on_line, "{n}", i18n::number(lang, block->comments.size())),
             std::nullopt, Message::open_comments(b)));
  // Put together without item() because a blank line has no message to give: the row still shows
  // its icon and shortcut but cannot be chosen.
  row::Item add{std::string(s.add_alternate) + "…", hint("⌥L"), std::nullopt,
                icon_of(Message::add_alternate()), false};
  if (written) add.message = Message::add_alternate();
  rows.push_back(std::move(add));
  if (block && !block->alternates.empty()) {
    // The line's present text counts as a version beside its alternates, so two alternates read as
    // three versions.
    rows.push_back(
        item(filled(s.versions_of_line, "{n}", i18n::number(lang, block->alternates.size() + 1)),
             std::nullopt, Message::open_alternates(b)));
    rows.push_back(
        with_second(item(std::string(s.next_version), "⌥→", Message::step_alternate(1)), "⌥→"));
  }
  return rows;
}

std::vector<Row> element_group(const App& app, const i18n::Strings& s, const Block* block,
                               std::size_t b) {
  const bool urdu = app.is_urdu();
  std::vector<Row> rows;
  if (block)
    for (const auto kind : suggested_kinds(app.editor.script, b)) {
      // The shortcut digit is the kind's enumeration value plus one, while the message sends the
      // value itself. Reordering ElementKind would therefore change both.
      const std::string glyph = std::to_string(std::size_t(kind) + 1);
      rows.push_back(item(filled(s.make_it_kind, "{kind}", element_name(urdu, kind)), glyph,
                          Message::set_element(std::uint8_t(kind))));
    }
  // Without a block the row names Action as the current kind.
  const ElementKind own = block ? block->kind : ElementKind::Action;
  rows.push_back(item(filled(s.change_element, "{name}", element_name(urdu, own)), std::nullopt,
                      Message::toggle_element_menu()));
  return rows;
}

std::vector<Row> assistant_group(const i18n::Strings& s, const Block& block) {
  // A label's position is the task number that ai_run receives, so the order here must agree with
  // the code that handles the message. Tasks that do not apply are skipped in the loop rather than
  // removed from the array, which keeps the other numbers in place.
  const std::string_view labels[] = {s.ai_roman_to_urdu, s.ai_improve,   s.ai_shorten, s.ai_correct,
                                     s.ai_natural,       s.ai_translate, s.ai_continue};
  // Testing single bytes is enough: in UTF-8 every byte of a character beyond ASCII is 0x80 or
  // above, so none can pass for a Latin letter.
  const bool latin = std::ranges::any_of(
      block.text, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
  const bool speech =
      block.kind == ElementKind::Parenthetical || block.kind == ElementKind::Dialogue;
  std::vector<Row> rows;
  for (std::uint8_t task = 0; task < std::size(labels); ++task) {
    if (task == 0 && !latin) continue;
    if (task == 4 && !speech) continue;
    rows.push_back(item(std::string(labels[task]), std::nullopt, Message::ai_run(task)));
  }
  return rows;
}

std::vector<Row> reading_group(const App& app, const i18n::Strings& s) {
  const bool urdu = app.is_urdu();
  std::vector<Row> rows{item(std::string(i18n::view_strings_for(urdu).commands.read_from_here),
                             "⌥R", Message::read_from_here())};
  if (app.editor.selection.is_collapsed()) return rows;
  const std::string text = app.editor.selected_text();
  std::size_t chars = 0;
  // Counts characters, not bytes, because next() moves `at` past one whole character. Urdu text
  // takes more than one byte a letter and would otherwise reach the limit much sooner.
  for (std::size_t at = 0; at < text.size(); ++chars) vorlan_core::text::next(text, at);
  // The selection is quoted in the labels, so it must be a single line of at most 40 characters.
  // The count is taken before trimming, so spaces at the ends count too.
  if (text.find('\n') != std::string::npos || chars > 40) return rows;
  const std::string shown = isolated(vorlan_core::text::trim(text));
  rows.push_back(item(filled(s.find_text, "{text}", shown), "F", Message::open_find(false)));
  rows.push_back(item(filled(s.replace_text, "{text}", shown), "⌥F", Message::open_find(true)));
  return rows;
}

}  // namespace

std::vector<Row> context_rows(const App& app) {
  const auto& s = i18n::strings_for(app.ui_language);
  const auto& blocks = app.editor.script.blocks;
  // The focus is the moving end of the selection, so with several paragraphs selected the rows
  // describe the one where the selection ends, not where it began.
  const std::size_t b = app.editor.selection.focus.block;
  const Block* block = b < blocks.size() ? &blocks[b] : nullptr;
  const bool written = block && !vorlan_core::text::trim(block->text).empty();

  std::vector<std::vector<Row>> groups;
  groups.push_back(clipboard_group(app, s));
  if (block) groups.push_back(paragraph_group(app, s, b));
  // A scene heading has its own rows from heading_group in place of the comment and version rows.
  if (!block || block->kind != ElementKind::SceneHeading)
    groups.push_back(line_group(app, s, block, block ? std::optional(b) : std::nullopt, written));
  groups.push_back(element_group(app, s, block, b));
  // The assistant's rows need text to work on and a key that is set.
  if (block && written && app.ai.key()) groups.push_back(assistant_group(s, *block));
  groups.push_back(reading_group(app, s));

  std::vector<Row> rows;
  for (auto& group : groups) {
    // Empty groups are passed over before a rule is added, so an action line, whose paragraph
    // group is empty, does not leave two rules together, and no rule opens or closes the menu.
    if (group.empty()) continue;
    if (!rows.empty()) rows.push_back(row::Rule{});
    for (auto& r : group) rows.push_back(std::move(r));
  }
  return rows;
}

// The tests run in order of priority, since only the first two hits are kept. An action line "CUT
// TO:" after a cue gives Transition, then Dialogue; its final colon keeps it from also counting as
// a name.
std::vector<ElementKind> suggested_kinds(const vorlan_core::script::Script& script, std::size_t i) {
  std::vector<ElementKind> kinds;
  if (i >= script.blocks.size()) return kinds;
  const auto t = vorlan_core::text::trim(script.blocks[i].text);
  if (t.empty()) return kinds;
  const ElementKind k = script.blocks[i].kind;
  // The kind of the paragraph before (none for the first).
  const bool after_one = i > 0;
  // For the first block Action is only a filler; the tests below consult after_one so that it is
  // not taken for a real neighbour.
  const ElementKind p = after_one ? script.blocks[i - 1].kind : ElementKind::Action;
  const auto add = [&](ElementKind kind) {
    if (std::ranges::find(kinds, kind) == kinds.end()) kinds.push_back(kind);
  };
  const bool heading = vorlan_core::heading::is_scene_heading_in(t, script.vocabulary);
  if (heading && k != ElementKind::SceneHeading) add(ElementKind::SceneHeading);
  if (t.starts_with("(") && t.ends_with(")") && k != ElementKind::Parenthetical)
    add(ElementKind::Parenthetical);
  if (vorlan_core::text::to_upper(t).ends_with("TO:") && k != ElementKind::Transition)
    add(ElementKind::Transition);
  {
    // Looks for a short line in capitals, as a character's cue is written. Only letters are
    // judged: "SARA 2" passes, since the space and the digit are skipped but still counted towards
    // the 32 characters. "SARA!" fails on its last character.
    bool alphabetic = false, capitals = true;
    std::size_t count = 0;
    char32_t last = 0;
    for (std::size_t at = 0; at < t.size(); ++count) {
      const char32_t c = vorlan_core::text::next(t, at);
      last = c;
      if (!vorlan_core::text::is_alphabetic(c)) continue;
      alphabetic = true;
      const bool capital = c < 0x80 ? (c >= 'A' && c <= 'Z') : vorlan_core::text::is_uppercase(c);
      if (!capital) capitals = false;
    }
    const bool stop = last == '!' || last == '.' || last == ':' || last == '?';
    if (alphabetic && capitals && count <= 32 && !stop && !heading && k != ElementKind::Character)
      add(ElementKind::Character);
  }
  // Speech needs a cue or other speech above it, so at the top of the script or straight after a
  // heading, action or transition it is more likely action.
  if ((k == ElementKind::Parenthetical || k == ElementKind::Dialogue) &&
      (!after_one || p == ElementKind::SceneHeading || p == ElementKind::Action ||
       p == ElementKind::Transition))
    add(ElementKind::Action);
  if (k == ElementKind::Action && after_one &&
      (p == ElementKind::Character || p == ElementKind::Parenthetical))
    add(ElementKind::Dialogue);
  // A dialogue line "(CUT)" straight after a scene heading collects Parenthetical, Character and
  // Action; Action, found last, is dropped.
  if (kinds.size() > 2) kinds.resize(2);
  return kinds;
}

// Each get<> names the tag of the case it stands in, because the payload read must belong to the
// message's own tag. Messages not listed have no icon.
std::optional<Icon> icon_of(const Message& message) {
  using Tag = Message::Tag;
  switch (message.tag) {
    case Tag::OpenSceneNote:
      return Icon::Note;
    case Tag::ToggleDual:
      return Icon::Columns;
    case Tag::StartRename:
      return Icon::Pencil;
    case Tag::OpenFind:
      // The payload is true for the replace row, which gets the pencil, and false for plain
      // finding.
      return message.get<Tag::OpenFind>() ? Icon::Pencil : Icon::Magnifier;
    case Tag::SetStoryDay:
      return Icon::Sun;
    case Tag::ToggleBookmark:
      return Icon::Bookmark;
    case Tag::OpenTagTray:
      return Icon::Rings;
    case Tag::OpenComments:
      return Icon::Bubble;
    case Tag::AddAlternate:
    case Tag::OpenAlternates:
      return Icon::Arrows;
    case Tag::StepAlternate:
      return message.get<Tag::StepAlternate>() > 0 ? Icon::ChevronRight : Icon::ChevronLeft;
    case Tag::OpenProfile:
      return Icon::Person;
    case Tag::MoveScene:
      // 0 moves the scene up and any other value is drawn as down, matching the 0 and 1 that
      // heading_group sends.
      return message.get<Tag::MoveScene>() == 0 ? Icon::ChevronUp : Icon::ChevronDown;
    case Tag::NextCue:
      return Icon::Skip;
    case Tag::AiRun:
      return Icon::Sparkles;
    case Tag::SetElement:
    case Tag::ToggleElementMenu:
      return Icon::Lines;
    case Tag::ReadFromHere:
      return Icon::Speaker;
    default:
      return std::nullopt;
  }
}

}  // namespace vorlan::context
