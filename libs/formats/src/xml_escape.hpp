#pragma once
// Escaping text for the XML the writers build by hand.
#include <string>
#include <string_view>

namespace vorlan_formats::detail {

// `text` escaped for XML content and attribute values. Control characters
// other than tab (and line feed, when kept) are left out, U+FFFE and U+FFFF
// too, and bytes that are not UTF-8 become U+FFFD: every text gives
// well-formed XML.
void escape_xml(std::string& out, std::string_view text, bool keep_line_feeds);

}  // namespace vorlan_formats::detail
