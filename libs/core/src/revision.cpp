/*
 * Maps a revision level to its page colour and builds the English or Urdu page label from it.
 */
#include <vorlan_core/revision.hpp>

#include <vorlan_core/text.hpp>

#include <algorithm>

namespace vorlan_core::revision {

namespace {
constexpr std::array<Color, 8> kColors = {{
    {"Blue", "نیلی", {111, 168, 220}},
    {"Pink", "گلابی", {232, 154, 184}},
    {"Yellow", "پیلی", {232, 200, 74}},
    {"Green", "سبز", {109, 190, 114}},
    {"Goldenrod", "سنہری", {218, 165, 32}},
    {"Buff", "بادامی", {226, 201, 154}},
    {"Salmon", "سامن", {240, 142, 118}},
    {"Cherry", "چیری", {200, 58, 90}},
}};
}  // namespace

// Levels start at 1 and wrap after eight, so 9 is Blue again. Level 0 is raised to 1, since the
// unsigned subtraction would otherwise wrap round to Cherry.
const Color& color(std::uint8_t level) {
  return kColors[(std::max<unsigned>(level, 1) - 1) % kColors.size()];
}

std::string page_label(std::uint8_t level, bool urdu) {
  const Color& row = color(level);
  if (urdu) return std::string(row.urdu) + " ترمیم";
  return text::to_upper(row.english) + " REVISION";
}

}  // namespace vorlan_core::revision
