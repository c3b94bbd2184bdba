/*
 * digits turns a value into decimal text and lets format_label pick the numerals; number, percent
 * and the Urdu clock hours build on it, and round_count builds on number. Urdu digits take two
 * bytes in UTF-8, so grouping counts characters and not bytes. No function keeps state, so they
 * can be called in any order.
 */
#include "interface/strings/i18n.hpp"

#include <vorlan_core/lang.hpp>

namespace vorlan::i18n {
namespace {

using vorlan_core::lang::NumeralStyle;

NumeralStyle style_of(UiLang lang) {
  return lang == UiLang::Urdu ? NumeralStyle::Urdu : NumeralStyle::Western;
}

bool is_continuation(unsigned char c) {
  // A UTF-8 continuation byte has the form 10xxxxxx. The digit ۴ is DB B4: DB masks to C0 and
  // starts a character, B4 masks to 80 and does not.
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::string group_thousands(std::string_view digits, std::string_view separator) {
  std::size_t count = 0;
  for (unsigned char c : digits) count += !is_continuation(c);
  std::string out;
  out.reserve(digits.size() + separator.size() * (count / 3));
  std::size_t remaining = count;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto c = static_cast<unsigned char>(digits[i]);
    if (!is_continuation(c)) {
      // For 12345 remaining runs 5, 4, 3, so the separator goes in before the 3. The first test
      // keeps 123456 from starting with a separator.
      if (remaining != count && remaining % 3 == 0) out += separator;
      --remaining;
    }
    out += char(c);
  }
  return out;
}

// Through the decimal text and the label conversion, so that counts above
// 32 bits keep every digit.
std::string digits(UiLang lang, std::uint64_t n) {
  return vorlan_core::lang::format_label(style_of(lang), std::to_string(n));
}

std::string number(UiLang lang, std::uint64_t n) {
  std::string text = digits(lang, n);
  if (n < 1000) return text;
  return group_thousands(text, lang == UiLang::Urdu ? "\u066C" : ",");
}

std::string percent(UiLang lang, std::uint64_t n) {
  return digits(lang, n) + (lang == UiLang::Urdu ? "\u066A" : "%");
}

std::string round_count(UiLang lang, std::uint64_t n) {
  // 5000 gives 5 and the word for thousand; 1500 would lose its 500 and goes to number.
  if (lang != UiLang::Urdu || n < 1000 || n % 1000 != 0) return number(lang, n);
  return number(lang, n / 1000) + " ہزار";
}

std::string label(UiLang lang, std::string_view text) {
  if (lang != UiLang::Urdu) return std::string(text);
  return vorlan_core::lang::format_label(NumeralStyle::Urdu, text);
}

std::string clock_hour(UiLang lang, std::uint64_t hour) {
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const std::uint64_t h12 = hour % 12 == 0 ? 12 : hour % 12;
  if (lang != UiLang::Urdu) {
    if (hour == 0) return "midnight";
    if (hour == 12) return "noon";
    return std::to_string(h12) + (hour < 12 ? " am" : " pm");
  }
  const char* part = hour >= 4 && hour <= 11    ? "صبح"
                     : hour >= 12 && hour <= 15 ? "دوپہر"
                     : hour >= 16 && hour <= 18 ? "شام"
                                                : "رات";
  return std::string(part) + " " + digits(lang, h12) + " بجے";
}

}  // namespace vorlan::i18n
