#pragma once
// InPage documents: the text records found inside the file, InPage's own
// character codes turned into Unicode, a UTF-16 fallback, pasted InPage text,
// and the script blocks guessed from the lines. Bytes in, text out; pure.
#include <vorlan_core/script.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan_formats::inpage {

enum class Error : std::uint8_t {
  NoText,  // no record line with text and no UTF-16 Urdu worth reading
};

// Shown to the writer.
std::string_view message(Error error);

using Bytes = std::span<const std::uint8_t>;

// The character of an InPage code (the byte after a 0x04); U+FFFD when the
// code means nothing known.
char32_t character(std::uint8_t code);

// The lines of a file's text, in file order; nothing when the file holds no
// text that could be found.
std::optional<std::vector<std::string>> decode_file(Bytes bytes);
// One run of InPage bytes as UTF-8; 0x0D ends a paragraph with "\n".
std::string paragraph(Bytes bytes);
// The lines of the longest stretch of UTF-16 Urdu text in the bytes, when it
// holds at least 20 Arabic letters.
std::optional<std::vector<std::string>> unicode_text(Bytes bytes);
// Clipboard text converted when it is InPage's (it holds U+0004); nothing
// otherwise.
std::optional<std::string> decode_text(std::string_view text);

// Scene headings, cues, parentheticals, speech and action guessed line by line.
vorlan_core::script::Script script(const std::vector<std::string>& lines);

}  // namespace vorlan_formats::inpage
