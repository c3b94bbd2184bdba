/*
 * Turns the blocks of a script into the pieces that an Urdu drama layout shows. A piece is either
 * a byte range of the block's own text or a string inserted around it, so the script itself is not
 * changed. Right-to-left flags, such as those from directions, go into blocks, which marks the
 * blocks laid out as drama; headings takes those marks and works out scene labels and cast lists.
 * The function pieces then picks the rule for a block's kind, and shown joins the result into one
 * string. The flag vectors and the heading list run parallel to script.blocks, so an index means
 * the same block in each.
 */
#include <vorlan_core/drama.hpp>

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace vorlan_core::drama {

namespace {

using element::ElementKind;
using namespace std::string_view_literals;

constexpr std::string_view kSceneWord = "سین نمبر";
constexpr std::string_view kCastWord = "کردار";
constexpr std::string_view kPlaceWord = "مقام";
constexpr std::string_view kTimeWord = "وقت";
constexpr std::string_view kListComma = "، ";
constexpr std::string_view kHyphenSeparator = " - ";
constexpr std::string_view kDashSeparator = " \u2013 ";

// Compared with the output of core_words, so entries must be lower case. "fade out:" needs its own
// entry because a colon is not among the marks that is_end_mark strips, while "fade out." is
// covered by "fade out".
constexpr std::array kEndWords = {
    "end"sv, "the end"sv, "fade out"sv, "fade out:"sv, "end of episode"sv, "ختم"sv, "ختم شد"sv};
constexpr std::array kBreakWords = {"break"sv, "commercial break"sv, "ad break"sv, "وقفہ"sv};

// An index past the end reads as false, so a caller may pass a vector shorter than the block list.
bool flag(const std::vector<bool>& flags, std::size_t i) {
  return i < flags.size() && flags[i];
}

Piece text_piece(std::size_t start, std::size_t end) {
  return Text{text::Range{start, end}};
}

Piece insert(std::string text) {
  return Insert{std::move(text)};
}

// The closing newline puts whatever piece follows on a line of its own; the extra 1 in the reserve
// is for it.
std::string line(std::string_view word, std::string_view separator, std::string_view value) {
  std::string out;
  out.reserve(word.size() + separator.size() + value.size() + 1);
  out.append(word).append(separator).append(value) += '\n';
  return out;
}

// Starts with a newline because it follows the place, whose text comes from the block and brings
// no line break with it.
std::string time_label() {
  std::string out = "\n";
  return out.append(kTimeWord).append(": ");
}

std::string place_label() {
  return std::string(kPlaceWord).append(": ");
}

// Accepts ASCII digits and the extended Arabic-Indic digits U+06F0 to U+06F9 that Urdu uses.
bool is_action_digit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'\u06F0' && c <= U'\u06F9');
}

bool is_number_stop(char32_t c) {
  return c == U'-' || c == U'.' || c == U'\u06D4';
}

// Looks only at the first and last byte, so the text must be trimmed beforehand, as action_pieces
// does.
bool is_bracketed(std::string_view text) {
  return text.starts_with('(') && text.ends_with(')');
}

// Trims white space and every character `strip` accepts from both ends, then
// lower-cases what is left.
template <class Strip>
std::string core_words(std::string_view text, Strip strip) {
  // `after` is copied to `start` only once the character is accepted, so the loop stops in front
  // of the first character to keep. With is_end_mark, "- The End. -" comes out as "the end".
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t after = start;
    const char32_t c = text::next(text, after);
    if (!text::is_white_space(c) && !strip(c)) break;
    start = after;
  }
  std::size_t end = text.size();
  // Stops at `start`, so text made up of nothing but marks gives an empty string instead of
  // crossing over.
  while (end > start) {
    std::size_t before = end;
    const char32_t c = text::previous(text, before);
    if (!text::is_white_space(c) && !strip(c)) break;
    end = before;
  }
  return text::to_lower(text.substr(start, end - start));
}

bool is_end_mark(char32_t c) {
  switch (c) {
    case U' ':
    case U'(':
    case U')':
    case U'-':
    case U'.':
    case U'\u2013':
    case U'\u2014':
    case U'\u06D4':
      return true;
    default:
      return false;
  }
}

// The extra brackets let forms such as "<< BREAK >>" and "[Ad break]" reduce to their bare words.
bool is_break_mark(char32_t c) {
  return is_end_mark(c) || c == U'<' || c == U'>' || c == U'[' || c == U']';
}

// Compares whole strings, so a longer sentence that merely contains one of the words does not
// match.
template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A heading typed without a prefix: the place before the last separator, the
// time after it.
void append_bare_heading(std::string_view text, std::size_t s, std::size_t e, Pieces& out) {
  const std::string_view body = text.substr(s, e - s);
  const std::size_t hyphen = body.rfind(kHyphenSeparator);
  const std::size_t dash = body.rfind(kDashSeparator);
  std::size_t at = std::string_view::npos;
  std::size_t size = 0;
  // The separator that starts later wins, whichever kind it is. "Kitchen - Back - Night" is
  // therefore cut before "Night", and " - Back" stays with the place.
  if (dash != std::string_view::npos && (hyphen == std::string_view::npos || dash >= hyphen)) {
    at = dash;
    size = kDashSeparator.size();
  } else if (hyphen != std::string_view::npos) {
    at = hyphen;
    size = kHyphenSeparator.size();
  }
  out.push_back(insert(place_label()));
  // Without a separator the whole heading is the place, and no time label is written.
  if (at == std::string_view::npos) {
    out.push_back(text_piece(s, e));
    return;
  }
  out.push_back(text_piece(s, s + text::trim_end(body.substr(0, at)).size()));
  const std::string_view after = body.substr(at + size);
  // Counted back from the end, which works because `body` has no trailing white space. In "Kitchen
  // - Night", with s = 0 and e = 15, five bytes remain after the separator, so the time starts at
  // 10.
  const std::size_t time_start = e - text::trim_start(after).size();
  if (time_start < e) {
    out.push_back(insert(time_label()));
    out.push_back(text_piece(time_start, e));
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  if (const auto* t = std::get_if<Text>(&piece)) return out << "Text(" << t->range << ")";
  return out << "Insert(\"" << std::get<Insert>(piece).text << "\")";
}

std::ostream& operator<<(std::ostream& out, const Heading& heading) {
  return out << "Heading { label: \"" << heading.label << "\", cast: \"" << heading.cast << "\" }";
}

// Gives each block its own direction, with one exception in the drama format: a cue directly above
// a parenthetical, dialogue or lyric takes the direction of that block, so that a name and its
// speech are laid out the same way.
std::vector<bool> directions(const script::Script& script) {
  const bool fallback = script.settings.language == lang::ScriptLanguage::Urdu;
  const auto& all = script.blocks;
  std::vector<bool> out;
  out.reserve(all.size());
  for (const script::Block& block : all) out.push_back(block.direction(fallback));
  // With fewer than two blocks no cue has a block after it, so there is nothing to adjust.
  if (script.settings.urdu_format != lang::UrduFormat::Drama || all.size() < 2) return out;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i].kind != ElementKind::Character) continue;
    const ElementKind next = all[i + 1].kind;
    if (next == ElementKind::Parenthetical || next == ElementKind::Dialogue ||
        next == ElementKind::Lyric) {
      out[i] = all[i + 1].direction(fallback);
    }
  }
  return out;
}

// A block is laid out as drama when the script uses the drama format, the block runs right to left
// and it is not flagged as dual. In other formats the result still has one entry per block, each
// of them false.
std::vector<bool> blocks(const script::Script& script, const std::vector<bool>& rtl,
                         const std::vector<bool>& dual) {
  std::vector<bool> out(script.blocks.size(), false);
  if (script.settings.urdu_format != lang::UrduFormat::Drama) return out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = flag(rtl, i) && !flag(dual, i);
  return out;
}

std::vector<std::optional<Heading>> headings(const script::Script& script,
                                             const std::vector<bool>& drama) {
  const auto& all = script.blocks;
  std::vector<std::optional<Heading>> out(all.size());
  bool any = false;
  // Finding no flagged block ends the work here, before labels are built.
  for (std::size_t i = 0; i < all.size(); ++i) any = any || flag(drama, i);
  if (!any) return out;

  const std::vector<std::string> labels = script.scene_labels();
  // Collects flagged and unflagged scene headings alike, because `k` must stay in step with
  // `labels`. Leaving out the unflagged ones would give later scenes the wrong number.
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind == ElementKind::SceneHeading) heads.push_back(i);
  }
  for (std::size_t k = 0; k < heads.size(); ++k) {
    const std::size_t h = heads[k];
    if (!flag(drama, h)) continue;
    // A scene runs up to the next scene heading or the end of the script, so a cue before the
    // first heading belongs to no cast list.
    const std::size_t end = k + 1 < heads.size() ? heads[k + 1] : all.size();
    std::string cast;
    std::unordered_set<std::string> seen;
    for (std::size_t i = h + 1; i < end; ++i) {
      if (all[i].kind != ElementKind::Character) continue;
      const std::string_view name = text::trim(script::character_name(all[i].text));
      // Duplicates are judged by the upper-cased result of script.who, but the list shows the name
      // as first typed. Blank names are dropped before they can enter the set.
      if (name.empty() || !seen.insert(text::to_upper(script.who(name))).second) continue;
      if (!cast.empty()) cast += kListComma;
      cast += name;
    }
    // Falls back to the position counted from one when there is no label, so the heading at k = 2
    // becomes "3".
    const std::string label = k < labels.size() ? labels[k] : std::to_string(k + 1);
    out[h] = Heading{lang::format_label(script.settings.numerals, label), std::move(cast)};
  }
  return out;
}

// An index past the end gives no pieces. A scene heading for which no Heading was worked out is
// shown as typed, like the kinds that have no rule of their own.
Pieces pieces(const script::Script& script, std::size_t index,
              const std::optional<Heading>& heading) {
  if (index >= script.blocks.size()) return {};
  const script::Block& block = script.blocks[index];
  switch (block.kind) {
    case ElementKind::SceneHeading:
      if (heading) {
        return heading_pieces(block.text, script.vocabulary, heading->label, heading->cast);
      }
      break;
    case ElementKind::Action:
      return action_pieces(block.text);
    case ElementKind::Character:
      return cue_pieces(block.text);
    case ElementKind::Parenthetical:
    case ElementKind::Dialogue:
    case ElementKind::Transition:
    case ElementKind::Shot:
    case ElementKind::Centered:
    case ElementKind::Lyric:
      break;
  }
  return {text_piece(0, block.text.size())};
}

// Adds a colon after the cue unless it is blank or already ends in one. Trailing white space is
// ignored for this test only; the text piece still covers the full cue.
Pieces cue_pieces(std::string_view text) {
  Pieces out{text_piece(0, text.size())};
  const std::string_view name = text::trim_end(text);
  if (!name.empty() && !name.ends_with(':')) out.push_back(insert(":"));
  return out;
}

// Puts the action in round brackets unless it is blank or already has them, directly or after a
// leading number. "12. (He sits)" stays as it is, while "12. He sits" becomes "(12. He sits)" with
// the number inside.
Pieces action_pieces(std::string_view text) {
  const std::string_view t = text::trim(text);
  std::size_t at = 0;
  const auto skip = [&](auto accepts) {
    while (at < t.size()) {
      std::size_t after = at;
      if (!accepts(text::next(t, after))) break;
      at = after;
    }
  };
  // The order follows the shape of a typed number: digits, then stops, then space. Each step may
  // match nothing, so unnumbered text passes through with `at` still 0.
  skip(is_action_digit);
  skip(is_number_stop);
  skip(text::is_white_space);
  const std::string_view body = t.substr(at);
  const bool bracketed = t.empty() || is_bracketed(t) ||
                         (body.size() < t.size() && !body.empty() && is_bracketed(body));
  if (bracketed) return {text_piece(0, text.size())};
  return {insert("("), text_piece(0, text.size()), insert(")")};
}

// Writes the scene line, the cast line if there is a cast, and then the place and time. "INT.
// KITCHEN - NIGHT" yields the text ranges 0 to 3, 5 to 12 and 15 to 20; the full stop and the
// separator fall between them and are not shown.
Pieces heading_pieces(std::string_view text, const lang::Vocabulary& words, std::string_view label,
                      std::string_view cast) {
  Pieces out{insert(line(kSceneWord, " ", label))};
  if (!cast.empty()) out.push_back(insert(line(kCastWord, ": ", cast)));
  // `s` and `e` bound the trimmed heading within the full text, since pieces must hold offsets
  // into the untrimmed block. For "  INT. X " they are 2 and 8.
  const std::size_t s = text.size() - text::trim_start(text).size();
  const std::size_t e = s + text::trim(text).size();

  const auto parts = heading::parts_in(text, words);
  if (!parts) {
    append_bare_heading(text, s, e, out);
    return out;
  }

  // parts_in may add a full stop to the prefix. It is dropped here because a comma or a line break
  // follows instead; a stop inside "INT./EXT" stays.
  std::string_view prefix = parts->prefix;
  while (prefix.ends_with('.')) prefix.remove_suffix(1);
  const text::Range prefix_range{s, std::min(s + prefix.size(), e)};

  text::Range place{prefix_range.end, prefix_range.end};
  bool place_found = false;
  if (!parts->location.empty()) {
    // The parts are copies without offsets, so each is searched for again. Starting after the
    // prefix keeps a match inside the prefix from being taken for the place.
    const std::size_t at = text.find(parts->location, prefix_range.end);
    if (at != std::string_view::npos) {
      place = {at, at + parts->location.size()};
      place_found = true;
    }
  }

  std::optional<text::Range> time;
  if (parts->time) {
    // Searches from the end, because the time comes last. In "INT. NIGHT CLUB - NIGHT" this finds
    // the second "NIGHT"; a match that starts before the place ends is refused, so no text is
    // shown twice.
    const std::size_t at = text.substr(0, e).rfind(*parts->time);
    if (at != std::string_view::npos && (!place_found || at >= place.end)) {
      time = text::Range{at, at + parts->time->size()};
    }
  }

  out.push_back(insert(place_label()));
  if (!prefix_range.empty()) {
    out.push_back(Text{prefix_range});
    // The comma is written only between two non-empty parts, so "INT. - NIGHT" shows no stray
    // comma after the prefix.
    if (!place.empty()) out.push_back(insert(std::string(kListComma)));
  }
  out.push_back(Text{place});
  if (time) {
    out.push_back(insert(time_label()));
    out.push_back(Text{*time});
  }
  return out;
}

std::string shown(std::string_view text, const Pieces& pieces) {
  std::string out;
  for (const Piece& piece : pieces) {
    if (const auto* stretch = std::get_if<Text>(&piece)) {
      // Never more than asked for: a stray range shrinks to the whole characters inside it.
      const std::size_t start = text::ceil_boundary(text, stretch->range.start);
      const std::size_t end = text::floor_boundary(text, stretch->range.end);
      // Rounding to whole characters can leave nothing of a range, and such a range adds no text.
      if (start < end) out.append(text.substr(start, end - start));
    } else {
      out += std::get<Insert>(piece).text;
    }
  }
  return out;
}

// Applies to a block of any kind, so an action, a transition or a centred line reading "FADE OUT."
// counts as an end.
bool is_end(const script::Block& block) {
  return is_one_of(core_words(block.text, is_end_mark), kEndWords);
}

// Only centred blocks qualify, so a character who says "Break!" or an action that reads "break" is
// not taken for one.
bool is_break(const script::Block& block) {
  if (block.kind != ElementKind::Centered) return false;
  return is_one_of(core_words(block.text, is_break_mark), kBreakWords);
}

}  // namespace vorlan_core::drama
