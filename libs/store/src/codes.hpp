/*
 * Turns enumerators into stored texts and back. A text's index in its table is the enumerator's
 * number, so code_of indexes while from_code searches and returns the index it found. Moving an
 * entry therefore changes what existing documents mean, and a new enumerator needs its text at the
 * matching index.
 */
#pragma once
// The texts in which the document stores enumerations, in variant order.
#include <vorlan_core/element.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace vorlan_store::detail {

inline constexpr std::array<std::string_view, 9> kKindCodes = {
    "scene_heading", "action", "character", "parenthetical", "dialogue",
    "transition",    "shot",   "centered",  "lyric",
};
inline constexpr std::array<std::string_view, 5> kTagCodes = {"rose", "orange", "green", "blue",
                                                              "violet"};
inline constexpr std::array<std::string_view, 3> kAlignCodes = {"start", "center", "end"};
inline constexpr std::array<std::string_view, 3> kLanguageCodes = {"en", "ur", "bilingual"};
inline constexpr std::array<std::string_view, 2> kNumeralCodes = {"western", "urdu"};
inline constexpr std::array<std::string_view, 2> kPaperCodes = {"letter", "a4"};
inline constexpr std::array<std::string_view, 2> kFaceCodes = {"gulzar", "noto_nastaliq"};
inline constexpr std::array<std::string_view, 4> kSpacingCodes = {"tight", "normal", "loose",
                                                                  "looser"};
inline constexpr std::array<std::string_view, 2> kFormatCodes = {"screenplay", "drama"};

// The stored text of an enumerator, by its number.
template <class Enum, std::size_t N>
std::string_view code_of(const std::array<std::string_view, N>& codes, Enum value) {
  // Nothing checks the range: the value's number must be below N.
  return codes[static_cast<std::size_t>(value)];
}

// The enumerator whose text matches exactly, byte for byte.
template <class Enum, std::size_t N>
std::optional<Enum> from_code(const std::array<std::string_view, N>& codes, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    // In kAlignCodes "end" matches at i = 2, so it gives the enumerator numbered 2.
    if (codes[i] == text) return static_cast<Enum>(i);
  }
  // An empty text or one in another case, such as "A4", lands here; the caller chooses what that
  // means.
  return std::nullopt;
}

}  // namespace vorlan_store::detail
