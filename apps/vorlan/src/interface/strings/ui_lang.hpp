#pragma once
// The interface language, chosen from the system locale unless the writer picks one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace vorlan::i18n {

// Stored as one byte (preferences, messages).
enum class UiLang : std::uint8_t {
  English = 0,
  Urdu = 1,
};

// Urdu for a locale tag whose first two letters are "ur" in any case ("ur_PK.UTF-8", "UR-pk"),
// English for everything else, the empty tag included.
constexpr UiLang from_locale_tag(std::string_view tag) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (tag.size() >= 2 && lower(tag[0]) == 'u' && lower(tag[1]) == 'r') return UiLang::Urdu;
  return UiLang::English;
}

// The language of the system locale for messages: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG, as the C library would choose it.
inline UiLang from_system() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* tag = std::getenv(name);
    if (tag && *tag) return from_locale_tag(tag);
  }
  return UiLang::English;
}

}  // namespace vorlan::i18n
