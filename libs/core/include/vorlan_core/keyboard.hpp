#pragma once
// Phonetic Urdu typing on a Latin keyboard: each key gives the Urdu letter that
// sounds like it; a second layer adds diacritics, honorifics and Urdu digits.
#include <optional>
#include <string>
#include <string_view>

namespace vorlan_core::keyboard {

// The first layer's character for a typed key; keys from "," to "z" only.
std::optional<char32_t> phonetic_urdu(char32_t key);
// The second layer's character when `second` is on and it lists the key, else
// the first layer's.
std::optional<char32_t> urdu_key(bool second, char32_t key);
// Every character of `text` replaced by its key's character; characters
// without one (spaces, line breaks, anything not ASCII) stay as typed.
std::string to_urdu(bool second, std::string_view text);

}  // namespace vorlan_core::keyboard
