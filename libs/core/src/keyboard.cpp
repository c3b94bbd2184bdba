#include <vorlan_core/keyboard.hpp>

#include <vorlan_core/text.hpp>

#include <array>

namespace vorlan_core::keyboard {

namespace {

constexpr char32_t kFirstKey = U',';
constexpr char32_t kLastKey = U'z';

// Indexed by key - ","; zero where the key gives nothing.
constexpr std::array<char32_t, kLastKey - kFirstKey + 1> kFirstLayer = [] {
  std::array<char32_t, kLastKey - kFirstKey + 1> table{};
  const auto set = [&](char32_t key, char32_t gives) { table[key - kFirstKey] = gives; };
  set(U',', U'\u060C');  // Arabic comma
  set(U'.', U'\u06D4');  // Arabic full stop
  set(U';', U'\u061B');
  set(U'?', U'\u061F');
  set(U'A', U'\u0622');  // alef with madda above
  set(U'C', U'\u062B');
  set(U'D', U'\u0688');
  set(U'E', U'\u0670');  // superscript alef
  set(U'G', U'\u063A');
  set(U'H', U'\u06BE');  // heh doachashmee
  set(U'I', U'\u0650');  // kasra
  set(U'J', U'\u0636');
  set(U'K', U'\u062E');
  set(U'N', U'\u06BA');  // noon ghunna
  set(U'O', U'\u06C3');  // teh marbuta goal
  set(U'P', U'\u064F');  // damma
  set(U'R', U'\u0691');
  set(U'S', U'\u0635');
  set(U'T', U'\u0679');
  set(U'U', U'\u0626');  // yeh with hamza above
  set(U'V', U'\u0638');
  set(U'W', U'\u0651');  // shadda
  set(U'X', U'\u0698');
  set(U'Y', U'\u064E');  // fatha
  set(U'Z', U'\u0630');
  set(U'a', U'\u0627');
  set(U'b', U'\u0628');
  set(U'c', U'\u0686');
  set(U'd', U'\u062F');
  set(U'e', U'\u0639');
  set(U'f', U'\u0641');
  set(U'g', U'\u06AF');
  set(U'h', U'\u062D');  // hah; the second layer swaps it with H
  set(U'i', U'\u06CC');  // Farsi yeh
  set(U'j', U'\u062C');
  set(U'k', U'\u06A9');  // keheh
  set(U'l', U'\u0644');
  set(U'm', U'\u0645');
  set(U'n', U'\u0646');
  set(U'o', U'\u06C1');  // heh goal
  set(U'p', U'\u067E');
  set(U'q', U'\u0642');
  set(U'r', U'\u0631');
  set(U's', U'\u0633');
  set(U't', U'\u062A');
  set(U'u', U'\u0621');  // hamza
  set(U'v', U'\u0637');
  set(U'w', U'\u0648');
  set(U'x', U'\u0634');
  set(U'y', U'\u06D2');  // yeh barree
  set(U'z', U'\u0632');
  return table;
}();

std::optional<char32_t> second_layer(char32_t key) {
  if (key >= U'0' && key <= U'9') return U'\u06F0' + (key - U'0');
  switch (key) {
    case U'"':
      return U'\u0640';  // tatweel
    case U'$':
      return U'\u0621';  // hamza
    case U'&':
      return U'\u0654';  // hamza above
    case U'*':
      return U'\u064C';  // dammatan
    case U'+':
      return U'\u0622';  // alef with madda above
    case U'<':
      return U'\u0650';  // kasra
    case U'>':
      return U'\u064E';  // fatha
    case U'A':
      return U'\u0653';  // maddah above
    case U'B':
      return U'\u0613';  // sign radi allahou anhu
    case U'E':
      return U'\uFDF7';  // ligature alayhe
    case U'F':
      return U'\u0656';  // subscript alef
    case U'H':
      return U'\u062D';  // hah
    case U'I':
      return U'\u0670';  // superscript alef
    case U'L':
      return U'\u0612';  // sign rahmatullah alayhe
    case U'M':
      return U'\u0625';  // alef with hamza below
    case U'P':
      return U'\u064F';  // damma
    case U'Q':
      return U'\u0652';  // sukun
    case U'U':
      return U'\u0657';  // inverted damma
    case U'W':
      return U'\uFDFA';  // ligature sallallahou alayhe wasallam
    case U'Y':
      return U'\u0601';  // sign sanah
    case U'_':
      return U'\u0651';  // shadda
    case U'h':
      return U'\u06BE';  // heh doachashmee
    case U'u':
      return U'\u0626';  // yeh with hamza above
    case U'y':
      return U'\u06D2';  // yeh barree
    case U'~':
      return U'\u064B';  // fathatan
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<char32_t> phonetic_urdu(char32_t key) {
  if (key < kFirstKey || key > kLastKey) return std::nullopt;
  const char32_t gives = kFirstLayer[key - kFirstKey];
  if (gives == 0) return std::nullopt;
  return gives;
}

std::optional<char32_t> urdu_key(bool second, char32_t key) {
  if (second) {
    if (const auto gives = second_layer(key)) return gives;
  }
  return phonetic_urdu(key);
}

std::string to_urdu(bool second, std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = text::next(text, at);
    if (const auto gives = urdu_key(second, c)) {
      text::append_utf8(out, *gives);
    } else {
      // The typed bytes themselves, so that even a stray byte passes unchanged.
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

}  // namespace vorlan_core::keyboard
