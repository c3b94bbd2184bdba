/*
 * Picks the English or Urdu table of interface texts, views a table as one flat run, and builds
 * notices as new strings from table entries and placeholders.
 */
#include "interface/strings/view_strings.hpp"

#include <type_traits>

#include "interface/strings/strings.hpp"

namespace vorlan::i18n {

const ViewStrings& view_strings_for(UiLang lang) {
  return lang == UiLang::Urdu ? VIEW_UR : VIEW_EN;
}

std::span<const std::string_view> view_fields(const ViewStrings& strings) {
  // ViewStrings holds nothing but texts, in records of texts, so it is laid out as an array of
  // them.
  static_assert(sizeof(ViewStrings) % sizeof(std::string_view) == 0);
  static_assert(std::is_standard_layout_v<ViewStrings>);
  return {reinterpret_cast<const std::string_view*>(&strings),
          sizeof(ViewStrings) / sizeof(std::string_view)};
}

std::string key_kept_for_run(bool urdu, bool no_keyring) {
  const auto& k = view_strings_for(urdu).keys;
  // The missing-keyring reason comes from the shared `Strings` table, the refusal from this one.
  const std::string_view why = no_keyring ? (urdu ? UR : EN).no_keyring : k.refused;
  return std::string(why) + " " + std::string(k.kept_for_run);
}

std::string fill(std::string_view text, std::string_view key, std::string_view value) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(key, at);
    // An empty key matches without moving `at` forward, so the loop would never end.
    if (found == std::string_view::npos || key.empty()) {
      out += text.substr(at);
      return out;
    }
    out += text.substr(at, found - at);
    out += value;
    // Resumes after the key in `text`, so a value containing "{name}" isn't filled again.
    at = found + key.size();
  }
}

}  // namespace vorlan::i18n
