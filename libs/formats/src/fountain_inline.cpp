// The emphasis syntax inside a Fountain line: reading markers into marks and
// writing marks back as markers.
#include <vorlan_formats/fountain.hpp>

#include "fountain_detail.hpp"

#include <vorlan_core/text.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlan_formats::fountain {

using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;
namespace text = vorlan_core::text;

namespace {

enum class Token : std::uint8_t { Literal, Bold, Italic, Underline };

struct Piece {
  Token token = Token::Literal;
  std::size_t start = 0;  // bytes of the input: the literal text, or the marker itself
  std::size_t end = 0;
};

std::size_t kind_index(Token token) {
  return static_cast<std::size_t>(token) - 1;
}

Emphasis emphasis_of(Token token) {
  switch (token) {
    case Token::Bold:
      return vorlan_core::emphasis::kBold;
    case Token::Italic:
      return vorlan_core::emphasis::kItalic;
    case Token::Underline:
      return vorlan_core::emphasis::kUnderline;
    case Token::Literal:
      break;
  }
  return {};
}

bool is_marker_char(char c) {
  return c == '*' || c == '_' || c == '\\';
}

// The first byte at or after `from` that may start a marker or an escape.
std::size_t next_marker(std::string_view text, std::size_t from) {
  while (from < text.size() && !is_marker_char(text[from])) ++from;
  return from;
}

std::vector<Piece> tokenize(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '_')) {
      pieces.push_back({Token::Literal, i + 1, i + 2});
      i += 2;
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      pieces.push_back({Token::Bold, i, i + 2});
      i += 2;
    } else if (c == '*') {
      pieces.push_back({Token::Italic, i, i + 1});
      i += 1;
    } else if (c == '_') {
      pieces.push_back({Token::Underline, i, i + 1});
      i += 1;
    } else if (c == '\\') {
      pieces.push_back({Token::Literal, i, i + 1});
      i += 1;
    } else {
      const std::size_t end = next_marker(text, i);
      pieces.push_back({Token::Literal, i, end});
      i = end;
    }
  }
  return pieces;
}

// The character before byte `at` and the one at byte `end`; a line break
// stands at either end of the text.
char32_t before(std::string_view line, std::size_t at) {
  return at == 0 ? U'\n' : text::previous(line, at);
}
char32_t after(std::string_view line, std::size_t end) {
  return end >= line.size() ? U'\n' : text::next(line, end);
}

bool is_word_char(char32_t c) {
  return text::is_alphabetic(c) || text::is_numeric(c);
}

// What a marker can do where it stands: open when text follows it, close
// when text precedes it. An underscore inside a word (snake_case) does neither.
struct Flanks {
  bool opens = false;
  bool closes = false;
};

Flanks flanks(std::string_view line, const Piece& piece) {
  const char32_t prev = before(line, piece.start);
  const char32_t next = after(line, piece.end);
  if (piece.token == Token::Underline && is_word_char(prev) && is_word_char(next)) return {};
  return {!text::is_white_space(next), !text::is_white_space(prev)};
}

}  // namespace

namespace detail {
bool has_markers(std::string_view text) {
  // Three searches of one byte each run much faster than one search of a set.
  constexpr auto none = std::string_view::npos;
  return text.find('*') != none || text.find('_') != none || text.find('\\') != none;
}
}  // namespace detail

Inline parse_inline(std::string_view text) {
  // Most lines carry no marker at all: their text is the line.
  if (!detail::has_markers(text)) return Inline{std::string(text), {}};
  const std::vector<Piece> pieces = tokenize(text);
  // Pair the markers of each kind in order: an opener waits for the first
  // marker of its kind that can close; markers that find no partner are text.
  std::vector<bool> paired(pieces.size(), false);
  std::array<std::optional<std::size_t>, 3> waiting{};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].token == Token::Literal) continue;
    const std::size_t k = kind_index(pieces[i].token);
    const Flanks can = flanks(text, pieces[i]);
    if (waiting[k] && can.closes) {
      paired[*waiting[k]] = paired[i] = true;
      waiting[k].reset();
    } else if (!waiting[k] && can.opens) {
      waiting[k] = i;
    }
  }
  std::array<std::size_t, 3> opened{};
  std::array<bool, 3> open{};
  Inline out;
  out.text.reserve(text.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    const std::string_view body = text.substr(piece.start, piece.end - piece.start);
    if (piece.token == Token::Literal || !paired[i]) {
      out.text.append(body);
      continue;
    }
    const std::size_t k = kind_index(piece.token);
    if (!open[k]) {
      opened[k] = out.text.size();
      open[k] = true;
    } else {
      open[k] = false;
      if (out.text.size() > opened[k]) {
        out.marks.push_back(Mark{{opened[k], out.text.size()}, emphasis_of(piece.token)});
      }
    }
  }
  return out;
}

namespace {

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '*' || c == '_') out.push_back('\\');
    out.push_back(c);
  }
}

// The markers that change the open styles from `from` to `to`: closers
// first, then openers, opening in the order underline, bold, italic.
std::string transition(Emphasis from, Emphasis to) {
  std::string out;
  if (from.italic && !to.italic) out += "*";
  if (from.bold && !to.bold) out += "**";
  if (from.underline && !to.underline) out += "_";
  if (!from.underline && to.underline) out += "_";
  if (!from.bold && to.bold) out += "**";
  if (!from.italic && to.italic) out += "*";
  return out;
}

// Characters at the edge of a styled stretch that no marker may stand
// beside: white space (a marker opens only before text and closes only after
// it), and the backslash and slash that the writer moves past markers.
bool is_soft(char32_t c) {
  return c == U'\\' || c == U'/' || text::is_white_space(c);
}

// The runs as markers can carry them. A stretch of soft characters keeps only
// the styles of both its neighbours, and none when it holds a line break, so
// every line closes what it opens. Mark ends inside a character move to its
// start.
Marks markable_runs(std::string_view text, const Marks& marks) {
  Marks on_boundaries = marks;
  for (Mark& m : on_boundaries) {
    m.range = {text::floor_boundary(text, m.range.start), text::floor_boundary(text, m.range.end)};
  }
  const Marks runs = vorlan_core::emphasis::runs(text.size(), on_boundaries);
  const auto bits = [](Emphasis e) {
    return static_cast<std::uint8_t>((e.bold ? 1 : 0) | (e.italic ? 2 : 0) | (e.underline ? 4 : 0));
  };
  std::vector<std::uint8_t> style(text.size(), 0);
  for (const Mark& run : runs) {
    std::fill(style.begin() + static_cast<std::ptrdiff_t>(run.range.start),
              style.begin() + static_cast<std::ptrdiff_t>(run.range.end), bits(run.emphasis));
  }
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    bool line_break = false;
    while (end < text.size()) {
      std::size_t next = end;
      const char32_t c = text::next(text, next);
      if (!is_soft(c)) break;
      line_break |= c == U'\n';
      end = next;
    }
    if (end == at) {
      text::next(text, at);
      continue;
    }
    const bool inside = !line_break && at > 0 && end < text.size();
    const auto kept = static_cast<std::uint8_t>(inside ? style[at - 1] & style[end] : 0);
    for (std::size_t i = at; i < end; ++i) style[i] &= kept;
    at = end;
  }
  Marks out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Emphasis e{(style[i] & 1) != 0, (style[i] & 2) != 0, (style[i] & 4) != 0};
    if (!out.empty() && out.back().emphasis == e) {
      out.back().range.end = i + 1;
    } else {
      out.push_back(Mark{{i, i + 1}, e});
    }
  }
  return out;
}

// "[[" would open a note: an empty underline pair between the brackets keeps
// them text.
std::string without_note_openers(std::string written) {
  std::size_t at = written.find("[[");
  if (at == std::string::npos) return written;
  std::string out;
  out.reserve(written.size() + 8);
  std::size_t from = 0;
  for (; at != std::string::npos; at = written.find("[[", at + 1)) {
    out.append(written, from, at + 1 - from);
    out += "__";
    from = at + 1;
  }
  out.append(written, from);
  return out;
}

}  // namespace

std::string write_inline(std::string_view text, const Marks& marks) {
  // Markers change only the styles that change between neighbouring runs;
  // closing and reopening every style at every run boundary would give
  // marker runs such as "****" that read back as other markers.
  const Marks runs = markable_runs(text, marks);
  std::string out;
  out.reserve(text.size() + 8);
  Emphasis open{};
  std::string carried;  // characters moved into the next run
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Mark& run = runs[k];
    std::string piece = std::move(carried);
    carried.clear();
    append_escaped(piece, text.substr(run.range.start, run.range.end - run.range.start));
    // A backslash right before a marker would escape it, and a slash before
    // "*" would open a boneyard: such characters move past the markers, into
    // the next run. A run left empty is not written at all, so that no
    // opening marker meets its own closing marker.
    // Markers follow every run but a plain last one.
    if (k + 1 < runs.size() || !run.emphasis.plain()) {
      std::size_t keep = piece.size();
      while (keep > 0 && (piece[keep - 1] == '\\' || piece[keep - 1] == '/')) --keep;
      carried = piece.substr(keep);
      piece.resize(keep);
      if (piece.empty()) continue;
    }
    const std::string markers = transition(open, run.emphasis);
    // A lone underscore between two letters is part of the word; an empty
    // bold pair after it makes it a marker without changing any style.
    const bool in_word =
        markers == "_" && is_word_char(before(out, out.size())) && is_word_char(after(piece, 0));
    out += markers;
    if (in_word) out += "****";
    open = run.emphasis;
    out += piece;
  }
  out += transition(open, Emphasis{});
  out += carried;
  return without_note_openers(out);
}

}  // namespace vorlan_formats::fountain
