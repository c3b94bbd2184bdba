// The emphasis syntax inside a Fountain line: reading markers into marks and
// writing marks back as markers.
#include <vorlan_formats/fountain.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace vorlan_formats::fountain {

using vorlan_core::emphasis::Emphasis;
using vorlan_core::emphasis::Mark;
using vorlan_core::emphasis::Marks;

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
      std::size_t end = text.find_first_of("*_\\", i);
      if (end == std::string_view::npos) end = text.size();
      pieces.push_back({Token::Literal, i, end});
      i = end;
    }
  }
  return pieces;
}

}  // namespace

Inline parse_inline(std::string_view text) {
  const std::vector<Piece> pieces = tokenize(text);
  std::array<std::size_t, 3> count{};
  for (const Piece& piece : pieces) {
    if (piece.token != Token::Literal) ++count[kind_index(piece.token)];
  }
  std::array<std::size_t, 3> seen{};
  std::array<std::size_t, 3> opened{};
  Inline out;
  out.text.reserve(text.size());
  for (const Piece& piece : pieces) {
    const std::string_view body = text.substr(piece.start, piece.end - piece.start);
    if (piece.token == Token::Literal) {
      out.text.append(body);
      continue;
    }
    const std::size_t k = kind_index(piece.token);
    const std::size_t n = seen[k]++;
    if (count[k] % 2 == 1 && n + 1 == count[k]) {
      out.text.append(body);  // the last marker of its kind has no partner
    } else if (n % 2 == 0) {
      opened[k] = out.text.size();
    } else if (out.text.size() > opened[k]) {
      out.marks.push_back(Mark{{opened[k], out.text.size()}, emphasis_of(piece.token)});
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

}  // namespace

std::string write_inline(std::string_view text, const Marks& marks) {
  // Markers change only the styles that change between neighbouring runs;
  // closing and reopening every style at every run boundary would give
  // marker runs such as "****" that read back as other markers.
  const Marks runs = vorlan_core::emphasis::runs(text.size(), marks);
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
    out += transition(open, run.emphasis);
    open = run.emphasis;
    out += piece;
  }
  out += transition(open, Emphasis{});
  out += carried;
  return out;
}

}  // namespace vorlan_formats::fountain
