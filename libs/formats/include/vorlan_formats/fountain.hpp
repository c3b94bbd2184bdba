#pragma once
// Fountain screenplay text: the reader, the writer and the inline emphasis
// syntax they share.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/script.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vorlan_formats::fountain {

// Plain text with its emphasis marks (byte ranges into `text`).
struct Inline {
  std::string text;
  vorlan_core::emphasis::Marks marks;
  friend bool operator==(const Inline&, const Inline&) = default;
};

// A title-page line cut at its first colon.
struct TitleKey {
  std::string_view key;   // trimmed
  std::string_view rest;  // everything after the colon, untrimmed
  friend bool operator==(const TitleKey&, const TitleKey&) = default;
};

// A heading line with its locked scene number taken off the end.
struct NumberedHeading {
  std::string_view heading;
  std::optional<std::string_view> number;
  friend bool operator==(const NumberedHeading&, const NumberedHeading&) = default;
};

// Never fails: every text, whatever its bytes, gives a script. Keeps no state.
vorlan_core::script::Script parse(std::string_view text);

// "**" bold, "*" italic, "_" underline, "\*" and "\_" literal.
Inline parse_inline(std::string_view text);

// The key of a title-page line: ASCII letters, digits, spaces and "_" before
// the first colon, the line not starting with a space or a tab.
std::optional<TitleKey> title_key(std::string_view line);

// At least one capital and no small letter, in any cased script: "JOSÉ"
// and "BOB (V.O.)" are, "Bob" is not; a caseless name such as an Urdu one
// has no capital, so it is not either.
bool is_uppercase_latin(std::string_view text);

// "INT. HOUSE #12A#" gives "INT. HOUSE" and "12A".
NumberedHeading split_scene_number(std::string_view line);

// Writes what Fountain carries: title page, kinds, emphasis, dual cues, page
// breaks, locked scene numbers and notes. What `parse` would not recognise
// on its own is written forced, so that reading gives the same kinds back.
std::string write(const vorlan_core::script::Script& script);

// The text with emphasis markers, "*" and "_" escaped.
std::string write_inline(std::string_view text, const vorlan_core::emphasis::Marks& marks);

}  // namespace vorlan_formats::fountain
