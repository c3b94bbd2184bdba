/*
 * Turns a request into curl's configuration text and takes curl's output apart again. config()
 * writes one option per line and passes the request's text values through quote_config(). The two
 * directions depend on each other: the write-out option puts the status on a last line of its own,
 * and split_status() cuts at exactly that line feed.
 */
#include "platform/curl_config.hpp"

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>

#include <charconv>

namespace vorlan::platform::curl {

// The value a"b becomes "a\"b", with the outer quotes included, so callers add none.
std::string quote_config(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

std::string config(const Request& request) {
  std::string out;
  const auto line = [&out](std::string_view text) {
    out += text;
    out += '\n';
  };
  line("url = " + quote_config(request.url));
  line("header = " + quote_config(request.key_header));
  line("silent");
  line("show-error");
  line("proto = \"=https\"");
  line("max-time = " + std::to_string(request.seconds));
  line("user-agent = " + quote_config(request.user_agent));
  // A raw string: curl receives the backslash and the n, and makes the line feed itself. The
  // status thus starts a new line even when the body does not end with one.
  line(R"(write-out = "\n%{http_code}")");
  if (request.ca_file) line("cacert = " + quote_config(*request.ca_file));
  // The data option is what makes curl send a POST; without a body the request stays a GET.
  if (request.body) {
    line(R"(header = "Content-Type: application/json")");
    for (const auto& header : request.body_headers) line("header = " + quote_config(header));
    line("data-binary = " + quote_config(*request.body));
  }
  return out;
}

std::optional<Split> split_status(std::string_view output) {
  // Searching from the end leaves line feeds inside the body alone: "{}\n\n200" gives the body
  // "{}\n" and the status 200.
  const std::size_t newline = output.rfind('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  const std::string_view last = output.substr(newline + 1);
  if (!vorlan_core::utf8::is_valid(last)) return std::nullopt;
  std::string_view digits = vorlan_core::text::trim(last);
  // from_chars accepts no plus sign, so one is removed by hand.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::uint16_t status = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
  // The number must fill the line and fit 16 bits: "200x" and "70000" both give none. "000",
  // curl's mark for no response, passes as status 0.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // The body is a view into `output`, which must outlive it.
  return Split{output.substr(0, newline), status};
}

}  // namespace vorlan::platform::curl
