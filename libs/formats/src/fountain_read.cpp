#include <vorlan_formats/fountain.hpp>

#include "fountain_detail.hpp"

#include <vorlan_core/heading.hpp>
#include <vorlan_core/text.hpp>

#include <string>
#include <vector>

namespace vorlan_formats::fountain {

using vorlan_core::element::ElementKind;
using vorlan_core::script::Block;
using vorlan_core::script::Script;
using vorlan_core::script::TitleField;
namespace text = vorlan_core::text;

namespace detail {
Reads structural(std::string_view trimmed) {
  if (trimmed.empty()) return Reads::Blank;
  if (trimmed.size() >= 3 && trimmed.find_first_not_of('=') == std::string_view::npos) {
    return Reads::PageBreak;
  }
  if (trimmed.front() == '#' || trimmed.front() == '=') return Reads::Ignored;
  return Reads::Block;
}

bool is_cue_name(std::string_view name) {
  return is_uppercase_latin(name.substr(0, name.find('(')));
}

bool is_speech_gap(std::string_view raw) {
  return raw.size() >= 2 && raw.find_first_not_of(' ') == std::string_view::npos;
}

namespace {

// After a forcing full stop, a letter or digit must follow (emphasis markers
// and their escapes passed over), so that ". . ." and ". Then" stay action.
bool is_forced_heading(std::string_view after_stop) {
  std::size_t at = after_stop.find_first_not_of("*_\\");
  if (at == std::string_view::npos) return false;
  const char32_t c = text::next(after_stop, at);
  return text::is_alphabetic(c) || text::is_numeric(c);
}

}  // namespace

LineRead read_line(std::string_view raw, bool prev_blank, bool next_blank) {
  const std::string_view line = text::trim(raw);
  LineRead out;
  out.what = structural(line);
  if (out.what != Reads::Block) return out;

  const auto block = [&out](ElementKind kind, std::string_view body) {
    out.kind = kind;
    out.text = body;
    return out;
  };
  const std::string_view rest = text::trim(line.substr(1));
  switch (line.front()) {
    case '!':
      return block(ElementKind::Action, rest);
    case '.':
      if (line.size() == 1 || is_forced_heading(line.substr(1))) {
        const NumberedHeading parts = split_scene_number(rest);
        out.number = parts.number;
        return block(ElementKind::SceneHeading, parts.heading);
      }
      break;
    case '>':
      if (line.size() == 1) return block(ElementKind::Transition, {});
      if (line.back() == '<') {
        return block(ElementKind::Centered, text::trim(line.substr(1, line.size() - 2)));
      }
      return block(ElementKind::Transition, rest);
    case '@': {
      std::string_view name = rest;
      if (name.ends_with('^')) {
        name = text::trim_end(name.substr(0, name.size() - 1));
        out.dual = true;
      }
      out.opens_speech = !next_blank;
      return block(ElementKind::Character, name);
    }
    case '~':
      return block(ElementKind::Lyric, rest);
    default:
      break;
  }

  if (prev_blank && next_blank) {
    const NumberedHeading parts = split_scene_number(line);
    if (vorlan_core::heading::is_scene_heading(parts.heading)) {
      out.number = parts.number;
      return block(ElementKind::SceneHeading, parts.heading);
    }
    if (is_uppercase_latin(line) && line.size() >= 3 && line.ends_with("TO:")) {
      return block(ElementKind::Transition, line);
    }
  } else if (prev_blank) {
    std::string_view name = line;
    const bool dual = name.ends_with('^');
    if (dual) name = text::trim_end(name.substr(0, name.size() - 1));
    if (is_cue_name(name)) {
      out.dual = dual;
      out.opens_speech = true;
      return block(ElementKind::Character, name);
    }
  }
  return block(ElementKind::Action, text::trim_end(raw));
}

}  // namespace detail

namespace {

// The notes ("[[...]]") of the body lines taken out of their text. A note may
// run over several lines, a line of two spaces among them, but not past a
// blank line; "[[" with no "]]" after it is text. The text after a note that
// closes on a later line joins the line it opened on, with one space where
// either side had white space: the lines between read as if never there.
struct NotedLine {
  std::string_view text;           // the line without its notes: the line itself, or `owned`
  std::string owned;               // the text of a line that had notes
  std::vector<std::string> notes;  // trimmed, in order
  bool only_notes = false;         // notes and nothing else, or a line within a note
  bool had_note = false;           // `text` is `owned`
  bool within = false;             // begun inside a note opened on an earlier line
};

// Joins the text after a note that closed on a later line to the text before it.
void join_after_note(std::string& before, std::string_view after) {
  const bool spaced = (!before.empty() && (before.back() == ' ' || before.back() == '\t')) ||
                      (!after.empty() && (after.front() == ' ' || after.front() == '\t'));
  const std::string_view rest = text::trim_start(after);
  while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.pop_back();
  if (rest.empty()) return;
  if (spaced && !before.empty()) before.push_back(' ');
  before.append(rest);
}

std::vector<NotedLine> take_notes(const std::vector<std::string_view>& lines, bool any_notes) {
  const std::size_t n = lines.size();
  std::vector<NotedLine> out(n);
  if (!any_notes) {
    for (std::size_t i = 0; i < n; ++i) out[i].text = lines[i];
    return out;
  }
  // Whether a "]]" comes on a later line of the same paragraph; a line of two
  // spaces goes on with it.
  std::vector<bool> closed_later(n + 1, false);
  for (std::size_t i = n; i-- > 1;) {
    const bool goes_on = !text::trim(lines[i]).empty() || detail::is_speech_gap(lines[i]);
    closed_later[i - 1] =
        goes_on && (lines[i].find("]]") != std::string_view::npos || closed_later[i]);
  }
  bool open = false;
  std::size_t into = 0;  // the line that takes the text read
  std::string note;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view line = lines[i];
    if (!open && line.find("[[") == std::string_view::npos) {
      out[i].text = line;
      continue;
    }
    out[i].had_note = true;
    out[i].within = open;
    if (!open) into = i;
    bool joining = open;  // the first text after the note's end joins the line it opened on
    std::size_t at = 0;
    while (at < line.size()) {
      if (open) {
        const std::size_t close = line.find("]]", at);
        if (close == std::string_view::npos) {
          const std::string_view piece = line.substr(at);
          if (!text::trim(piece).empty()) note.append(piece);
          note.push_back('\n');
          break;
        }
        note.append(line.substr(at, close - at));
        out[into].notes.emplace_back(text::trim(note));
        note.clear();
        open = false;
        at = close + 2;
        continue;
      }
      const std::size_t start = line.find("[[", at);
      const bool text_only =
          start == std::string_view::npos ||
          (line.find("]]", start + 2) == std::string_view::npos && !closed_later[i]);
      const std::string_view piece = text_only ? line.substr(at) : line.substr(at, start - at);
      if (joining) {
        join_after_note(out[into].owned, piece);
      } else {
        out[into].owned.append(piece);
      }
      joining = false;
      if (text_only) break;
      open = true;
      at = start + 2;
    }
    if (joining && !open) join_after_note(out[into].owned, {});
  }
  // Views made last: the text of the line a note opened on grows as later lines are read.
  for (NotedLine& noted : out) {
    if (!noted.had_note) continue;
    noted.text = noted.owned;  // the vector is never resized: the view stays good
    noted.only_notes = noted.within || text::trim(noted.text).empty();
  }
  return out;
}

// CR LF and a lone CR (the line end of old Mac files) to LF, a leading byte-order mark dropped,
// boneyards removed: the input itself when only the mark goes, otherwise a copy made in
// `storage`. Dropping or turning a CR never makes a "/*" or a "*/".
std::string_view prepare(std::string_view input, std::string& storage) {
  // Files saved by other programs often open with a byte-order mark; left in,
  // it would hide the title page's first key.
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  if (input.find('\r') == std::string_view::npos && input.find("/*") == std::string_view::npos)
    return input;
  std::string lf_only;
  lf_only.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    lf_only.push_back(input[i] == '\r' ? '\n' : input[i]);
  }
  const std::string_view all = lf_only;
  std::string& out = storage;
  out.reserve(all.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = all.find("/*", pos);
    if (open == std::string_view::npos) {
      out.append(all.substr(pos));
      break;
    }
    out.append(all.substr(pos, open - pos));
    // From the opening itself, so that "/*/" opens and closes at once.
    const std::size_t close = all.find("*/", open);
    if (close == std::string_view::npos) break;
    pos = close + 2;
  }
  return out;
}

bool is_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_';
}

// Reads the title page; returns the index of the first body line.
std::size_t read_title_page(const std::vector<std::string_view>& lines, Script& script) {
  if (!title_key(lines.front())) return 0;
  std::vector<TitleField>& fields = script.title_page.fields;
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (text::trim(line).empty()) break;
    if (const auto key = title_key(line)) {
      fields.push_back(TitleField::make(key->key, text::trim(key->rest)));
      continue;
    }
    std::string& value = fields.back().value;
    if (!value.empty()) value.push_back('\n');
    value.append(text::trim(line));
  }
  for (TitleField& field : fields) {
    Inline parsed = parse_inline(field.value);
    field.value = std::move(parsed.text);
    field.marks = std::move(parsed.marks);
  }
  return i;
}

}  // namespace

std::optional<TitleKey> title_key(std::string_view line) {
  if (line.empty() || line.front() == ' ' || line.front() == '\t') return std::nullopt;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view key = line.substr(0, colon);
  for (char c : key) {
    if (!is_key_char(c)) return std::nullopt;
  }
  return TitleKey{text::trim(key), line.substr(colon + 1)};
}

bool is_uppercase_latin(std::string_view value) {
  bool capital = false;
  for (std::size_t at = 0; at < value.size();) {
    const char32_t c = text::next(value, at);
    if (text::is_lowercase(c)) return false;
    capital |= text::is_uppercase(c);
  }
  return capital;
}

NumberedHeading split_scene_number(std::string_view line) {
  const std::string_view t = text::trim_end(line);
  if (t.size() < 2 || t.back() != '#') return {t, std::nullopt};
  const std::size_t open = t.rfind('#', t.size() - 2);
  if (open == std::string_view::npos) return {t, std::nullopt};
  const std::string_view number = t.substr(open + 1, t.size() - open - 2);
  if (number.empty()) return {t, std::nullopt};
  for (std::size_t at = 0; at < number.size();) {
    const char32_t c = text::next(number, at);
    if (!text::is_alphabetic(c) && !text::is_numeric(c) && c != U'-' && c != U'.') {
      return {t, std::nullopt};
    }
  }
  return {text::trim_end(t.substr(0, open)), number};
}

Script parse(std::string_view input) {
  std::string storage;
  const std::string_view prepared = prepare(input, storage);
  const std::vector<std::string_view> lines = text::split_lines(prepared);
  Script script;
  const std::size_t body = read_title_page(lines, script);

  const std::vector<std::string_view> body_lines(lines.begin() + static_cast<std::ptrdiff_t>(body),
                                                 lines.end());
  const std::vector<NotedLine> noted =
      take_notes(body_lines, prepared.find("[[") != std::string_view::npos);
  const std::size_t n = noted.size();

  // Each non-blank line makes at most one block: reserving that many spares
  // moving blocks while the list grows. A line of notes alone is not blank.
  std::vector<bool> blank(n);
  std::size_t filled = 0;
  for (std::size_t i = 0; i < n; ++i) {
    blank[i] = !noted[i].only_notes && text::trim(noted[i].text).empty();
    filled += !blank[i];
  }
  std::vector<Block>& blocks = script.blocks;
  blocks.reserve(filled);
  bool in_speech = false;
  bool page_break = false;
  const auto add = [&](ElementKind kind, std::string_view raw) -> Block& {
    blocks.push_back(Block::make(kind, std::string(raw)));
    blocks.back().page_break_before = page_break;
    page_break = false;
    return blocks.back();
  };
  // Notes are never text: they go with the block they stand in or after.
  const auto keep_notes = [&](const std::vector<std::string>& notes) {
    if (blocks.empty()) return;
    std::string& note = blocks.back().note;
    for (const std::string& each : notes) {
      if (each.empty()) continue;
      if (!note.empty()) note.push_back('\n');
      note.append(each);
    }
  };

  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view raw = noted[i].text;
    const std::string_view line = text::trim(raw);
    if (noted[i].only_notes) {
      keep_notes(noted[i].notes);
      continue;
    }
    if (in_speech && detail::is_speech_gap(raw)) {
      // An empty line that keeps the speech going.
      if (!blocks.empty() && blocks.back().kind == ElementKind::Dialogue) {
        blocks.back().text.push_back('\n');
      } else {
        blocks.push_back(Block::make(ElementKind::Dialogue, ""));
      }
      continue;
    }
    switch (detail::structural(line)) {
      case detail::Reads::Blank:
        in_speech = false;
        keep_notes(noted[i].notes);
        continue;
      case detail::Reads::PageBreak:
        page_break = true;
        in_speech = false;
        keep_notes(noted[i].notes);
        continue;
      case detail::Reads::Ignored:
        keep_notes(noted[i].notes);
        continue;
      case detail::Reads::Block:
        break;
    }

    if (in_speech) {
      // Speech lines never take a pending break: a break always ends the speech.
      if (line.front() == '(' && line.back() == ')') {
        blocks.push_back(Block::make(ElementKind::Parenthetical, std::string(line)));
      } else if (line.front() == '~') {
        blocks.push_back(Block::make(ElementKind::Lyric, std::string(text::trim(line.substr(1)))));
      } else if (!blocks.empty() && blocks.back().kind == ElementKind::Dialogue) {
        blocks.back().text.push_back('\n');
        blocks.back().text.append(line);
      } else {
        blocks.push_back(Block::make(ElementKind::Dialogue, std::string(line)));
      }
      keep_notes(noted[i].notes);
      continue;
    }

    const bool prev_blank = i == 0 || blank[i - 1];
    const bool next_blank = i + 1 == n || blank[i + 1];
    const detail::LineRead read = detail::read_line(raw, prev_blank, next_blank);
    in_speech = read.opens_speech;
    if (read.kind == ElementKind::Action) {
      if (prev_blank || page_break || blocks.empty() || blocks.back().kind != ElementKind::Action) {
        add(ElementKind::Action, read.text);
      } else {
        blocks.back().text.push_back('\n');
        blocks.back().text.append(read.text);
      }
      keep_notes(noted[i].notes);
      continue;
    }
    // Centred lines in a row are one paragraph, as a two-line title card is written.
    if (read.kind == ElementKind::Centered && !prev_blank && !page_break && !blocks.empty() &&
        blocks.back().kind == ElementKind::Centered) {
      blocks.back().text.push_back('\n');
      blocks.back().text.append(read.text);
      keep_notes(noted[i].notes);
      continue;
    }
    Block& made = add(read.kind, read.text);
    made.dual = read.dual;
    if (read.number) made.scene_number = std::string(*read.number);
    keep_notes(noted[i].notes);
  }

  for (Block& block : blocks) {
    if (!detail::has_markers(block.text)) continue;  // its text as it is, no marks
    Inline parsed = parse_inline(block.text);
    block.text = std::move(parsed.text);
    block.marks = std::move(parsed.marks);
  }
  return script;
}

}  // namespace vorlan_formats::fountain
