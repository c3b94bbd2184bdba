/*
 * Renders a script as plain monospaced text. The title page goes first into an empty string, then
 * the blocks follow in order, each through either the fixed screenplay layout or the drama layout,
 * where the speaker's name leads the speech on the same line. A drama cue is therefore held back
 * until the next block with text shows whether speech follows. Both layouts share the same
 * wrapping and measure in columns, not bytes.
 */
#include <vorlan_formats/text.hpp>

#include "valid_text.hpp"

#include <vorlan_core/drama.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <optional>

namespace vorlan_formats::text {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
namespace core_text = vorlan_core::text;
namespace drama = vorlan_core::drama;

namespace {

// Arabic vowel signs and zero-width or direction marks take no column of their own; counting them
// would throw wrapping and centring off.
bool is_zero_width(char32_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) ||
         (c >= 0x200B && c <= 0x200F);
}

void spaces(std::string& out, std::size_t n) {
  out.append(n, ' ');
}

// Rounds down, so with an odd rest the spare column falls on the right. Text as wide as the page
// or wider gets 0, because the unsigned subtraction would wrap round.
std::size_t half_rest(std::size_t used) {
  return used < kColumns ? (kColumns - used) / 2 : 0;
}

enum class Align : std::uint8_t { Left, Right, Centre };

struct Layout {
  std::size_t indent = 0;
  std::size_t columns = kColumns;
  bool upper = false;
  Align align = Align::Left;
};

// Indent and wrap width in columns: a cue starts after 22 spaces and wraps at 33, so it ends by
// column 55 unless a single word is longer.
Layout layout_of(ElementKind kind) {
  switch (kind) {
    case ElementKind::SceneHeading:
      return {0, 60, true, Align::Left};
    case ElementKind::Action:
      return {0, 60, false, Align::Left};
    case ElementKind::Character:
      return {22, 33, true, Align::Left};
    case ElementKind::Parenthetical:
      return {16, 24, false, Align::Left};
    case ElementKind::Dialogue:
      return {10, 35, false, Align::Left};
    case ElementKind::Transition:
      return {0, 60, true, Align::Right};
    case ElementKind::Shot:
      return {0, 60, true, Align::Left};
    case ElementKind::Centered:
      return {0, 60, false, Align::Centre};
    case ElementKind::Lyric:
      return {10, 35, false, Align::Left};
  }
  return {};
}

bool is_speech_line(ElementKind kind) {
  return kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
         kind == ElementKind::Lyric;
}

std::size_t blank_lines_before(ElementKind kind) {
  if (kind == ElementKind::SceneHeading) return 2;
  return is_speech_line(kind) ? 0 : 1;
}

// The first matching field, absent when it is hidden.
const TitleField* visible_field(const Script& script, std::string_view key) {
  const TitleField* field = script.title_page.field(key);
  return field && !field->hidden ? field : nullptr;
}

// Must be called while `out` is still empty, since its emptiness tells whether a centred line has
// been written and a separator is due.
void write_title_page(std::string& out, const Script& script) {
  const auto& fields = script.title_page.fields;
  bool any = false;
  for (const TitleField& field : fields) any = any || !field.hidden;
  if (!any) return;

  // Each key the centred part below prints must be listed here, or its field would be printed
  // again among the left-aligned ones.
  constexpr std::string_view kCentred[] = {"title",   "credit", "author",
                                           "authors", "source", "episode title"};
  if (const TitleField* title = visible_field(script, "title")) centre(out, title->value);
  for (std::string_view key : {"credit", "author", "authors", "source"}) {
    if (const TitleField* field = visible_field(script, key)) {
      if (!out.empty()) out += "\n";
      centre(out, field->value);
    }
  }
  if (const TitleField* episode = visible_field(script, "episode title")) {
    centre(out, episode->value);
  }

  const bool centred = !out.empty();
  bool first = true;
  for (const TitleField& field : fields) {
    if (field.hidden) continue;
    bool known = false;
    for (std::string_view key : kCentred) {
      known = known || core_text::equals_ignore_ascii_case(field.key, key);
    }
    if (known) continue;
    // The text so far ends in a line feed, so three more leave three blank lines under the centred
    // part, while later fields are set apart by one.
    out += first ? (centred ? "\n\n\n" : "\n") : "\n";
    first = false;
    for (std::string_view line : core_text::split_lines(field.value)) {
      out += core_text::trim(line);
      out += "\n";
    }
  }
  out += "\n\n";
  out.append(kColumns, '=');
  out += "\n";
}

// Blocks of a dual pair keep the screenplay layout: the cue before a dual
// cue with its speech, and the dual cue with its own.
std::vector<bool> dual_pairs(const std::vector<Block>& blocks) {
  std::vector<bool> out(blocks.size(), false);
  for (std::size_t j = 0; j < blocks.size(); ++j) {
    if (blocks[j].kind != ElementKind::Character || !blocks[j].dual) continue;
    std::size_t i = j;
    while (i > 0 && is_speech_line(blocks[i - 1].kind)) --i;
    if (i == 0 || blocks[i - 1].kind != ElementKind::Character) continue;
    std::size_t end = j + 1;
    while (end < blocks.size() && is_speech_line(blocks[end].kind)) ++end;
    // With cue, dialogue, dual cue, dialogue at 0 to 3, j is 2, i walks back to 1 and end reaches
    // 4, so 0 to 3 are marked.
    for (std::size_t k = i - 1; k < end; ++k) out[k] = true;
  }
  return out;
}

void write_screenplay(std::string& out, const Block& block, std::optional<std::string_view> more) {
  const Layout layout = layout_of(block.kind);
  std::string value = layout.upper ? core_text::to_upper(block.text) : block.text;
  // Joined after the upper-casing and before the split, so the word keeps its own case and lands
  // on the last line, one space after the text.
  if (more) {
    value = std::string(core_text::trim_end(value));
    value += " ";
    value += *more;
  }
  for (std::string_view line : core_text::split_lines(value)) {
    for (const std::string& wrapped : wrap(core_text::trim(line), layout.columns)) {
      const std::size_t used = width(wrapped);
      std::size_t lead = layout.indent;
      if (layout.align == Align::Right) lead = used < kColumns ? kColumns - used : 0;
      if (layout.align == Align::Centre) lead = half_rest(used);
      spaces(out, lead);
      out += wrapped;
      if (block.revision) {
        // The mark stands in the 63rd column, or right after a longer line.
        const std::size_t column = lead + used;
        // An action line of 10 columns gets 52 spaces before its mark.
        if (column < 62) spaces(out, 62 - column);
        out += "*";
      }
      out += "\n";
    }
  }
}

// A drama block's lines; a waiting speaker leads the first and the rest hang
// under the text after it.
void write_drama_lines(std::string& out, std::string_view shown,
                       std::optional<std::string>& speaker) {
  std::string prefix;
  std::size_t hang = 0;
  if (speaker) {
    prefix = *speaker + " ";
    // A name 5 columns wide gives a hang of 6, which puts later lines under the first word of the
    // speech.
    hang = width(*speaker) + 1;
    // Taken here so that the caller's flush does not write the name a second time.
    speaker.reset();
  }
  // A name that fills the page leaves 0 columns, and wrap then puts each word on a line of its
  // own.
  const std::size_t columns = hang < kColumns ? kColumns - hang : 0;
  bool first = true;
  for (std::string_view line : core_text::split_lines(shown)) {
    for (const std::string& wrapped : wrap(core_text::trim(line), columns)) {
      if (first) {
        out += prefix;
      } else {
        spaces(out, hang);
      }
      first = false;
      out += wrapped;
      out += "\n";
    }
  }
}

}  // namespace

std::size_t width(std::string_view value) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < value.size();) {
    if (!is_zero_width(core_text::next(value, at))) ++columns;
  }
  return columns;
}

// Fills each line greedily: with 6 columns, "aa bbb c" becomes "aa bbb" (2 + 1 + 3 = 6) and "c",
// as 6 + 1 + 1 is too wide. Runs of white space shrink to one space, and a word wider than the
// line stays whole on its own line.
std::vector<std::string> wrap(std::string_view value, std::size_t columns) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t used = 0;
  bool has_word = false;
  std::size_t at = 0;
  while (at < value.size()) {
    // Skip white space, then take one word.
    std::size_t start = at;
    while (start < value.size()) {
      std::size_t next = start;
      if (!core_text::is_white_space(core_text::next(value, next))) break;
      start = next;
    }
    if (start >= value.size()) break;
    std::size_t end = start;
    while (end < value.size()) {
      std::size_t next = end;
      if (core_text::is_white_space(core_text::next(value, next))) break;
      end = next;
    }
    at = end;
    const std::string_view word = value.substr(start, end - start);
    const std::size_t w = width(word);
    if (has_word && used + 1 + w <= columns) {
      current += " ";
      current += word;
      used += 1 + w;
    } else {
      if (has_word) lines.push_back(std::move(current));
      current = std::string(word);
      used = w;
      has_word = true;
    }
  }
  // Pushed even without a word, so blank input gives one empty line and blank lines inside a block
  // survive.
  lines.push_back(std::move(current));
  return lines;
}

void centre(std::string& out, std::string_view value) {
  for (std::string_view line : core_text::split_lines(value)) {
    for (const std::string& wrapped : wrap(core_text::trim(line), kColumns)) {
      spaces(out, half_rest(width(wrapped)));
      out += wrapped;
      out += "\n";
    }
  }
}

std::string write(const Script& given) {
  // Must live as long as `script`, which refers to this copy when a repair was needed.
  const std::optional<Script> repaired = vorlan_formats::detail::with_valid_text(given);
  const Script& script = repaired ? *repaired : given;
  std::string out;
  write_title_page(out, script);

  const std::vector<Block>& blocks = script.blocks;
  const std::vector<bool> continued = script.continued_cues();
  const std::vector<bool> rtl = drama::directions(script);
  const std::vector<bool> in_drama = drama::blocks(script, rtl, dual_pairs(blocks));
  const auto heads = drama::headings(script, in_drama);
  const bool urdu = script.settings.language == vorlan_core::lang::ScriptLanguage::Urdu;

  std::optional<std::string> speaker;  // a drama cue waiting for its speech
  std::optional<std::size_t> last_written;
  const auto flush_speaker = [&] {
    if (!speaker) return;
    out += "\n";
    out += *speaker;
    out += "\n";
    speaker.reset();
  };

  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    // Skipped before the flush below, so a blank block neither separates a cue from its speech nor
    // counts as the last one written.
    if (core_text::trim(block.text).empty()) continue;
    const bool drama_block = i < in_drama.size() && in_drama[i];
    if (!(drama_block && is_speech_line(block.kind))) flush_speaker();

    const bool new_page =
        block.page_break_before ||
        (block.kind == ElementKind::SceneHeading && script.settings.scene_per_page) ||
        (last_written && drama::is_break(blocks[*last_written]));
    // The first output gets no blank lines above it. A new page shows as three, whatever the kind
    // of block.
    if (!out.empty()) out.append(new_page ? 3 : blank_lines_before(block.kind), '\n');

    if (drama_block) {
      const std::string shown = drama::shown(block.text, drama::pieces(script, i, heads[i]));
      if (block.kind == ElementKind::Character) {
        speaker = std::string(core_text::trim(shown));
        // The page the cue started stays started: its speech, written with
        // it, must not start another after a break.
        last_written = i;
        continue;
      }
      if (block.kind == ElementKind::Transition || block.kind == ElementKind::Centered) {
        centre(out, shown);
      } else {
        write_drama_lines(out, shown, speaker);
      }
    } else {
      std::optional<std::string_view> more;
      if (i < continued.size() && continued[i]) {
        more = script.vocabulary.word(block.direction(urdu), vorlan_core::lang::Keyword::Continued);
      }
      write_screenplay(out, block, more);
    }
    last_written = i;
  }

  flush_speaker();
  // The emptiness test must come first, as back() needs a block. The closing phrase is left out
  // when the last block already counts as an end.
  if (!blocks.empty() && in_drama.size() == blocks.size() && in_drama.back() &&
      !drama::is_end(blocks.back())) {
    out += "\n\n";
    centre(out, "ختم شد");
  }
  // A script with nothing to write still gives a single line feed.
  if (out.empty() || out.back() != '\n') out += "\n";
  return out;
}

}  // namespace vorlan_formats::text
