/*
 * Works out which way a text reads, writes numbers in Western or Urdu digits, and supplies the
 * screenplay keywords for both scripts. detect_direction scans the characters and is_rtl reduces
 * its answer to a flag, with the caller choosing what undecided text counts as. A keyword's
 * wording comes from the Vocabulary entry if there is one and from the built-in table otherwise.
 * The keyword tables and the name lists for printing are indexed by enum value, so their order
 * must match the enums.
 */
#include <vorlan_core/lang.hpp>

#include "debug_detail.hpp"

#include <vorlan_core/text.hpp>

#include <unicode/uchar.h>

#include <array>

namespace vorlan_core::lang {

// The first strong character outside any directional isolate decides. In "12 (کٹ" the digits,
// space and bracket are not strong, so the first Urdu letter gives RightToLeft.
Direction detect_direction(std::string_view text) {
  int depth = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<UChar32>(text::next(text, at));
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
        ++depth;
        break;
      // An unmatched pop is ignored, since a negative depth would keep the letters after it from
      // passing the depth == 0 test.
      case U_POP_DIRECTIONAL_ISOLATE:
        if (depth > 0) --depth;
        break;
      case U_LEFT_TO_RIGHT:
        if (depth == 0) return Direction::LeftToRight;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (depth == 0) return Direction::RightToLeft;
        break;
      // Only the first paragraph counts: letters after a newline cannot settle the direction.
      case U_BLOCK_SEPARATOR:
        return Direction::None;
      default:
        break;
    }
  }
  return Direction::None;
}

bool is_rtl(std::string_view text, bool fallback) {
  switch (detect_direction(text)) {
    case Direction::LeftToRight:
      return false;
    case Direction::RightToLeft:
      return true;
    // Empty text and text of digits or punctuation alone end up here.
    case Direction::None:
      return fallback;
  }
  return fallback;
}

namespace {
// digit must be '0' to '9'. The Urdu digits run in order from U+06F0, so '7' becomes U+06F7.
void append_digit(std::string& out, NumeralStyle style, char digit) {
  if (style == NumeralStyle::Western) {
    out += digit;
    return;
  }
  text::append_utf8(out, U'\u06F0' + static_cast<char32_t>(digit - '0'));
}
}  // namespace

std::string format(NumeralStyle style, std::uint32_t number) {
  const std::string digits = std::to_string(number);
  if (style == NumeralStyle::Western) return digits;
  std::string out;
  for (char d : digits) append_digit(out, style, d);
  return out;
}

// Only digits change, so "12A" becomes "۱۲A". Going byte by byte cannot split a character, because
// the bytes of a multi-byte UTF-8 sequence all lie outside the ASCII range.
std::string format_label(NumeralStyle style, std::string_view label) {
  if (style == NumeralStyle::Western) return std::string(label);
  std::string out;
  for (char c : label) {
    if (c >= '0' && c <= '9') {
      append_digit(out, style, c);
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
constexpr std::array<std::string_view, kKeywordCount> kCodes = {
    "interior", "exterior", "interior_exterior", "day", "night", "continued", "more", "cut_to",
};
// The left-to-right words fill the first kKeywordCount slots and the right-to-left words the rest,
// in the same keyword order. builtin_word relies on this when it adds kKeywordCount for rtl.
constexpr std::array<std::string_view, 2 * kKeywordCount> kBuiltin = {
    "INT.",    "EXT.",   "INT./EXT.",      "DAY", "NIGHT", "(CONT'D)", "(MORE)", "CUT TO:",
    "اندرونی", "بیرونی", "اندرونی/بیرونی", "دن",  "رات",   "(جاری)",   "(مزید)", "کٹ:",
};
constexpr std::array<std::string_view, kKeywordCount> kNames = {
    "Interior", "Exterior", "InteriorExterior", "Day", "Night", "Continued", "More", "CutTo",
};
}  // namespace

// The match is exact and case-sensitive, and the position found is the enum value itself.
std::optional<Keyword> keyword_from_code(std::string_view c) {
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == c) return static_cast<Keyword>(i);
  }
  return std::nullopt;
}

std::string_view code(Keyword keyword) {
  return kCodes[static_cast<std::size_t>(keyword)];
}

std::string_view builtin_word(bool rtl, Keyword keyword) {
  return kBuiltin[static_cast<std::size_t>(keyword) + (rtl ? kKeywordCount : 0)];
}

// The view points into the stored string, so it must not be kept once that entry is changed or
// erased.
std::optional<std::string_view> Vocabulary::own(bool rtl, Keyword keyword) const {
  const auto found = words.find({rtl, keyword});
  if (found == words.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::string_view Vocabulary::word(bool rtl, Keyword keyword) const {
  return own(rtl, keyword).value_or(builtin_word(rtl, keyword));
}

// Keeps only wording that differs from the built-in: a blank value or the built-in word itself
// removes the entry, after which own() gives nothing and word() falls back.
void Vocabulary::set(bool rtl, Keyword keyword, std::string_view value) {
  const std::string_view trimmed = text::trim(value);
  if (trimmed.empty() || trimmed == builtin_word(rtl, keyword)) {
    words.erase({rtl, keyword});
    return;
  }
  words[{rtl, keyword}] = std::string(trimmed);
}

namespace {
template <std::size_t N>
std::ostream& put(std::ostream& out, const std::array<std::string_view, N>& names, int value) {
  // A value outside the table is printed as a number, such as "?7", instead of reading past the
  // end.
  if (value >= 0 && static_cast<std::size_t>(value) < N) return out << names[value];
  return out << "?" << value;
}
}  // namespace

std::ostream& operator<<(std::ostream& out, ScriptLanguage v) {
  return put(out, std::array<std::string_view, 3>{"English", "Urdu", "Bilingual"},
             static_cast<int>(v));
}
std::ostream& operator<<(std::ostream& out, NumeralStyle v) {
  return put(out, std::array<std::string_view, 2>{"Western", "Urdu"}, static_cast<int>(v));
}
std::ostream& operator<<(std::ostream& out, UrduFace v) {
  return put(out, std::array<std::string_view, 2>{"Gulzar", "NotoNastaliq"}, static_cast<int>(v));
}
std::ostream& operator<<(std::ostream& out, UrduSpacing v) {
  return put(out, std::array<std::string_view, 4>{"Tight", "Normal", "Loose", "Looser"},
             static_cast<int>(v));
}
std::ostream& operator<<(std::ostream& out, UrduFormat v) {
  return put(out, std::array<std::string_view, 2>{"Screenplay", "Drama"}, static_cast<int>(v));
}
std::ostream& operator<<(std::ostream& out, Direction v) {
  return put(out, std::array<std::string_view, 3>{"LeftToRight", "RightToLeft", "None"},
             static_cast<int>(v));
}
std::ostream& operator<<(std::ostream& out, Keyword v) {
  return put(out, kNames, static_cast<int>(v));
}

std::ostream& operator<<(std::ostream& out, const Vocabulary& v) {
  out << "Vocabulary { words: {";
  bool first = true;
  for (const auto& [key, word] : v.words) {
    out << (first ? " " : ", ") << "(" << key.first << ", " << key.second
        << "): " << detail::Quoted{word};
    first = false;
  }
  return out << " } }";
}

}  // namespace vorlan_core::lang
