/*
 * Runs the comments panel: opening it fixes the line and quote, typing goes to `comment_area`, and
 * posting either rewrites the comment named by `editing` or adds a new one. Comments are addressed
 * by block and index, so handlers check both before use, and a deletion has to drop an `editing`
 * pair that it made stale. Changes to the script capture the state first and finish through
 * edited().
 */
#include "annotations/comments.hpp"

#include <vorlan_core/text.hpp>

#include <algorithm>

#include "annotations/annotations.hpp"
#include "annotations/comments_handlers.hpp"
#include "page/aftermath.hpp"

namespace vorlan::comments {
namespace {

// Byte length of the first `n` characters of UTF-8 text (all of it when shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // Each round steps over a lead byte and its continuation bytes, so the result never splits a
  // character: for "éa" and n = 1 it is 2.
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Counts the bytes that aren't UTF-8 continuation bytes, which gives one per character.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Common end of the handlers that change comments; `was` must have been captured before the
// change.
Task edited(App& app, const editing::Before& was) {
  return editing::after_panel_change(app, was);
}

}  // namespace

std::string clip(std::string_view text) {
  if (char_count(text) <= 80) return std::string(text);
  // With 100 characters whose last space among the first 80 follows the 74th, the result is those
  // 74 and the ellipsis. Without a space the cut falls after the 80th character, even inside a
  // word.
  std::string_view head = text.substr(0, prefix_bytes(text, 80));
  if (const auto space = head.rfind(' '); space != std::string_view::npos)
    head = head.substr(0, space);
  std::string out(vorlan_core::text::trim_end(head));
  out += "…";
  return out;
}

// The results point into `blocks`, so they hold only until the blocks or their comments change.
std::vector<Located> collect_comments(const std::vector<vorlan_core::script::Block>& blocks) {
  std::vector<Located> out;
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (std::size_t c = 0; c < blocks[b].comments.size(); ++c)
      out.push_back({b, c, &blocks[b].comments[c]});
  return out;
}

Task add_comment(App& app) {
  const auto start = app.editor.selection.start(), end = app.editor.selection.end();
  std::string quote;
  const auto& blocks = app.editor.script.blocks;
  // A selection that is empty or spans several lines gives an empty quote, yet the panel still
  // opens.
  if (start.block == end.block && start.offset < end.offset && start.block < blocks.size()) {
    const std::string_view text = blocks[start.block].text;
    // Clamping keeps substr from throwing when an offset lies past the text.
    const auto from = std::min(start.offset, text.size()), to = std::min(end.offset, text.size());
    quote = clip(vorlan_core::text::trim(text.substr(from, to - from)));
  }
  return open_comments(app, std::pair{app.editor.selection.focus.block, std::move(quote)});
}

Task open_comments(App& app, std::optional<std::pair<std::size_t, std::string>> target) {
  // Read before the overlays close, so that the choice to show resolved comments carries over into
  // the new panel.
  const bool show = app.comments && app.comments->show_resolved;
  app.close_overlays();
  auto [block, quote] =
      target ? std::move(*target) : std::pair{app.editor.selection.focus.block, std::string()};
  app.comment_area = area::Content();
  app.comments = Panel{
      .editing = std::nullopt, .line = block, .quote = std::move(quote), .show_resolved = show};
  return Task::focus("comment");
}

Task edit_comment(App& app, std::size_t block, std::size_t comment) {
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size() || comment >= blocks[block].comments.size()) return Task::none();
  // The area is filled even without a panel, but only an open panel remembers which comment is
  // being rewritten.
  app.comment_area = annotations::filled(blocks[block].comments[comment].text);
  if (app.comments) app.comments->editing = std::pair{block, comment};
  return Task::focus("comment");
}

Task edit_comment_text(App& app, const TextAction& action) {
  if (app.comments) app.comment_area.perform(action);
  return Task::none();
}

Task post_comment(App& app) {
  if (!app.comments) return Task::none();
  auto& panel = *app.comments;
  const std::string typed(vorlan_core::text::trim(app.comment_area.text()));
  // A blank comment stops here, before any state is captured, and the panel stays as it was.
  if (typed.empty()) return Task::none();
  const auto was = editing::before(app);
  if (panel.editing) {
    const auto [block, index] = *panel.editing;
    const auto& blocks = app.editor.script.blocks;
    // The pair may have gone stale since editing began, so it is checked again. Unchanged text
    // skips the editor operation, though the panel is still reset below.
    if (block < blocks.size() && index < blocks[block].comments.size() &&
        blocks[block].comments[index].text != typed)
      app.editor.change_comment(block, index, [&](auto& c) { c.text = typed; });
  } else {
    // A comment written while nothing is quoted keeps the writer's words with an empty quote.
    app.editor.add_comment(panel.line, {.quote = panel.quote.value_or(std::string()),
                                        .text = typed,
                                        .author = {},
                                        .day = annotations::today(app),
                                        .resolved = false});
  }
  app.comment_area = area::Content();
  // The panel stays open on the same line, ready for a new comment without a quote.
  panel.editing.reset();
  panel.quote = std::string();
  return edited(app, was);
}

Task go_to_comment(App& app, std::size_t block) {
  // While a comment is being rewritten the panel keeps its line and quote; only the caret moves.
  if (app.comments && !app.comments->editing) {
    app.comments->line = block;
    app.comments->quote = std::string();
  }
  return annotations::jump_to(app, block);
}

Task delete_comment(App& app, std::size_t block, std::size_t comment) {
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size() || comment >= blocks[block].comments.size()) return Task::none();
  const auto was = editing::before(app);
  app.editor.remove_comment(block, comment);
  // Deleting shifts the later comments of the block down by one. While 3 is being edited, deleting
  // 1 or 3 ends the edit, because index 3 no longer means the same comment; deleting 4 leaves it
  // alone.
  if (app.comments && app.comments->editing && app.comments->editing->first == block &&
      app.comments->editing->second >= comment)
    app.comments->editing.reset();
  return edited(app, was);
}

Task toggle_resolved(App& app, std::size_t block, std::size_t comment, bool resolved) {
  const auto& blocks = app.editor.script.blocks;
  if (block >= blocks.size() || comment >= blocks[block].comments.size()) return Task::none();
  // Asking for the state it already has makes no editor operation.
  if (blocks[block].comments[comment].resolved == resolved) return Task::none();
  const auto was = editing::before(app);
  app.editor.change_comment(block, comment, [resolved](auto& c) { c.resolved = resolved; });
  return edited(app, was);
}

Task show_resolved(App& app, bool show) {
  if (app.comments) app.comments->show_resolved = show;
  return Task::none();
}

}  // namespace vorlan::comments
