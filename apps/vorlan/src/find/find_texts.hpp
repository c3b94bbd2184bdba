#pragma once
// Texts of find and replace that the interface table does not hold, each in English and Urdu.
#include <string_view>

namespace vorlan::find {

struct Said {
  std::string_view en;
  std::string_view ur;
  std::string_view in(bool urdu) const { return urdu ? ur : en; }
};

namespace said {
// After a replace-all toast, for episodes that could not be read or written back.
inline constexpr Said kOneLeft{" One episode could not be changed and was left as it was.",
                               " ایک قسط بدلی نہ جا سکی اور جوں کی توں رہی۔"};
inline constexpr Said kSomeLeftPrefix{" ", " "};
inline constexpr Said kSomeLeftSuffix{" episodes could not be changed and were left as they were.",
                                      " اقساط بدلی نہ جا سکیں اور جوں کی توں رہیں۔"};
// The singular pieces of the table's serial-wide replace-all notice
// (Strings::replaced_in_episodes). Urdu counts one place as it counts many: only English has a word
// of its own for once.
inline constexpr std::string_view kOnceIn = " time in ";
inline constexpr Said kInOneEpisode{
    " episode. Ctrl Z undoes it across the serial.",
    " قسط میں۔ \u2066Ctrl Z\u2069 اسے پورے ڈرامے میں واپس کرتا ہے۔"};
}  // namespace said

}  // namespace vorlan::find
