/*
 * Appends text to hand-built XML, escaping markup characters and dropping those that may not
 * appear. ASCII is handled byte by byte, the rest one decoded character at a time.
 */
#include "xml_escape.hpp"

#include <vorlan_core/text.hpp>

namespace vorlan_formats::detail {

// Input must be raw: text already escaped gets escaped a second time.
void escape_xml(std::string& out, std::string_view in, bool keep_line_feeds) {
  std::size_t at = 0;
  while (at < in.size()) {
    const auto byte = static_cast<unsigned char>(in[at]);
    if (byte < 0x80) {
      ++at;
      switch (byte) {
        case '"':
          out += "&quot;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        default:
          // A carriage return is dropped in either mode.
          if (byte >= 0x20 || byte == '\t' || (byte == '\n' && keep_line_feeds)) {
            out += static_cast<char>(byte);
          }
          break;
      }
      continue;
    }
    const std::size_t start = at;
    const char32_t c = vorlan_core::text::next(in, at);
    if (c == 0xFFFE || c == 0xFFFF) continue;  // may not stand in XML at all
    if (c == 0xFFFD) {
      out += "\xEF\xBF\xBD";  // also for bytes that were not UTF-8
      continue;
    }
    out.append(in.substr(start, at - start));
  }
}

}  // namespace vorlan_formats::detail
