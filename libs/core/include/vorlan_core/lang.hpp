#pragma once
// Language services shared by the whole system: text direction, numerals,
// the keyword vocabulary and the settings enums that concern language.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace vorlan_core::lang {

enum class ScriptLanguage : std::uint8_t { English = 0, Urdu = 1, Bilingual = 2 };
enum class NumeralStyle : std::uint8_t { Western = 0, Urdu = 1 };
enum class UrduFace : std::uint8_t { Gulzar = 0, NotoNastaliq = 1 };
enum class UrduSpacing : std::uint8_t { Tight = 0, Normal = 1, Loose = 2, Looser = 3 };
enum class UrduFormat : std::uint8_t { Screenplay = 0, Drama = 1 };

enum class Direction : std::uint8_t { LeftToRight, RightToLeft, None };

// The base direction by the first strong character of the first line, with
// isolates skipped.
Direction detect_direction(std::string_view text);
// True for right to left; `fallback` when the text has no strong character.
bool is_rtl(std::string_view text, bool fallback);

// The decimal digits of `number` in the style's digits.
std::string format(NumeralStyle style, std::uint32_t number);
// `label` with its ASCII digits in the style's digits.
std::string format_label(NumeralStyle style, std::string_view label);

enum class Keyword : std::uint8_t {
  Interior = 0,
  Exterior = 1,
  InteriorExterior = 2,
  Day = 3,
  Night = 4,
  Continued = 5,
  More = 6,
  CutTo = 7,
};
inline constexpr std::size_t kKeywordCount = 8;

std::optional<Keyword> keyword_from_code(std::string_view code);
std::string_view code(Keyword keyword);
// The built-in word: the Urdu column when right to left.
std::string_view builtin_word(bool rtl, Keyword keyword);

// The writer's own words for the keywords; an entry never equals the built-in
// word and is never empty or padded (`set` keeps it so).
struct Vocabulary {
  using Key = std::pair<bool, Keyword>;  // (right to left, keyword)
  std::map<Key, std::string> words;

  std::optional<std::string_view> own(bool rtl, Keyword keyword) const;
  std::string_view word(bool rtl, Keyword keyword) const;
  void set(bool rtl, Keyword keyword, std::string_view text);
  friend bool operator==(const Vocabulary&, const Vocabulary&) = default;
};

std::ostream& operator<<(std::ostream& out, ScriptLanguage value);
std::ostream& operator<<(std::ostream& out, NumeralStyle value);
std::ostream& operator<<(std::ostream& out, UrduFace value);
std::ostream& operator<<(std::ostream& out, UrduSpacing value);
std::ostream& operator<<(std::ostream& out, UrduFormat value);
std::ostream& operator<<(std::ostream& out, Direction value);
std::ostream& operator<<(std::ostream& out, Keyword value);
std::ostream& operator<<(std::ostream& out, const Vocabulary& value);

}  // namespace vorlan_core::lang
