// The Fountain writer. Every line it writes unforced is first read back the
// way the reader will read it; a line that would come back as something
// else is written forced instead.
#include <vorlan_formats/fountain.hpp>

#include "fountain_detail.hpp"
#include "valid_text.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/text.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorlan_formats::fountain {

using vorlan_core::element::ElementKind;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitlePage;
namespace text = vorlan_core::text;

namespace {

// Text written without escaping (keys, notes, scene numbers) must never open
// a boneyard, or the reader would drop the rest of the file.
std::string defuse(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    out.push_back(raw[i]);
    if (raw[i] == '/' && i + 1 < raw.size() && raw[i + 1] == '*') out.push_back(' ');
  }
  return out;
}

// The marks of bytes start..end, re-based to start.
Marks marks_within(const Marks& marks, std::size_t start, std::size_t end) {
  Marks out;
  for (const Mark& mark : marks) {
    const std::size_t a = std::max(mark.range.start, start);
    const std::size_t b = std::min(mark.range.end, end);
    if (a < b) out.push_back(Mark{{a - start, b - start}, mark.emphasis});
  }
  return out;
}

// How `line`, written as the first line of a block after a blank line, reads
// back; nothing when it would not make a block (or would open a title page).
std::optional<detail::LineRead> read_back(std::string_view line, bool next_blank, bool file_start) {
  // The reader drops a byte-order mark at the very start of the file.
  if (file_start && (title_key(line) || line.starts_with("\xEF\xBB\xBF"))) return std::nullopt;
  const detail::LineRead read = detail::read_line(line, true, next_blank);
  if (read.what != detail::Reads::Block) return std::nullopt;
  return read;
}

// Whether `line` reads back unforced as a block of `kind` holding `text`.
bool reads_as(std::string_view line, ElementKind kind, std::string_view text, bool next_blank,
              bool file_start) {
  const auto read = read_back(line, next_blank, file_start);
  return read && read->kind == kind && read->text == text;
}

bool is_number_readable(std::string_view number) {
  return !number.empty() && split_scene_number("#" + std::string(number) + "#").number.has_value();
}

void write_title_page(std::string& out, const TitlePage& page) {
  if (page.fields.empty()) return;
  for (const auto& field : page.fields) {
    // What the reader trims away is never written, so that writing what was
    // read gives the same text again.
    const std::string value = write_inline(field.value, field.marks);
    out += defuse(text::trim(field.key));
    if (value.find('\n') == std::string::npos) {
      out += ": ";
      out += text::trim(value);
      out += "\n";
      continue;
    }
    out += ":\n";
    for (std::string_view line : text::split_lines(value)) {
      if (line.ends_with('\r')) line.remove_suffix(1);
      // A blank line would end the title page and spill the rest of the
      // value into the script, so blank lines inside a value are left out.
      if (text::trim(line).empty()) continue;
      out += "    ";
      out += text::trim(line);
      out += "\n";
    }
  }
  out += "\n";
}

// An empty underline pair: it reads as no text and no mark, yet changes how
// the reader sees the line around it. Never written after a backslash.
constexpr std::string_view kNothing = "__";

// Where a block sits among the written lines.
struct Place {
  bool next_blank = true;   // the line after the block's only line is blank
  bool file_start = false;  // the block's first line is the file's first line
};

bool begins_forcing(std::string_view plain) {
  return !plain.empty() &&
         std::string_view("@>~.!#[=").find(plain.front()) != std::string_view::npos;
}

void write_action(std::string& out, const Block& block, Place place) {
  const std::string body = write_inline(block.text, block.marks);
  const std::vector<std::string_view> lines = text::split_lines(body);
  const std::string_view plain = block.text;
  const bool next_blank = lines.size() == 1 && place.next_blank;
  const bool force = vorlan_core::heading::is_scene_heading(plain) || is_uppercase_latin(plain) ||
                     begins_forcing(plain) ||
                     !reads_as(lines.front(), ElementKind::Action, text::trim_end(lines.front()),
                               next_blank, place.file_start);
  if (force) out += "!";
  out += force ? text::trim(lines.front()) : text::trim_end(lines.front());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    out += "\n";
    // A continuation line that would read as anything but more action text
    // is forced; forcing keeps it in the same paragraph.
    const std::string_view t = text::trim(lines[i]);
    if (detail::structural(t) != detail::Reads::Block ||
        std::string_view("!.>@~").find(t.front()) != std::string_view::npos) {
      out += "!";
      out += t;
    } else {
      out += text::trim_end(lines[i]);
    }
  }
}

void write_heading(std::string& out, const Block& block, Place place) {
  std::string body(text::trim(write_inline(block.text, block.marks)));
  // A heading that itself ends like a number would lose that end to the number.
  if (split_scene_number(body).number) body += kNothing;
  std::string suffix;
  // A number the reader would not take off the heading would end up in its text.
  if (block.scene_number && is_number_readable(*block.scene_number)) {
    suffix = " #" + *block.scene_number + "#";
  }
  const std::string line = body + suffix;
  const auto reads_back = [&](std::string_view written) {
    const auto read = read_back(written, place.next_blank, place.file_start);
    return read && read->kind == ElementKind::SceneHeading && read->text == body &&
           read->number.has_value() == !suffix.empty();
  };
  if (vorlan_core::heading::is_scene_heading(block.text) && reads_back(line)) {
    out += line;
    return;
  }
  if (body.empty()) {
    out += ".";
    return;
  }
  const std::string forced = "." + line;
  if (reads_back(forced)) {
    out += forced;
    return;
  }
  // Only a letter or digit may follow the forcing full stop: a heading that
  // begins otherwise has no Fountain form, and is written as the action it
  // will read back as.
  write_action(out, block, place);
}

void write_cue(std::string& out, const Block& block, Place place) {
  std::string body(text::trim(write_inline(block.text, block.marks)));
  // A final "^" would read as the dual mark.
  if (!block.dual && body.ends_with('^')) body += kNothing;
  const std::string line = block.dual ? body + " ^" : body;
  bool plain = detail::is_cue_name(block.text);
  if (plain) {
    const auto read = read_back(line, place.next_blank, place.file_start);
    plain = read && read->kind == ElementKind::Character && read->dual == block.dual &&
            read->text == body;
  }
  if (!plain) out += "@";
  out += line;
}

void write_transition(std::string& out, const Block& block, Place place) {
  std::string body(text::trim(write_inline(block.text, block.marks)));
  // "> ... <" would read as centered.
  if (body.ends_with('<')) body += kNothing;
  const std::string_view plain = block.text;
  const bool unforced =
      is_uppercase_latin(plain) && plain.size() >= 3 && plain.ends_with("TO:") &&
      reads_as(body, ElementKind::Transition, body, place.next_blank, place.file_start);
  if (!unforced) out += "> ";
  out += body;
}

// Centered and Lyric blocks: the reader makes one block of each line, so
// each line carries its own markers.
void write_each_line(std::string& out, const Block& block, std::string_view before,
                     std::string_view after) {
  const std::string_view value = block.text;
  std::size_t start = 0;
  bool first = true;
  for (std::string_view line : text::split_lines(value)) {
    if (!first) out += "\n";
    first = false;
    out += before;
    out += text::trim(write_inline(line, marks_within(block.marks, start, start + line.size())));
    out += after;
    start += line.size() + 1;
  }
}

// Parenthetical and Dialogue lines inside a speech.
void write_speech(std::string& out, const Block& block) {
  const std::string body = write_inline(block.text, block.marks);
  bool first = true;
  for (std::string_view line : text::split_lines(body)) {
    if (!first) out += "\n";
    const std::string_view t = text::trim(line);
    // Two spaces make an empty line that keeps the speech going; right after
    // a cue they would read as the blank line that ends it, so a block's
    // first line takes the empty pair instead.
    if (t.empty() && !first) {
      out += "  ";
      continue;
    }
    first = false;
    // Lines the reader would drop ("#", "=") or take as a new parenthetical
    // or lyric: the empty pair keeps them inside the speech as written.
    const bool wrapped = block.kind == ElementKind::Dialogue &&
                         ((t.front() == '(' && t.back() == ')') || t.front() == '~');
    if (detail::structural(t) != detail::Reads::Block || wrapped) out += kNothing;
    out += t;
  }
}

// Blocks that continue the speech of a cue before them. A lyric with a page
// break cannot: the break ends the speech.
bool continues_speech(const Block& block) {
  return block.kind == ElementKind::Parenthetical || block.kind == ElementKind::Dialogue ||
         (block.kind == ElementKind::Lyric && !block.page_break_before);
}

// A note line: "]]" inside would end the note early, so it is written apart.
std::string note_line(std::string_view note) {
  std::string body = defuse(note);
  for (std::size_t at = body.find("]]"); at != std::string::npos; at = body.find("]]", at)) {
    body.insert(at + 1, " ");
  }
  if (body.ends_with(']')) body += ' ';
  return "[[" + body + "]]";
}

}  // namespace

std::string write(const Script& given) {
  const std::optional<Script> repaired = vorlan_formats::detail::with_valid_text(given);
  const Script& script = repaired ? *repaired : given;
  std::string out;
  write_title_page(out, script.title_page);
  const bool has_title = !script.title_page.fields.empty();
  const std::vector<Block>& blocks = script.blocks;
  const std::size_t n = blocks.size();

  // A parenthetical or dialogue continues the speech of the cue before it.
  // One without a cue has nothing to continue: it is written as the action
  // it will read back as.
  std::vector<bool> speech(n, false);
  for (std::size_t i = 1; i < n; ++i) {
    speech[i] = continues_speech(blocks[i]) &&
                (blocks[i - 1].kind == ElementKind::Character || speech[i - 1]);
  }

  for (std::size_t i = 0; i < n; ++i) {
    const Block& block = blocks[i];
    const bool first = i == 0;
    if (speech[i]) {
      // Nothing between the lines of a speech; a page break here would end
      // the speech and turn the rest into action, so it is not written.
    } else if (block.page_break_before) {
      if (!first) out += "\n";
      out += "===\n\n";
    } else if (!first &&
               !(block.kind == ElementKind::Lyric && blocks[i - 1].kind == ElementKind::Lyric)) {
      out += "\n";
    }

    const bool next_in_speech = i + 1 < n && speech[i + 1];
    const Place place{!next_in_speech, first && !has_title && !block.page_break_before};
    switch (block.kind) {
      case ElementKind::SceneHeading:
        write_heading(out, block, place);
        break;
      case ElementKind::Character:
        write_cue(out, block, place);
        break;
      case ElementKind::Transition:
        write_transition(out, block, place);
        break;
      case ElementKind::Centered:
        write_each_line(out, block, "> ", " <");
        break;
      case ElementKind::Lyric:
        write_each_line(out, block, "~", "");
        break;
      case ElementKind::Parenthetical:
      case ElementKind::Dialogue:
        if (speech[i]) {
          write_speech(out, block);
          break;
        }
        [[fallthrough]];
      case ElementKind::Action:
      case ElementKind::Shot:
        // No Fountain line reads as a shot; written as action, it at least
        // reads back the same way every time.
        write_action(out, block, place);
        break;
    }
    out += "\n";

    if (text::trim(block.note).empty()) continue;
    for (std::string_view line : text::split_lines(block.note)) {
      const std::string_view t = text::trim(line);
      if (t.empty()) continue;
      // Inside a speech a blank line before the note would end the speech.
      if (!next_in_speech) out += "\n";
      out += note_line(t);
      out += "\n";
    }
  }
  return out;
}

}  // namespace vorlan_formats::fountain
