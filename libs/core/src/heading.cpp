/*
 * Recognises scene headings and splits them into prefix, place and time. prefix_len does the
 * recognising: it returns the byte length of the opening word, trying the built-in English and
 * Urdu prefixes before the words of a vocabulary. It does not skip leading white space, so the
 * functions that call it trim first. What follows the prefix is then cut at " - " or " – ", by
 * location_in at the first such separator and by parts_in at the last.
 */
#include <vorlan_core/heading.hpp>

#include <vorlan_core/lang.hpp>
#include <vorlan_core/text.hpp>

#include <array>

namespace vorlan_core::heading {

namespace {

using namespace std::string_view_literals;

// English prefixes compare with ASCII folding and stop before any ".", so that
// "INT." is "INT" followed by the word end "."; the order matters, as the first
// match wins.
constexpr std::array kEnglish = {"INT./EXT"sv, "INT/EXT"sv, "I/E"sv, "INT"sv,
                                 "EXT"sv,      "EST"sv,     "E/I"sv};
// Urdu prefixes compare byte for byte; the combined one comes first.
constexpr std::array kUrdu = {"اندرونی/بیرونی"sv, "اندرونی"sv, "بیرونی"sv};

constexpr lang::Keyword kHeadingKeywords[] = {lang::Keyword::InteriorExterior,
                                              lang::Keyword::Interior, lang::Keyword::Exterior};

// The spaces are part of the separator, so the hyphen in a place such as "CO-OP" does not split
// it.
constexpr std::string_view kHyphenSeparator = " - ";
constexpr std::string_view kDashSeparator = " \u2013 ";
constexpr std::string_view kEnDash = "\u2013";
constexpr std::string_view kArabicStop = "\u06D4";

// Bytes outside ASCII pass through unchanged, so multi-byte characters are compared exactly.
char ascii_fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads entry.size() bytes of `text` without checking its length; matches_entry makes sure
// beforehand that the text is longer.
bool starts_folded(std::string_view text, std::string_view entry) {
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (ascii_fold(text[i]) != ascii_fold(entry[i])) return false;
  }
  return true;
}

// Whether the character at `at` (a boundary inside `text`) is a word end.
bool word_end_at(std::string_view text, std::size_t at) {
  if (at >= text.size() || !text::is_boundary(text, at)) return false;
  return is_word_end(text::next(text, at));
}

// Something must follow the entry, and it must be a word end. "INT" alone therefore fails, and so
// does "INTERIOR", where "E" comes next.
bool matches_entry(std::string_view text, std::string_view entry, bool fold) {
  if (text.size() <= entry.size()) return false;
  const bool same = fold ? starts_folded(text, entry) : text.starts_with(entry);
  return same && word_end_at(text, entry.size());
}

// Returns the length without the full stop after the prefix. "INT./EXT. ROOF" gives 8; were "INT"
// tried first, it would match with 3 and leave "/EXT" in the place.
std::optional<std::size_t> builtin_prefix_len(std::string_view text) {
  for (const std::string_view entry : kEnglish) {
    if (matches_entry(text, entry, true)) return entry.size();
  }
  for (const std::string_view entry : kUrdu) {
    if (matches_entry(text, entry, false)) return entry.size();
  }
  return std::nullopt;
}

// A stored word without its trailing full stops, Latin or Arabic.
std::string_view without_stops(std::string_view word) {
  // The stop has to go because starts_with_word wants a word end after the word. With "SET." kept
  // whole, the text "SET.A" would not match; as "SET" it does.
  while (true) {
    if (word.ends_with('.')) {
      word.remove_suffix(1);
    } else if (word.ends_with(kArabicStop)) {
      word.remove_suffix(kArabicStop.size());
    } else {
      return word;
    }
  }
}

// Skips every space, "." and Arabic full stop at the start.
std::string_view skip_stops(std::string_view rest) {
  while (true) {
    if (rest.starts_with(' ') || rest.starts_with('.')) {
      rest.remove_prefix(1);
    } else if (rest.starts_with(kArabicStop)) {
      rest.remove_prefix(kArabicStop.size());
    } else {
      return rest;
    }
  }
}

bool starts_with_dash(std::string_view text) {
  return text.starts_with('-') || text.starts_with(kEnDash);
}

struct Separator {
  std::size_t at = 0;
  std::size_t size = 0;
};

// The later of the last " - " and the last " – "; they never start at the
// same byte, so no tie can arise.
std::optional<Separator> last_separator(std::string_view text) {
  const std::size_t hyphen = text.rfind(kHyphenSeparator);
  const std::size_t dash = text.rfind(kDashSeparator);
  if (dash != std::string_view::npos && (hyphen == std::string_view::npos || dash >= hyphen)) {
    return Separator{dash, kDashSeparator.size()};
  }
  if (hyphen != std::string_view::npos) return Separator{hyphen, kHyphenSeparator.size()};
  return std::nullopt;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Parts& parts) {
  out << "Parts { prefix: \"" << parts.prefix << "\", location: \"" << parts.location
      << "\", time: ";
  if (parts.time) {
    out << "\"" << *parts.time << "\"";
  } else {
    out << "none";
  }
  return out << " }";
}

// Decides what may follow a prefix: space, hyphen, full stop, en dash or Arabic full stop. Other
// characters, tabs and colons among them, do not end the word.
bool is_word_end(char32_t c) {
  return c == U' ' || c == U'-' || c == U'.' || c == U'\u2013' || c == U'\u06D4';
}

bool starts_with_word(std::string_view text, std::string_view word) {
  if (word.empty()) return word_end_at(text, 0);
  // The word's byte length could fall inside a multi-byte character of `text`, so the boundary is
  // checked before cutting there.
  if (word.size() >= text.size() || !text::is_boundary(text, word.size())) return false;
  if (text::to_upper(text.substr(0, word.size())) != text::to_upper(word)) return false;
  return word_end_at(text, word.size());
}

// A built-in match wins even over a longer vocabulary word. Without a vocabulary, passed as null
// or empty, only the built-in prefixes count.
std::optional<std::size_t> prefix_len(std::string_view text, const lang::Vocabulary* words) {
  if (const auto builtin = builtin_prefix_len(text)) return builtin;
  if (words == nullptr || words->words.empty()) return std::nullopt;
  std::optional<std::size_t> longest;
  for (const lang::Keyword keyword : kHeadingKeywords) {
    // Words stored for both directions are tried, so the text's own direction plays no part in the
    // match.
    for (const bool rtl : {false, true}) {
      const auto own = words->own(rtl, keyword);
      if (!own) continue;
      const std::string_view word = without_stops(*own);
      if (word.empty() || !starts_with_word(text, word)) continue;
      // The longest match wins, whatever order the words are stored in. With "SET" and "SET A"
      // both stored, "SET A. ROOF" gives 5, so the "A" does not end up in the place.
      if (!longest || word.size() > *longest) longest = word.size();
    }
  }
  return longest;
}

bool is_scene_heading(std::string_view text) {
  return prefix_len(text::trim_start(text), nullptr).has_value();
}

bool is_scene_heading_in(std::string_view text, const lang::Vocabulary& words) {
  return prefix_len(text::trim_start(text), &words).has_value();
}

// Returns the place upper-cased, so headings that differ only in case give the same result. It
// stops at the first separator: "INT. HOUSE - KITCHEN - NIGHT" gives "HOUSE", where parts_in gives
// "HOUSE - KITCHEN".
std::optional<std::string> location_in(std::string_view text, const lang::Vocabulary& words) {
  const std::string_view trimmed = text::trim(text);
  const auto length = prefix_len(trimmed, &words);
  if (!length) return std::nullopt;
  const std::string_view rest = skip_stops(trimmed.substr(*length));
  if (starts_with_dash(rest)) return std::nullopt;  // "INT. - NIGHT" names no place
  // A failed find returns npos, the largest value, so the minimum picks the separator that exists.
  // With neither present, substr takes the whole rest.
  const std::size_t end = std::min(rest.find(kHyphenSeparator), rest.find(kDashSeparator));
  const std::string_view location = text::trim(rest.substr(0, end));
  if (location.empty()) return std::nullopt;
  return text::to_upper(location);
}

// Returns copies, so the result does not depend on `text` staying alive. `time` is left unset when
// nothing follows the separator and is never an empty string.
std::optional<Parts> parts_in(std::string_view text, const lang::Vocabulary& words) {
  const std::string_view trimmed = text::trim(text);
  const auto length = prefix_len(trimmed, &words);
  if (!length) return std::nullopt;
  Parts out;
  out.prefix = std::string(trimmed.substr(0, *length));
  // The length from prefix_len leaves out the stop, so one is put back here: "INT. ROOF" has the
  // prefix "INT.".
  if (trimmed.substr(*length).starts_with('.')) out.prefix += '.';
  const std::string_view rest = skip_stops(trimmed.substr(*length));

  // A dash straight after the prefix means that no place was given. In "INT. - NIGHT" everything
  // after the dash is the time.
  if (starts_with_dash(rest)) {
    const std::size_t dash = rest.starts_with('-') ? 1 : kEnDash.size();
    const std::string_view time = text::trim(rest.substr(dash));
    if (!time.empty()) out.time = std::string(time);
    return out;
  }

  std::string_view location = rest;
  std::string_view time;
  if (const auto separator = last_separator(rest)) {
    location = rest.substr(0, separator->at);
    time = text::trim(rest.substr(separator->at + separator->size));
  }
  location = text::trim(location);
  // `rest` does not start with a dash here, but skip_stops skips only spaces and stops, so
  // trimming other white space can still bring one to the front.
  while (starts_with_dash(location))
    location.remove_prefix(location.starts_with('-') ? 1 : kEnDash.size());
  out.location = std::string(text::trim(location));
  if (!time.empty()) out.time = std::string(time);
  return out;
}

std::optional<Parts> parts(std::string_view text) {
  return parts_in(text, lang::Vocabulary{});
}

}  // namespace vorlan_core::heading
