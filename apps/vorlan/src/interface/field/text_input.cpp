// Character classes of the text inputs.
#include "interface/field/text_input.hpp"

#include <unicode/uchar.h>

namespace vorlan::text_input {

bool is_arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_alphanumeric(char32_t c) {
  // ASCII is settled without asking ICU. Beyond it, digits count too: U+06F5 is a decimal digit
  // and gives true, while spaces and punctuation give false.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto type = u_charType(UChar32(c));
  return u_isUAlphabetic(UChar32(c)) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
         type == U_OTHER_NUMBER;
}

bool is_control(char32_t c) {
  // Tab (9) and newline (10) count; space (32) and the no-break space (160) do not.
  return c < 32 || (c >= 127 && c <= 159);
}

}  // namespace vorlan::text_input
