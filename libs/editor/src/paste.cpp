/*
 * Turns pasted text into script blocks, one per line. Line breaks are first brought to a single
 * form and the text is cut at them. A single line goes in as ordinary typing would, while several
 * lines split the block at the caret: the first joins the text before it, the last takes the text
 * after it, and all of them land in one replace.
 */
#include <vorlan_editor/editor.hpp>

#include "heading_detail.hpp"

namespace vorlan_editor {

namespace emphasis = vorlan_core::emphasis;

namespace {

// "\r\n" and a lone "\r" both become "\n".
std::string normalise_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // The "\n" of a "\r\n" pair is skipped, so "a\r\nb" gives one break and "a\r\rb" gives two.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  // The rest is added even when empty, so there is at least one line and "a\n" gives "a" and "".
  lines.push_back(text.substr(from));
  return lines;
}

}  // namespace

void Editor::paste(std::string_view pasted) {
  const std::string normal = normalise_breaks(pasted);
  const auto lines = split_lines(normal);
  if (lines.size() == 1) {
    insert_raw(lines.front(), ChangeKind::Edit);
    return;
  }

  Taken taken = take_selection();
  const Block& b = taken.block;
  const std::size_t p = taken.offset;
  auto [before_marks, after_marks] = emphasis::split(b.marks, p);
  const std::string_view after = std::string_view(b.text).substr(p);

  std::vector<Block> blocks;
  blocks.reserve(lines.size());
  Block head = b;
  head.text = b.text.substr(0, p);
  head.text += lines.front();
  head.marks = std::move(before_marks);
  head.alternates.clear();
  head.alternate_at = 0;
  blocks.push_back(std::move(head));

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const ElementKind kind =
        detail::reads_as_heading(script, line) ? ElementKind::SceneHeading : ElementKind::Action;
    Block next = Block::make(kind, std::string(line));
    if (i + 1 == lines.size()) {
      next.text += after;
      // The tail's marks counted from the split point and now start after the pasted line, hence
      // the shift by its length.
      next.marks = emphasis::join({}, after_marks, line.size());
    }
    blocks.push_back(std::move(next));
  }

  // The versions belong with the block whose live text is unchanged.
  for (Block& block : blocks) {
    // Pasting "X\n" at the start of a block leaves its whole text in the last new block, which
    // then gets the versions.
    if (block.text == b.text) {
      block.alternates = b.alternates;
      block.alternate_at = b.alternate_at;
      break;
    }
  }

  const std::size_t last = lines.size() - 1;
  // The caret lands between the pasted text and the old tail: "a\nb" pasted into "xyz" after "xy"
  // gives "xya" and "bz", with the caret at offset 1 of "bz".
  replace(taken.first, taken.end, std::move(blocks), taken.first + last, lines.back().size(),
          ChangeKind::Edit);
}

}  // namespace vorlan_editor
