#pragma once
// Numbers in the interface language: counts grouped by thousands, percentages,
// rounded counts, labels and clock hours, in ASCII digits for English and in the
// Urdu digits U+06F0..U+06F9 with U+066C between thousands for Urdu. Counts are
// 64-bit throughout.
#include <cstdint>
#include <string>
#include <string_view>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::i18n {

// The separator inserted between groups of three characters counted from the end.
std::string group_thousands(std::string_view digits, std::string_view separator);

// n in the language's digits, without grouping.
std::string digits(UiLang lang, std::uint64_t n);
// n in the language's digits, grouped from 1000 upwards.
std::string number(UiLang lang, std::uint64_t n);
// "42%" or "۴۲٪".
std::string percent(UiLang lang, std::uint64_t n);
// In Urdu a whole number of thousands is said in thousands ("۵ ہزار"); else `number`.
std::string round_count(UiLang lang, std::uint64_t n);
// ASCII digits become Urdu digits in Urdu; everything else is copied.
std::string label(UiLang lang, std::string_view text);
// The hour of the day (0..23) in words: "midnight", "9 am", "صبح ۹ بجے".
std::string clock_hour(UiLang lang, std::uint64_t hour);

}  // namespace vorlan::i18n
