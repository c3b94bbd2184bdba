#pragma once
// How one body line of a Fountain file reads outside a speech; the reader
// builds blocks from it and the writer asks it whether a line it is about to
// write unforced will read back as the block it came from.
#include <vorlan_core/element.hpp>

#include <optional>
#include <string_view>

namespace vorlan_formats::fountain::detail {

enum class Reads : std::uint8_t {
  Blank,      // ends a speech
  PageBreak,  // "===" and more
  Ignored,    // sections and synopses
  Block,      // a new block, or action text for the action rule
};

struct LineRead {
  Reads what = Reads::Blank;
  vorlan_core::element::ElementKind kind = vorlan_core::element::ElementKind::Action;
  std::string_view text;  // unparsed: still carries emphasis markers
  std::optional<std::string_view> number;
  bool dual = false;
  bool opens_speech = false;
};

// Lines that read the same inside and outside a speech: blank, page break
// and ignored lines; Reads::Block for every other line. Notes are taken out
// of the lines before they are read.
Reads structural(std::string_view trimmed);

// Whether a line, its final "^" taken off, names a character: capitals in
// the name before any parenthesised extension ("HANS (on the radio)").
bool is_cue_name(std::string_view name);

// Whether a line inside a speech is one of its empty lines: two spaces or more.
bool is_speech_gap(std::string_view raw);

// Whether a text holds a byte that may start an emphasis marker or an escape ("*", "_", "\\"):
// without one, parse_inline gives the text itself and no marks.
bool has_markers(std::string_view text);

// `raw` untrimmed; blank neighbours as the reader counts them.
LineRead read_line(std::string_view raw, bool prev_blank, bool next_blank);

}  // namespace vorlan_formats::fountain::detail
