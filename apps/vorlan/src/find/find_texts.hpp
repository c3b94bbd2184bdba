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
}  // namespace said

}  // namespace vorlan::find
