// The JSON reader works in one forward pass; string contents between escapes are copied in whole
// runs.
#include "platform/json/json.hpp"

#include <cassert>

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>
#include "platform/json/json_number.hpp"

namespace vorlan::json {

bool operator==(const Json& a, const Json& b) {
  return a.value == b.value;
}

// Null means either that this is no object or that the name is absent. The parser keeps
// duplicates, and the first one wins here: for {"a":1,"a":2}, get("a") finds 1. The pointer leads
// into this value and lives no longer than it.
const Json* Json::get(std::string_view name) const {
  const Object* members = as_object();
  if (!members) return nullptr;
  for (const Member& member : *members) {
    if (member.name == name) return &member.value;
  }
  return nullptr;
}

namespace {

// Form feed counts as white space here, unlike in the JSON standard.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only decides how far a number's text reaches; whether those bytes form a number is left to
// decimal_double.
bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps `depth` balanced on every way out of an array or object.
struct DepthGuard {
  // A reference, so the guard changes the parser's own counter.
  std::size_t& depth;
  explicit DepthGuard(std::size_t& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  // A copy would count down a second time for a single count up.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

void Parser::skip_blanks() {
  while (pos < bytes.size() && is_blank(bytes[pos])) ++pos;
}

// Chooses the reader by the first byte after any blanks. Blanks behind the value are left to the
// caller. After a failure `pos` may stand anywhere, so the whole parse has to be given up, as each
// caller does.
std::optional<Json> Parser::value() {
  skip_blanks();
  if (pos >= bytes.size()) return std::nullopt;
  switch (bytes[pos]) {
    case '{':
      return object();
    case '[':
      return array();
    case '"': {
      auto text = string();
      if (!text) return std::nullopt;
      return Json{std::move(*text)};
    }
    case 't':
      return word("true", Json{true});
    case 'f':
      return word("false", Json{false});
    case 'n':
      return word("null", Json{});
    default:
      break;
  }
  const char c = bytes[pos];
  // A number may not begin with "+" or ".", though both may occur further in.
  if (c == '-' || (c >= '0' && c <= '9')) return number();
  return std::nullopt;
}

// Does not look at what follows the keyword: for "truex" it succeeds and leaves the x, which the
// caller then refuses because it expects a separator, a closing bracket or the end.
std::optional<Json> Parser::word(std::string_view keyword, Json result) {
  if (!bytes.substr(pos).starts_with(keyword)) return std::nullopt;
  pos += keyword.size();
  return result;
}

// Takes the longest run of number bytes, so "1-2" is judged as one text and not split into two
// numbers.
std::optional<Json> Parser::number() {
  const std::size_t start = pos;
  while (pos < bytes.size() && is_number_byte(bytes[pos])) ++pos;
  const auto number = decimal_double(bytes.substr(start, pos - start));
  if (!number) return std::nullopt;
  return Json{*number};
}

std::optional<Json> Parser::array() {
  // Arrays and objects call value() again for their contents, so this limit also bounds the
  // recursion on the stack. Both kinds share one counter.
  if (depth >= kMaxDepth) return std::nullopt;
  const DepthGuard guard(depth);
  ++pos;  // '['
  Json::Array items;
  skip_blanks();
  // The empty array needs its own case because the loop starts by demanding a value. For the same
  // reason "[1,]" fails: after the comma, value() meets the bracket.
  if (pos < bytes.size() && bytes[pos] == ']') {
    ++pos;
    return Json{std::move(items)};
  }
  while (true) {
    auto item = value();
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
    skip_blanks();
    if (pos >= bytes.size()) return std::nullopt;
    const char c = bytes[pos++];
    if (c == ']') return Json{std::move(items)};
    if (c != ',') return std::nullopt;
  }
}

// Follows array(), with a name and a colon before each value. A trailing comma fails here as well,
// since string() then finds "}" where a quote must be.
std::optional<Json> Parser::object() {
  if (depth >= kMaxDepth) return std::nullopt;
  const DepthGuard guard(depth);
  ++pos;  // '{'
  Json::Object members;
  skip_blanks();
  if (pos < bytes.size() && bytes[pos] == '}') {
    ++pos;
    return Json{std::move(members)};
  }
  while (true) {
    // Needed after a comma, because string() expects the quote at `pos` and skips nothing.
    skip_blanks();
    auto name = string();
    if (!name) return std::nullopt;
    skip_blanks();
    if (pos >= bytes.size() || bytes[pos] != ':') return std::nullopt;
    ++pos;
    auto member = value();
    if (!member) return std::nullopt;
    // Names are not compared with earlier ones; duplicates stay in the order read.
    members.push_back(Member{std::move(*name), std::move(*member)});
    skip_blanks();
    if (pos >= bytes.size()) return std::nullopt;
    const char c = bytes[pos++];
    if (c == '}') return Json{std::move(members)};
    if (c != ',') return std::nullopt;
  }
}

// Starts at the opening quote and returns the decoded contents with `pos` just behind the closing
// one. Serves both for values and for member names.
std::optional<std::string> Parser::string() {
  if (pos >= bytes.size() || bytes[pos] != '"') return std::nullopt;
  ++pos;
  std::string out;
  while (true) {
    // Copy the run up to the next quote or backslash in one piece. Neither byte can occur inside
    // a multi-byte sequence, so checking runs checks the whole literal.
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '"' && bytes[end] != '\\') ++end;
    const std::string_view run = bytes.substr(pos, end - pos);
    if (!vorlan_core::utf8::is_valid(run)) return std::nullopt;
    out.append(run);
    pos = end;
    if (pos >= bytes.size()) return std::nullopt;
    // Steps over the byte that ended the run: a quote ends the string, otherwise it was a
    // backslash and an escape follows.
    if (bytes[pos++] == '"') return out;

    if (pos >= bytes.size()) return std::nullopt;
    switch (bytes[pos++]) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '/':
        out.push_back('/');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        const auto unit = hex4();
        if (!unit) return std::nullopt;
        char32_t code = *unit;
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;  // a lone low surrogate
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (!bytes.substr(pos).starts_with("\\u")) return std::nullopt;
          pos += 2;
          const auto low = hex4();
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          // Joins the halves: for D83D and DE00 this is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
          code = 0x10000 + (code - 0xD800) * 0x400 + (*low - 0xDC00);
        }
        vorlan_core::text::append_utf8(out, code);
        break;
      }
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::uint32_t> Parser::hex4() {
  // `pos` never exceeds the size here, so the subtraction cannot wrap.
  if (bytes.size() - pos < 4) return std::nullopt;
  const std::string_view digits = bytes.substr(pos, 4);
  pos += 4;
  // A radix-16 reading of the four characters, which also takes one leading "+".
  const std::string_view rest = digits.starts_with('+') ? digits.substr(1) : digits;
  std::uint32_t unit = 0;
  for (const char c : rest) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: "00e9" runs through 0, 0, 14 and ends at
    // 14 * 16 + 9 = 233.
    unit = unit * 16 + static_cast<std::uint32_t>(digit);
  }
  return unit;
}

std::optional<Json> parse(std::string_view text) {
  Parser parser{text};
  auto result = parser.value();
  if (!result) return std::nullopt;
  parser.skip_blanks();
  // The text must hold one value and nothing else but blanks: "1 2" is refused.
  if (parser.pos != text.size()) return std::nullopt;
  return result;
}

// Writes text as a JSON string literal, quotes included. Input that is not valid UTF-8 does not
// fail; the bad parts are replaced.
std::string quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Exact when nothing needs escaping; otherwise the string grows as it goes.
  out.reserve(text.size() + 2);
  out.push_back('"');
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    // char may be signed, and bytes from 0x80 up would then compare as negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const vorlan_core::utf8::Step step = vorlan_core::utf8::step(text, pos);
      if (step.valid) {
        out.append(text.substr(pos, step.length));
      } else {
        // U+FFFD, the replacement character, stands in for the whole invalid step.
        out.append("\xEF\xBF\xBD");
      }
      pos += step.length;
      continue;
    }
    ++pos;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (byte < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace vorlan::json
