// Finding text: an in-place byte scan for ASCII text, and a scan over
// case-folded characters that carry their source offsets for the rest.
#include <vorlan_editor/find.hpp>

#include <vorlan_core/text.hpp>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace vorlan_editor::find {

namespace text = vorlan_core::text;
using vorlan_core::element::ElementKind;

std::string_view label(FindScope scope) {
  switch (scope) {
    case FindScope::All:
      return "All";
    case FindScope::Dialogue:
      return "Dialogue";
    case FindScope::Action:
      return "Action";
    case FindScope::Headings:
      return "Headings";
    case FindScope::Names:
      return "Names";
  }
  return "All";
}

std::optional<FindScope> scope_from_code(std::uint8_t code) {
  if (code > static_cast<std::uint8_t>(FindScope::Names)) return std::nullopt;
  return static_cast<FindScope>(code);
}

bool in_scope(FindScope scope, ElementKind kind) {
  switch (scope) {
    case FindScope::All:
      return true;
    case FindScope::Dialogue:
      return kind == ElementKind::Parenthetical || kind == ElementKind::Dialogue ||
             kind == ElementKind::Lyric;
    case FindScope::Action:
      return kind == ElementKind::Action || kind == ElementKind::Shot ||
             kind == ElementKind::Centered;
    case FindScope::Headings:
      return kind == ElementKind::SceneHeading;
    case FindScope::Names:
      return kind == ElementKind::Character;
  }
  return false;
}

std::uint32_t FindOptions::packed() const {
  return std::uint32_t{whole_words} | std::uint32_t{match_case} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(scope)} << 16;
}

std::optional<FindOptions> FindOptions::unpack(std::uint32_t bits) {
  const auto scope = scope_from_code(static_cast<std::uint8_t>(bits >> 16));
  if (!scope) return std::nullopt;
  return FindOptions{(bits & 0xFF) != 0, ((bits >> 8) & 0xFF) != 0, *scope};
}

bool is_word_character(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const bool arabic_mark = (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) ||
                           c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
  return arabic_mark || text::is_alphabetic(c) || text::is_numeric(c);
}

namespace {

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Full case folding of one character, appended to `out`: one to three
// characters.
void fold(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char32_t>(ascii_fold(static_cast<char>(c))));
    return;
  }
  if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_CASEFOLDED)) {
    out.push_back(c);
    return;
  }
  UChar source[2];
  int32_t length = 0;
  U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
  UChar folded[8];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t n = u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &error);
  if (U_FAILURE(error)) {
    out.push_back(c);
    return;
  }
  for (int32_t i = 0; i < n;) {
    UChar32 d;
    U16_NEXT(folded, i, n, d);
    out.push_back(static_cast<char32_t>(d));
  }
}

std::u32string folded_query(std::string_view query, bool match_case) {
  std::u32string out;
  for (std::size_t at = 0; at < query.size();) {
    const char32_t c = text::next(query, at);
    if (match_case) {
      out.push_back(c);
    } else {
      fold(c, out);
    }
  }
  return out;
}

// One folded character and the source character it came from.
struct Folded {
  char32_t c;
  std::size_t start;  // bytes of the source character
  std::size_t end;
};

// The folded form of the character at byte `at` of `t`, appended to `out`; `at` moves past it.
void fold_next(std::string_view t, std::size_t& at, bool match_case, std::u32string& piece,
               std::vector<Folded>& out) {
  const std::size_t start = at;
  const char32_t c = text::next(t, at);
  if (match_case) {
    out.push_back({c, start, at});
    return;
  }
  piece.clear();
  fold(c, piece);
  for (const char32_t d : piece) out.push_back({d, start, at});
}

bool whole_word(std::string_view t, std::size_t start, std::size_t end) {
  if (start > 0) {
    std::size_t at = start;
    if (is_word_character(text::previous(t, at))) return false;
  }
  if (end < t.size()) {
    std::size_t at = end;
    if (is_word_character(text::next(t, at))) return false;
  }
  return true;
}

// `query` is ASCII, and already in small letters unless case must match.
// The text is folded into `scratch` first, so that the search itself is the
// library's substring search.
void find_ascii(std::size_t block, std::string_view t, std::string_view query,
                const FindOptions& options, std::string& scratch, std::vector<Match>& out) {
  const std::size_t q = query.size();
  if (t.size() < q) return;
  std::string_view hay = t;
  if (!options.match_case) {
    scratch.assign(t);
    for (char& c : scratch) c = ascii_fold(c);
    hay = scratch;
  }
  for (std::size_t i = hay.find(query); i != std::string_view::npos; i = hay.find(query, i)) {
    if (!options.whole_words || whole_word(t, i, i + q)) {
      out.push_back({block, i, i + q});
      i += q;
    } else {
      ++i;
    }
  }
}

// The search over folded characters from byte `from` of `t` on, a character boundary where the
// search of the whole text stands afresh, folding as it goes. At each character boundary the
// search stands at, `stop(byte)` may end it there: the answer is where it stopped, or none at the
// text's end.
template <class Stop>
std::optional<std::size_t> search_folded(std::size_t block, std::string_view t, std::size_t from,
                                         const std::u32string& query, const FindOptions& options,
                                         std::vector<Folded>& folded, std::vector<Match>& out,
                                         Stop stop) {
  folded.clear();
  std::u32string piece;
  std::size_t folded_to = from;
  // Folds on until `units` folded characters are there or the text ends.
  const auto fold_to = [&](std::size_t units) {
    while (folded.size() < units && folded_to < t.size())
      fold_next(t, folded_to, options.match_case, piece, folded);
    return folded.size() >= units;
  };
  const std::size_t q = query.size();
  std::optional<Match> last;
  for (std::size_t i = 0; fold_to(i + 1);) {
    if ((i == 0 || folded[i].start != folded[i - 1].start) && stop(folded[i].start))
      return folded[i].start;
    if (!fold_to(i + q)) return std::nullopt;
    const bool equal =
        std::equal(query.begin(), query.end(), folded.begin() + static_cast<std::ptrdiff_t>(i),
                   [](char32_t a, const Folded& b) { return a == b.c; });
    if (equal) {
      // The match covers whole source characters, also where it begins or
      // ends inside what one character folded into (ß is "ss").
      const Match m{block, folded[i].start, folded[i + q - 1].end};
      if ((!options.whole_words || whole_word(t, m.start, m.end)) && m != last) {
        out.push_back(m);
        last = m;
        i += q;
        continue;
      }
    }
    ++i;
  }
  return std::nullopt;
}

void find_folded(std::size_t block, std::string_view t, const std::u32string& query,
                 const FindOptions& options, std::vector<Folded>& folded, std::vector<Match>& out) {
  (void)search_folded(block, t, 0, query, options, folded, out, [](std::size_t) { return false; });
}

// The match of `matches` (one block's, in order) that has byte `at` strictly inside it.
const Match* holding(std::span<const Match> matches, std::size_t at) {
  const auto after = std::ranges::upper_bound(matches, at, {}, &Match::start);
  if (after == matches.begin()) return nullptr;
  const Match& m = *(after - 1);
  return m.start < at && at < m.end ? &m : nullptr;
}

}  // namespace

std::vector<Match> find_all(const vorlan_core::script::Script& script, std::string_view query,
                            FindOptions options) {
  std::vector<Match> out;
  if (query.empty()) return out;
  const std::u32string folded = folded_query(query, options.match_case);
  // ASCII text folds to ASCII only, so a query whose folded form is ASCII is
  // matched in place there, and one that is not cannot match there at all.
  std::optional<std::string> ascii_query;
  if (std::all_of(folded.begin(), folded.end(), [](char32_t c) { return c < 0x80; })) {
    ascii_query.emplace(folded.begin(), folded.end());
  }
  std::vector<Folded> scratch;
  std::string lowered;
  for (std::size_t b = 0; b < script.blocks.size(); ++b) {
    const auto& block = script.blocks[b];
    if (!in_scope(options.scope, block.kind)) continue;
    if (!is_ascii(block.text)) {
      find_folded(b, block.text, folded, options, scratch, out);
    } else if (ascii_query) {
      find_ascii(b, block.text, *ascii_query, options, lowered, out);
    }
  }
  return out;
}

std::vector<Match> find_after(const vorlan_core::script::Script& script, std::string_view query,
                              FindOptions options, std::span<const Match> before,
                              const BlockEdit& edit) {
  if (query.empty() || edit.block >= script.blocks.size()) return find_all(script, query, options);
  const auto first = std::ranges::lower_bound(before, edit.block, {}, &Match::block);
  const auto last = std::ranges::upper_bound(before, edit.block, {}, &Match::block);
  std::vector<Match> out(before.begin(), first);
  const auto& block = script.blocks[edit.block];
  if (in_scope(options.scope, block.kind)) {
    const std::span<const Match> was(first, last);
    const std::u32string folded = folded_query(query, options.match_case);
    const std::string_view t = block.text;
    // The search before a point this far ahead of the edit read nothing it changed: a folded
    // character is at most four bytes, and whether a word is whole reads one more.
    const std::size_t reach = 4 * (folded.size() + 1);
    std::size_t from = edit.at > reach ? text::floor_boundary(t, edit.at - reach) : 0;
    while (const Match* m = holding(was, from)) from = m->start;
    for (const Match& m : was)
      if (m.start < from) out.push_back(m);
    // Beyond the edit, where the search of the text as it was stood too, the rest is as it was.
    const std::size_t beyond = edit.at + edit.inserted + 4;
    const auto was_at = [&](std::size_t at) { return at - edit.inserted + edit.removed; };
    std::vector<Folded> scratch;
    const auto stopped =
        search_folded(edit.block, t, from, folded, options, scratch, out,
                      [&](std::size_t at) { return at >= beyond && !holding(was, was_at(at)); });
    if (stopped) {
      for (const Match& m : was)
        if (m.start >= was_at(*stopped))
          out.push_back({m.block, m.start + edit.inserted - edit.removed,
                         m.end + edit.inserted - edit.removed});
    }
  }
  out.insert(out.end(), last, before.end());
  return out;
}

std::string follow_case(std::string_view matched, std::string_view replacement) {
  std::size_t letters = 0;
  bool any_cased = false, any_lower = false, first_upper = false;
  for (std::size_t at = 0; at < matched.size();) {
    const char32_t c = text::next(matched, at);
    if (!text::is_alphabetic(c)) continue;
    const bool lower = u_isULowercase(static_cast<UChar32>(c));
    const bool upper = u_isUUppercase(static_cast<UChar32>(c));
    if (letters++ == 0) first_upper = upper;
    any_cased |= lower || upper;
    any_lower |= lower;
  }
  if (!any_cased) return std::string(replacement);
  if (!any_lower && letters >= 2) return text::to_upper(replacement);
  std::string lowered = text::to_lower(replacement);
  if (!first_upper || lowered.empty()) return lowered;
  std::size_t first_end = 0;
  text::next(lowered, first_end);
  return text::to_upper(std::string_view(lowered).substr(0, first_end)) + lowered.substr(first_end);
}

std::ostream& operator<<(std::ostream& out, FindScope scope) {
  return out << label(scope);
}

std::ostream& operator<<(std::ostream& out, const Match& match) {
  return out << "(" << match.block << ", " << match.start << ".." << match.end << ")";
}

}  // namespace vorlan_editor::find
