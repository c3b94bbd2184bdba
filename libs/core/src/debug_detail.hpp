#pragma once
// Text quoted for the debug texts of the model types: between double quotes,
// with quotes, backslashes and line feeds escaped, so that two different
// values never print alike.
#include <ostream>
#include <string_view>

namespace vorlan_core::detail {

struct Quoted {
  std::string_view text;
};

inline std::ostream& operator<<(std::ostream& out, Quoted q) {
  out << '"';
  for (char c : q.text) {
    if (c == '"' || c == '\\') out << '\\';
    if (c == '\n') {
      out << "\\n";
      continue;
    }
    out << c;
  }
  return out << '"';
}

}  // namespace vorlan_core::detail
