#include "view/labels.hpp"

namespace vorlan::view {

std::string episode_label(i18n::UiLang lang, std::size_t number) {
  std::string digits = std::to_string(number);
  if (lang != i18n::UiLang::Urdu) return "Episode " + digits;
  std::string urdu;
  for (const char c : digits) {
    // U+06F0 + digit, UTF-8: DB B0 … DB B9.
    urdu += '\xDB';
    urdu += static_cast<char>(0xB0 + (c - '0'));
  }
  return "قسط " + urdu;
}

}  // namespace vorlan::view
