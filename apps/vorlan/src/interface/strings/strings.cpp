#include "interface/strings/strings.hpp"

#include <type_traits>

namespace vorlan::i18n {

const Strings& strings_for(UiLang lang) {
  return lang == UiLang::Urdu ? UR : EN;
}

std::span<const std::string_view, kStringCount> fields(const Strings& strings) {
  // Strings holds nothing but its string_view fields, so it is laid out as an array of them.
  static_assert(sizeof(Strings) == kStringCount * sizeof(std::string_view));
  static_assert(std::is_standard_layout_v<Strings>);
  return std::span<const std::string_view, kStringCount>(
      reinterpret_cast<const std::string_view*>(&strings), kStringCount);
}

}  // namespace vorlan::i18n
